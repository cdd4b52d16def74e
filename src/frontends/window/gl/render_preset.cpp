#include "frontends/window/gl/render_preset.h"

namespace bc::gl {

RenderPreset presetFor(Quality q) {
    switch (q) {
        case Quality::Low: return {1024, 45, 1, false, 250, false};
        case Quality::Medium: return {2048, 60, 4, true, 400, true};
        case Quality::High: return {2048, 80, 9, true, 550, true};
    }
    return presetFor(Quality::Medium);
}

}  // namespace bc::gl
