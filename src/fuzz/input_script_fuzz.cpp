// The input-script reader on arbitrary bytes, then every event it accepts applied to a small
// scene with buttons and sounds, a frame between events. Accepted failures: a runtime_error
// from the reader or from a call naming nothing in the scene.
#include <cstdint>
#include <stdexcept>

#include "app/input_script.h"
#include "fuzz/fuzz_support.h"

namespace {

const char* kScene = R"({"name": "Fuzz", "objects": [
  {"name": "Pinger", "components": [{"type": "AudioSource", "clip": "click"},
    {"type": "UIButton", "text": "ping", "onClick": [{"target": {"ref": "Pinger"}, "component": "AudioSource", "op": "Play"}]}]},
  {"name": "Lamp", "components": [{"type": "Light", "intensity": 2}]}]})";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bc::fuzz::writeDictionaryIfAsked({"\"events\"", "\"t\"", "\"axis\"", "\"value\"", "\"key\"", "\"held\"", "\"press\"",
                                      "\"button\"", "\"call\"", "\"object\"", "\"op\"", "\"arg\"", "\"Pinger\"", "\"Lamp\"",
                                      "\"Vertical\"", "\"Horizontal\"", "\"Jump\"", "true", "false", "null", "1e308",
                                      "2147483648", "-1"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bc::InputScript script;
    try {
        script = bc::InputScript::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz-input.json");
    } catch (const std::runtime_error&) {
        return 0;
    }
    static const std::string scene = bc::fuzz::writeScratch(
        "input-scene", reinterpret_cast<const std::uint8_t*>(kScene), std::char_traits<char>::length(kScene));
    const auto game = bc::fuzz::makeEngine();
    bc::EngineLoop& engine = game->engine();
    engine.loadSceneFile(scene);
    try {
        // Jump from event time to event time; the times themselves may be anything the reader allows.
        for (const bc::InputEvent& ev : std::vector<bc::InputEvent>(script.events())) {
            script.apply(ev.t, engine, game->input());
            game->loop().step(1.0f / 60.0f);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
