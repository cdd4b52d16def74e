/*
 * Sets up the engine with scripted input and recorded services, and ends each frame of its loop by
 * clearing that input's presses.
 */
#include "frontends/headless/headless_game.h"

#include "engine/headless/recording_services.h"

namespace bc {
namespace {

FrontEndBackends headlessBackends(double adSeconds) {
    FrontEndBackends b;
    auto input = std::make_unique<ScriptedInput>();
    // Taken before the move below empties `input`; the object itself stays where it is.
    b.scripted = input.get();
    b.input = std::move(input);
    // Headless, nothing is opened: the request is only recorded.
    b.services = std::make_unique<RecordingServices>();
    b.adSeconds = adSeconds;
    return b;
}

}  // namespace

HeadlessGame::HeadlessGame(const GameEntry& game, const StartOptions& options, double adSeconds)
    : started_(startEngine(game, headlessBackends(adSeconds), options)),
      loop_(*started_.engine, [input = started_.input] { input->endFrame(); }) {}

}  // namespace bc
