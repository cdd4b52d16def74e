#include "app/headless_setup.h"

#include "app/register_all.h"
#include "engine/core/engine_parts.h"
#include "engine/headless/memory_settings.h"
#include "engine/headless/recording_services.h"

namespace bc {

HeadlessSetup makeHeadlessEngine(const std::string& dataDir, bool memorySettings) {
    registerAllComponents();
    HeadlessSetup s;
    auto parts = std::make_unique<EngineParts>();
    auto input = std::make_unique<ScriptedInput>();
    s.input = input.get();
    parts->input = std::move(input);
    parts->settings = std::make_unique<MemorySettings>();
    parts->services = std::make_unique<RecordingServices>();
    (void)dataDir;
    (void)memorySettings;
    s.engine = std::make_unique<Engine>(std::move(parts));
    return s;
}

}  // namespace bc
