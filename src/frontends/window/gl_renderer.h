#pragma once
// Draws a frame of the scene on OpenGL 3.3 core: the sky, the city batched by ground cells, the
// moving meshes one by one, lit by the sun with its shadows and the point lights, painted with
// their surfaces' detail, hazed with distance and tone mapped; then glowing lights, gates,
// particles, trails, the debug outline when switched on, and the edge smoothing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/frame_view.h"
#include "engine/render/occlusion.h"
#include "engine/render/particles.h"
#include "frontends/window/gl/mesh_cache.h"
#include "frontends/window/gl/offscreen_target.h"
#include "frontends/window/gl/pass_stats.h"
#include "frontends/window/gl/render_preset.h"
#include "frontends/window/gl/pass_programs.h"
#include "frontends/window/gl/scene_programs.h"
#include "frontends/window/gl/shadow_map.h"
#include "frontends/window/gl/static_batches.h"
#include "frontends/window/quality.h"

namespace bc {

class GlRenderer {
public:
    explicit GlRenderer(Quality quality = Quality::Medium);  // needs a current OpenGL 3.3 context
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Takes effect from the next frame.
    void setQuality(Quality q);
    Quality quality() const { return quality_; }
    const gl::RenderPreset& preset() const { return preset_; }

    // Reads the engine's scene for the next draw at this size, ahead of it, so that this work can go
    // on while the frame before is still being drawn. A draw of another engine or size, or after
    // a change of quality, reads the scene again itself.
    void prepare(const Engine& engine, int width, int height);
    // Draws the sun's shadow map for the next draw, ahead of it as well: OpenGL keeps the order, so
    // the frame before, still to be shown, reads the map as it was.
    void castShadows(const Engine& engine, int width, int height);
    // Draws the engine's scene into the framebuffer bound when called, of the given size.
    void draw(const Engine& engine, int width, int height, bool outline);
    // The same in two halves, so that the caller can work while the scene is drawn: send() hands
    // it to OpenGL, finish() smooths its edges into that framebuffer (which waits for the drawing).
    void send(const Engine& engine, int width, int height, bool outline);
    void finish();

    // See-through items drawn with the scene's in the frames to come, no part of the world (the
    // ghost); cleared and filled by the caller.
    std::vector<render::DrawItem>& overlay() { return overlay_; }

private:
    struct Frame;
    // The city's cells in view, and the loose meshes, less what the nearest buildings hide.
    void leaveOutHidden(Frame& fr);
    void drawShadows(Frame& fr);
    void drawScene(const Engine& engine, const Frame& fr);
    struct VisibleCell;
    // The point lights that reach a box, brightest first, as the scene program takes them.
    struct LightSet {
        int count = 0;
        float pos[3 * gl::kMaxLights] = {}, col[3 * gl::kMaxLights] = {}, range[gl::kMaxLights] = {};
        bool operator==(const LightSet& o) const;
    };
    static LightSet lightsReaching(Vec3 lo, Vec3 hi, const render::FrameView& f);
    // The program for a draw of this kind, lit by these lights.
    void useLitProgram(gl::SurfaceKind kind, const LightSet& lights, const Frame& fr);
    void useSceneProgram(gl::SurfaceKind kind, int lightSlots, const Frame& fr);
    void drawItem(const Frame& fr, const render::DrawItem& item);
    void drawSky(const render::FrameView& f);
    void drawParticles(const render::FrameView& f);
    void drawGlows(const render::FrameView& f);
    void drawTrails(const Engine& engine, const render::FrameView& f);
    void drawOutline(const Engine& engine, const render::FrameView& f);
    void drawSprites(const render::FrameView& f, const void* vertices, std::size_t count, bool additive);
    void drawLines(const render::FrameView& f, const void* vertices, std::size_t count, unsigned mode);
    void smoothEdges(unsigned target, int width, int height);

    Quality quality_;
    gl::RenderPreset preset_;
    gl::ScenePrograms programs_;
    unsigned currentProgram_ = 0;
    const gl::SceneProgram* scene_ = nullptr;  // the scene program in use, when one is
    gl::PassPrograms passes_;
    gl::MeshCache meshes_;
    gl::StaticBatches batches_;
    gl::ShadowMap shadow_;
    gl::OffscreenTarget offscreen_;
    unsigned emptyVao_ = 0;
    unsigned spriteVao_ = 0, spriteVbo_ = 0;
    unsigned lineVao_ = 0, lineVbo_ = 0;
    render::ParticleField particles_;
    render::OcclusionBuffer occlusion_;
    double lastTime_ = -1;
    gl::PassStats stats_;
    std::vector<render::DrawItem> overlay_;
    std::unique_ptr<Frame> prepared_;
    struct Smoothing {
        unsigned target;  // the framebuffer the scene was sent for
        int width, height;
    };
    std::optional<Smoothing> smoothing_;  // the sent scene's, until finish()
};

}  // namespace bc
