// The scene loader on arbitrary bytes: a JSON scene read, built into the runner's headless
// engine with every component type registered and templates from a folder of its own, woken, run
// for a few frames and every on-screen button pressed once, so that the event lists the file
// holds run too. The only acceptable failure is a SceneError; anything else escaping, and every
// sanitizer report, is a finding.
#include <cstdint>
#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "platform/presentation.h"
#include "platform/reflect.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bc::fuzz::writeDictionaryIfAsked({"\"name\"", "\"objects\"", "\"id\"", "\"tag\"", "\"active\"", "\"position\"",
                                      "\"rotation\"", "\"scale\"", "\"template\"", "\"components\"", "\"children\"",
                                      "\"type\"", "\"enabled\"", "\"ref\"", "\"target\"", "\"component\"", "\"op\"",
                                      "\"arg\"", "\"PoliceCar\"", "\"CheckpointGate\"", "\"WheelEffect\"",
                                      "\"Loop\"", "\"Ping\"", "\"../\"", "\"\\u0000\"", "true", "false", "null",
                                      "1e39", "-2147483649", "[0,0,0]"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto game = bc::fuzz::makeEngine();
    bc::EngineLoop& engine = game->engine();
    const std::string path = bc::fuzz::writeScratch("scene", data, size);
    try {
        engine.loadSceneFile(path);
    } catch (const bc::SceneError&) {
        return 0;
    }
    // Fields the loader let through must also survive the components' own first calls.
    game->loop().run(3, 1.0f / 60.0f);
    try {
        std::vector<bc::ObjectId> ids;
        for (bc::GameObject* o : engine.objects()) ids.push_back(o->id());
        for (bc::ObjectId id : ids)
            if (bc::GameObject* o = engine.find(id))
                if (auto* b = o->getComponent<bc::UIButton>()) b->press();
        engine.frame(1.0f / 60.0f);
    } catch (const bc::SceneError&) {
    }
    return 0;
}
