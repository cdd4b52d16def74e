#pragma once
// Draws once with each of the scene's programs, in each state and vertex layout the renderer
// draws it with, into a small frame of the formats the scene is drawn into. A software driver
// builds a program's machine code at its first draw in that state, which costs a tenth of a
// second or more, and keeps it in its shader cache on disk: drawn here first, in a context of
// its own on a thread of its own, the ride's first draws find it built.
#include <memory>
#include <vector>

#include "frontends/window/gl/offscreen_target.h"
#include "frontends/window/gl/pass_programs.h"
#include "frontends/window/gl/render_preset.h"
#include "frontends/window/gl/scene_programs.h"
#include "frontends/window/gl/shadow_map.h"
#include "frontends/window/scaled_frame.h"

namespace bc {

class ProgramWarmup {
public:
    // Needs an OpenGL context current; `scaled`: the scene is drawn at a share of the window's
    // size, into a frame of its own.
    ProgramWarmup(const gl::RenderPreset& preset, bool scaled);
    ~ProgramWarmup();
    ProgramWarmup(const ProgramWarmup&) = delete;
    ProgramWarmup& operator=(const ProgramWarmup&) = delete;

    // The draws, in the order the ride is likeliest to need them; the same for every warm-up of
    // a preset and scale, so that several contexts can share them out.
    std::size_t steps() const { return steps_.size(); }
    void draw(std::size_t step);  // sets all the state it draws in

private:
    enum class Layout { Cell, Mesh };
    // The renderer's passes: the sun's shadow map, the scene (a program drawn opaque and
    // blended), the sky, smoke, glows, skid marks and the edge smoothing.
    enum class Pass { Shadow, Scene, Sky, Smoke, Glow, Strips, Smoothing };
    struct Step {
        Pass pass = Pass::Scene;
        gl::SurfaceKind kind = gl::SurfaceKind::Plain;
        int lights = 0;
    };
    void drawShadow();
    void drawScene(gl::SurfaceKind kind, int lights);
    void drawEffect(Pass pass);
    void bindSceneFrame();
    void bindShownFrame();
    void drawTriangle(Layout layout);

    gl::RenderPreset preset_;
    bool scaled_;
    gl::SunView sunView_;  // any: only the shadow map's size matters
    std::vector<Step> steps_;
    ScaledFrame scaledFrame_;
    gl::OffscreenTarget frame_;  // like the presenter's
    gl::ShadowMap shadow_;
    gl::ScenePrograms programs_;
    gl::OffscreenTarget smoothed_;  // the scene's frame with edge smoothing, which reads it
    gl::PassPrograms passes_;
    unsigned vbo_ = 0, ibo_ = 0, cellVao_ = 0, meshVao_ = 0, emptyVao_ = 0, spriteVao_ = 0, lineVao_ = 0;
};

}  // namespace bc
