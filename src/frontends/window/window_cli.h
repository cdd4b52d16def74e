/*
 * Binds command-line options to the fields of a WindowOptions, so that parsing fills it in. Plain
 * options write straight to a field; the ones set through a callback also raise the matching mark
 * in w.given, which tells a value given for this run from a default. Ranges, file checks and
 * exclusions are attached here too, so input that breaks them fails in the parse itself.
 */
#pragma once
// The window's command-line options, for the app to add to its command line; those of the
// settings screen hold for the run they are given in:
//   CLI::App app; WindowOptions w; addWindowOptions(app, w); ... runWindowed(w);
#include <CLI/CLI.hpp>
#include <map>
#include <string>

#include "frontends/window/window_runner.h"

namespace bc {

// The options and callbacks keep references to w and write to it only when the app parses, so w
// must outlive that parse.
inline void addWindowOptions(CLI::App& app, WindowOptions& w) {
    app.add_option("--width", w.width, "Window width in pixels")->check(CLI::Range(320, 7680));
    app.add_option("--height", w.height, "Window height in pixels")->check(CLI::Range(240, 4320));
    // These override the settings screen's choices for this run.
    app.add_flag_callback("--fullscreen", [&w] { w.fullscreen = w.given.fullscreen = true; },
                          "Start in full screen (F11 or Alt+Enter toggles)");
    app.add_option("--data-dir", w.dataDir, "Folder of the settings store");
    app.add_flag("--memory-settings", w.memorySettings, "Keep settings in memory only");
    auto* scene = app.add_option("--scene", w.scene, "The first scene, by name (the game's first unless set)");
    auto* file = app.add_option("--scene-file", w.sceneFile, "The first scene, from a file")->check(CLI::ExistingFile);
    auto* level = app.add_option("--level", w.level, "Play this level");
    // excludes() returns the option it was called on, so this chain bars --scene from going with
    // either of the others; the next line bars the remaining pair, and at most one of the three
    // can be given.
    scene->excludes(file)->excludes(level);
    file->excludes(level);
    auto* shot = app.add_option("--screenshot", w.screenshotFile, "Write a PNG of the window ...");
    // Given without --screenshot, this option is a parse error.
    app.add_option("--at", w.screenshotAt, "... at this many seconds of the run")->needs(shot)->check(CLI::NonNegativeNumber);
    app.add_option("--record-audio", w.recordAudioFile, "Write what is heard to a WAV file");
    app.add_flag("--mute", w.mute, "No sound, whatever the game's volume");
    app.add_option("--quit-after", w.quitAfter, "End the run after this many seconds")->check(CLI::NonNegativeNumber);
    app.add_flag_callback("--no-vsync", [&w] { w.vsync = false, w.given.vsync = true; }, "Do not wait for the display's refresh");
    // The value and its mark are set together, so a cap of 0 still counts as given. The range
    // check comes before the callback: 1001 never reaches it.
    app.add_option_function<int>("--max-fps", [&w](int fps) { w.maxFps = fps, w.given.maxFps = true; }, "Frame cap; 0 for none")
        ->check(CLI::Range(0, 1000));
    app.add_flag_callback("--no-touch-controls", [&w] { w.touchControls = false, w.given.touchControls = true; },
                          "Hide the on-screen driving controls (F2 toggles)");
    app.add_option_function<int>("--resolution-scale", [&w](int p) { w.resolutionScale = p, w.given.resolutionScale = true; },
                                 "Draw the scene at this percent of the window's pixels, scaled up")
        ->check(CLI::Range(50, 100));
    app.add_option("--frame-times", w.frameTimesFile, "Write each frame's time in milliseconds, one a line");
    app.add_option("--overlay-every", w.overlayEvery,
                   "Draw the ghost only in every other run of this many frames, marked in the frame times (to measure it)")
        ->check(CLI::NonNegativeNumber);
    // The longest step is a third of a second, so 0.5 is refused.
    app.add_option("--frame-dt", w.frameDt, "Advance the game by this many seconds a frame, whatever the clock")
        ->check(CLI::Range(0.0, 1.0 / 3.0));
    app.add_option("--ad-seconds", w.adSeconds, "How long a simulated full-screen ad stays up");
    app.add_option("--virtual-pad", w.virtualPadFile,
                   "Attach a software game controller worked by the lines appended to this file ('a down', 'leftx -1')");
    // The transformer swaps the word for its enum value before it is stored, so "medium" arrives
    // as Quality::Medium. It keeps its own copy of this map, which may therefore be local.
    const std::map<std::string, Quality> qualities{{"low", Quality::Low}, {"medium", Quality::Medium}, {"high", Quality::High}};
    app.add_option("--quality", w.quality, "Graphics quality: low, medium or high (the saved one, or measured, unless set)")
        ->transform(CLI::CheckedTransformer(qualities));
}

}  // namespace bc
