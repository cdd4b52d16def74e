#pragma once
// The scene's programs, one per surface kind and number of point lights, built on first use for
// the quality's shadow filtering; without surface detail every kind draws with the plain one.
#include <map>
#include <tuple>

#include "frontends/window/gl/render_preset.h"
#include "frontends/window/gl/surface_kind.h"

namespace bc::gl {

inline constexpr int kMaxLights = 8;  // point lights that reach one draw, brightest first

// A scene program and where its uniforms set for every draw are, looked up once.
struct SceneProgram {
    unsigned id = 0;
    int model = -1, normalMatrix = -1, lightPos = -1, lightColor = -1, lightRange = -1;
};

class ScenePrograms {
public:
    ScenePrograms() = default;
    ~ScenePrograms();
    ScenePrograms(const ScenePrograms&) = delete;
    ScenePrograms& operator=(const ScenePrograms&) = delete;

    // Drops the programs built for another preset.
    void use(const RenderPreset& preset);
    // The point lights a program lights with for `n` lights that reach a draw: 0, 1, 2, 4 or
    // kMaxLights, so that few programs serve every count (the extra ones are given no colour).
    static int lightSlots(int n);
    // The program for a kind with `slots` point lights (one of lightSlots' counts), and whether
    // it is new this frame (its frame uniforms unset).
    const SceneProgram& get(SurfaceKind kind, int slots, bool& fresh);
    // Deletes the program for a kind and light slots, if it was built; get() builds it again.
    void drop(SurfaceKind kind, int slots);
    // A new frame: every program's frame uniforms are to be set again.
    void nextFrame() { ++frame_; }

private:
    struct Built {
        SceneProgram program;
        unsigned long frame = 0;
    };
    void clear();

    int shadowTaps_ = -1;
    bool detail_ = false;
    std::map<std::tuple<SurfaceKind, int>, Built> programs_;  // by kind and lights
    unsigned long frame_ = 1;
};

}  // namespace bc::gl
