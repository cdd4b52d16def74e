#pragma once
// An engine for headless runs, with every system and service it plays with.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_loop.h"
#include "engine/headless/scripted_input.h"
#include "platform/settings.h"

namespace bc {

struct HeadlessSetup {
    std::unique_ptr<EngineLoop> engine;
    ScriptedInput* input = nullptr;
    std::vector<std::string> warnings;   // e.g. a damaged settings file moved aside
    std::function<void()> beforeFrame;   // e.g. the autopilot
};

// `dataDir` empty: the user's data folder. Throws std::runtime_error when nothing can be set up.
HeadlessSetup makeHeadlessEngine(const std::string& dataDir, bool memorySettings);

// The SQLite store in `dataDir` (the user's data folder when empty), or memory when asked or when
// the folder cannot be used; what went wrong goes to `warnings`.
std::unique_ptr<SettingsStore> openSettings(const std::string& dataDir, bool memorySettings,
                                            std::vector<std::string>& warnings);

}  // namespace bc
