#pragma once
// Draws a frame of the scene on OpenGL 3.3 core: lit meshes with fog, glowing lights, gates,
// particles, trails and, when switched on, the debug outline.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/frame_view.h"
#include "engine/render/particles.h"

namespace bc {

class GlRenderer {
public:
    GlRenderer();  // needs a current OpenGL 3.3 context
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws the engine's scene into the current framebuffer of the given size.
    void draw(const Engine& engine, int width, int height, bool outline);

    std::size_t lastDrawCalls() const { return drawCalls_; }
    // See-through items drawn with the scene's in the frames to come, no part of the world (the
    // ghost); cleared and filled by the caller.
    std::vector<render::DrawItem>& overlay() { return overlay_; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    const GpuMesh& mesh(const std::string& name);
    void drawItems(const render::FrameView& f, bool translucent);
    void drawGlows(const render::FrameView& f);
    void drawParticles(const render::FrameView& f);
    void drawTrails(const Engine& engine, const render::FrameView& f);
    void drawOutline(const Engine& engine, const render::FrameView& f);

    unsigned litProgram_ = 0, spriteProgram_ = 0, lineProgram_ = 0;
    std::map<std::string, GpuMesh> meshes_;
    unsigned spriteVao_ = 0, spriteVbo_ = 0;
    unsigned lineVao_ = 0, lineVbo_ = 0;
    render::ParticleField particles_;
    double lastTime_ = -1;
    std::size_t drawCalls_ = 0;
    std::vector<render::DrawItem> overlay_;
};

}  // namespace bc
