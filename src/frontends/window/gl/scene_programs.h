#pragma once
// The scene's programs, one per surface kind and with or without the sun's shadow, built on
// first use for the quality's shadow filtering; without surface detail every kind draws with
// the plain one.
#include <map>
#include <utility>

#include "frontends/window/gl/render_preset.h"
#include "frontends/window/gl/surface_kind.h"

namespace bc::gl {

class ScenePrograms {
public:
    ScenePrograms() = default;
    ~ScenePrograms();
    ScenePrograms(const ScenePrograms&) = delete;
    ScenePrograms& operator=(const ScenePrograms&) = delete;

    // Drops the programs built for another preset.
    void use(const RenderPreset& preset);
    // The program for a kind, shadowed or not (what lies wholly outside the shadow map skips its
    // lookups), and whether it is new this frame (its frame uniforms unset).
    unsigned get(SurfaceKind kind, bool shadowed, bool& fresh);
    // A new frame: every program's frame uniforms are to be set again.
    void nextFrame() { ++frame_; }

private:
    struct Built {
        unsigned program = 0;
        unsigned long frame = 0;
    };
    void clear();

    int shadowTaps_ = -1;
    bool detail_ = false;
    std::map<std::pair<SurfaceKind, int>, Built> programs_;  // by kind and shadow taps
    unsigned long frame_ = 1;
};

}  // namespace bc::gl
