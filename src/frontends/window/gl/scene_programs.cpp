/*
 * Builds scene programs when get() first asks for them and keeps them by surface kind and light
 * slots. The shadow taps and surface detail are compiled in or choose the kind, so use() throws
 * all programs away when either changes. References from get() last until then, or until drop()
 * removes that program.
 */
#include "frontends/window/gl/scene_programs.h"

#include <algorithm>
#include <string>

#include "frontends/window/gl/gl_api.h"
#include "frontends/window/gl/program.h"
#include "frontends/window/gl/shaders.h"

namespace bc::gl {

ScenePrograms::~ScenePrograms() { clear(); }

void ScenePrograms::clear() {
    for (auto& [kind, b] : programs_) glDeleteProgram(b.program.id);
    programs_.clear();
}

void ScenePrograms::use(const RenderPreset& preset) {
    const int taps = preset.shadowSize > 0 ? preset.shadowTaps : 0;
    if (taps == shadowTaps_ && preset.surfaceDetail == detail_) return;
    clear();
    shadowTaps_ = taps;
    detail_ = preset.surfaceDetail;
}

// Rounds up to a built count: 3 lights take 4 slots, 5 take kMaxLights, and a negative count takes
// 0.
int ScenePrograms::lightSlots(int n) {
    if (n <= 2) return std::max(n, 0);
    return n <= 4 ? 4 : kMaxLights;
}

void ScenePrograms::drop(SurfaceKind kind, int slots) {
    if (!detail_) kind = SurfaceKind::Plain;
    const auto it = programs_.find({kind, slots});
    if (it == programs_.end()) return;
    glDeleteProgram(it->second.program.id);
    programs_.erase(it);
}

const SceneProgram& ScenePrograms::get(SurfaceKind kind, int slots, bool& fresh) {
    if (!detail_) kind = SurfaceKind::Plain;
    // A new entry has id 0, which marks it as not built; if makeProgram() throws, the next call
    // tries again.
    Built& b = programs_[{kind, slots}];
    if (!b.program.id) {
        const unsigned p = makeProgram("scene (surface " + std::to_string(static_cast<int>(kind)) + ", " + std::to_string(shadowTaps_) +
                                    " shadow taps, " + std::to_string(slots) + " lights)",
                                sceneVertex(), sceneFragment(static_cast<int>(kind), shadowTaps_, slots));
        glUseProgram(p);
        glUniform1i(uniform(p, "uShadowMap"), kShadowUnit);
        b.program = {p, uniform(p, "uModel"), uniform(p, "uNormalMatrix"), uniform(p, "uLightPos[0]"),
                     uniform(p, "uLightColor[0]"), uniform(p, "uLightRange[0]")};
    }
    // A new entry's frame is 0 while frame_ starts at 1, so a program just built counts as fresh.
    fresh = b.frame != frame_;
    b.frame = frame_;
    return b.program;
}

}  // namespace bc::gl
