/*
 * Gives each quality its settings, in RenderPreset's field order; High omits the last and keeps
 * its default scale of 1.
 */
#include "frontends/window/gl/render_preset.h"

namespace bc::gl {

RenderPreset presetFor(Quality q) {
    switch (q) {
        case Quality::Low: return {1024, 40, 1, false, 250, false, 0.75f};
        case Quality::Medium: return {1536, 50, 1, false, 400, true, 0.85f};
        case Quality::High: return {2048, 70, 4, true, 550, true};
    }
    return presetFor(Quality::Medium);
}

}  // namespace bc::gl
