/*
 * Draws a frame in stages: prepare() reads the scene, batches what stands still and drops what is
 * out of view or hidden; castShadows() draws the sun's shadow map; send() draws the scene;
 * finish() smooths its edges. The stages up to send() hand on one Frame through prepared_, and a
 * stage whose forerunner was not called for the same engine and size runs it itself. A Frame
 * points at cells owned by the batches, so it describes the scene only until the next prepare()
 * updates them. The draws share OpenGL's state, so their order matters.
 */
#include "frontends/window/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <cstdlib>
#include <map>
#include <glm/gtc/type_ptr.hpp>

#include "frontends/window/gl/gl_api.h"
#include "frontends/window/gl/program.h"
#include "frontends/window/gl/scene_state.h"
#include "frontends/window/gl/shaders.h"
#include "frontends/window/gl/surface_kind.h"
#include "frontends/window/gl/vertex_layouts.h"

namespace bc {

using gl::uniform;

namespace {

// As the shaders decode colours: gamma 2.
Vec3 toLinear(const Color& c) { return {c.r * c.r, c.g * c.g, c.b * c.b}; }

// A camera-facing square of `size` metres round `p`.
void pushSprite(std::vector<gl::SpriteVertex>& out, Vec3 p, float size, const Color& c, Vec3 right, Vec3 up) {
    const Vec3 r = right * (size * 0.5f), u = up * (size * 0.5f);
    const Vec3 corners[4] = {p - r - u, p + r - u, p + r + u, p - r + u};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Two triangles that share the diagonal from corner 0 to corner 2, so each sprite adds six
    // vertices.
    for (int i : {0, 1, 2, 0, 2, 3})
        out.push_back({corners[i].x, corners[i].y, corners[i].z, uv[i][0], uv[i][1], c.r, c.g, c.b, c.a});
}

// The buffer must be bound before setAttributes() runs, as each attribute records the array buffer
// bound at that moment. That binding is not itself part of the vertex array, which is why
// drawSprites() and drawLines() bind the buffer again before filling it.
void vertexArray(unsigned& vao, unsigned& vbo, void (*setAttributes)()) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    setAttributes();
    glBindVertexArray(0);
}

// The sun, the sky and the exposure, shared by the scene's and the sky's shaders.
void setSkyUniforms(unsigned prog, const render::FrameView& f) {
    const Vec3 sunDir = glm::normalize(f.sun.direction);
    // Colours are squared before they are scaled: a channel of 0.5 at intensity 1 gives 0.25 * 2.4
    // = 0.6.
    const Vec3 sun = toLinear(f.sun.color) * (f.sun.intensity * 2.4f);
    // The sky at the horizon is the fog's colour, and overhead the same colour with red cut the
    // most and blue the least.
    const Vec3 horizon = toLinear(f.fogColor), zenith = horizon * Vec3{0.3f, 0.5f, 0.95f};
    glUniform3f(uniform(prog, "uSunDir"), sunDir.x, sunDir.y, sunDir.z);
    glUniform3f(uniform(prog, "uSunColor"), sun.x, sun.y, sun.z);
    glUniform3f(uniform(prog, "uHorizon"), horizon.x, horizon.y, horizon.z);
    glUniform3f(uniform(prog, "uZenith"), zenith.x, zenith.y, zenith.z);
    glUniform1f(uniform(prog, "uExposure"), 1.0f);
    glUniform3f(uniform(prog, "uCamPos"), f.camera.position.x, f.camera.position.y, f.camera.position.z);
}

// Meshes are wound counter-clockwise seen from outside. On the screen that stays so under the
// projections used, unless the transforms mirror (the camera's z flip, a scale of -1).
void faceFrontsOf(const Mat4& viewProjModel) {
    // An ordinary OpenGL projection turns depth round, so its determinant is negative by itself:
    // below zero means nothing is mirrored, and one mirroring makes the sign positive and swaps
    // the winding. Two mirrorings cancel out.
    glFrontFace(glm::determinant(glm::mat3(viewProjModel)) < 0 ? GL_CCW : GL_CW);
}

// On each axis at most one of the two differences is positive, and inside the box neither is. For
// a box from 0 to 10, a point at 13 gives max(-13, 3) = 3, and one at 4 gives max(-4, -6) = -4,
// which is raised to 0.
float distanceToBox(Vec3 p, Vec3 lo, Vec3 hi) { return glm::length(glm::max(glm::max(lo - p, p - hi), Vec3{0})); }

constexpr int kOcclusionWidth = 160;   // pixels across the CPU's picture of the nearest buildings
constexpr float kOccluderReach = 150;  // metres: the cells whose buildings are drawn into it

// The kinds that lie flat on the ground. They are drawn last, when the buildings drawn before
// them hide much of the ground and the depth test spares its pixels, and cast no shadow
// worth its fill.
bool liesOnGround(gl::SurfaceKind k) {
    using gl::SurfaceKind;
    switch (k) {
        case SurfaceKind::Asphalt: case SurfaceKind::Kerb: case SurfaceKind::Pavement: case SurfaceKind::Crossing:
        case SurfaceKind::Grass: case SurfaceKind::Path: case SurfaceKind::Water: return true;
        default: return false;
    }
}

}  // namespace

// A cell that passed the view test. The first three fields are the sort key, in this order; the
// cell itself stays in the batches' map.
struct GlRenderer::VisibleCell {
    bool ground;
    gl::SurfaceKind kind;
    float distance;
    const gl::GpuCell* cell;
};

// What one frame is drawn from. prepare() fills most of it and drawShadows() adds the sun's
// matrix, texel and fade, which keep these defaults when the preset has no shadows.
struct GlRenderer::Frame {
    const Engine* engine = nullptr;  // read from, at this size
    int width = 0, height = 0;
    render::FrameView view;
    bool shadowsCast = false;
    std::vector<render::DrawItem> casters;  // the loose meshes that cast shadows, culled or not
    std::vector<VisibleCell> cells;         // the city's cells to draw, in order
    Mat4 sunViewProj{1.0f};
    float shadowTexel = 0;
    Vec3 shadowFade{0.5f, 0.5f, 2};  // see gl::SunView
};

GlRenderer::GlRenderer(Quality quality) : quality_(quality), preset_(gl::presetFor(quality)) {
    // The core profile draws nothing without a vertex array bound. This one has no attributes and
    // serves the sky and the smoothing, which draw three vertices that come from no buffer.
    glGenVertexArrays(1, &emptyVao_);
    vertexArray(spriteVao_, spriteVbo_, gl::setSpriteAttributes);
    vertexArray(lineVao_, lineVbo_, gl::setLineAttributes);
}

// The context that made these objects must still be current here.
GlRenderer::~GlRenderer() {
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &spriteVao_);
    glDeleteBuffers(1, &spriteVbo_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteBuffers(1, &lineVbo_);
}

void GlRenderer::setQuality(Quality q) {
    quality_ = q;
    preset_ = gl::presetFor(q);
    // A frame already prepared was fogged and culled to the old preset's draw distance, so it is
    // dropped and castShadows() prepares another.
    prepared_.reset();
}

void GlRenderer::prepare(const Engine& engine, int width, int height) {
    stats_.enter(gl::Pass::Prepare);
    auto fr = std::make_unique<Frame>();
    fr->engine = &engine;
    fr->width = width;
    fr->height = height;
    render::FrameView& f = fr->view;
    f = render::collectScene(engine, height > 0 ? float(width) / float(height) : 1.0f);
    f.fogEnd = std::min(f.fogEnd, preset_.drawDistance);
    // The fog keeps at least half its range to thicken in: with a start of 150 and an end cut from
    // 400 to 200, the start moves to 100.
    f.fogStart = std::min(f.fogStart, f.fogEnd * 0.5f);
    // Batching comes before culling, so that what belongs to a cell does not depend on where the
    // camera looks.
    f.items = batches_.update(std::move(f.items));
    // Copied before the culling below, since a mesh outside the view can still throw its shadow
    // into it.
    for (const auto& item : f.items)
        if (!item.translucent && item.castShadows) fr->casters.push_back(item);
    // Drawn over the world only (the ghost): never batched, casting no shadow.
    f.items.insert(f.items.end(), overlay_.begin(), overlay_.end());
    render::cullAndSort(f);
    leaveOutHidden(*fr);

    const double now = engine.time().time;
    // No time passes for the particles in the first frame, when lastTime_ is still -1, nor when
    // the engine's clock has gone back.
    particles_.update(engine, lastTime_ < 0 ? 0.0f : static_cast<float>(std::max(0.0, now - lastTime_)));
    lastTime_ = now;
    prepared_ = std::move(fr);
}

// Works in two steps: the cells are first tested against the fog and the view, then the nearest
// ones' solid boxes are drawn into a small depth picture on the CPU, which cells and loose meshes
// are tested against.
void GlRenderer::leaveOutHidden(Frame& fr) {
    render::FrameView& f = fr.view;
    const render::Frustum view(f.camera.projection * f.camera.view);
    for (const auto& [key, cell] : batches_.cells()) {
        const float d = distanceToBox(f.camera.position, cell.lo, cell.hi);
        if (d < f.fogEnd && view.seesBox(cell.lo, cell.hi)) fr.cells.push_back({liesOnGround(cell.kind), cell.kind, d, &cell});
    }
    // From a street, the buildings nearest the camera hide most of the city in view.
    const int across = std::max(1, kOcclusionWidth * fr.height / std::max(fr.width, 1));
    // The picture keeps the window's proportions: 1920 by 1080 gives 160 by 90. The boxes must all
    // be in it before hides() is asked, or the answer would depend on the order of the cells.
    occlusion_.begin(f.camera.projection * f.camera.view, f.camera.position, kOcclusionWidth, across);
    for (const VisibleCell& v : fr.cells)
        if (v.distance < kOccluderReach)
            for (const Mat4& box : v.cell->occluders) occlusion_.addBox(box);
    std::erase_if(fr.cells, [&](const VisibleCell& v) { return occlusion_.hides(v.cell->lo, v.cell->hi); });
    // A loose mesh is tested by the box round its bounding sphere, which is larger than the mesh,
    // so it errs towards drawing. Translucent items stay, hidden or not.
    std::erase_if(f.items, [&](const render::DrawItem& item) {
        const Vec3 centre = Vec3(item.model[3]), reach{render::boundingRadius(item.model)};
        return !item.translucent && occlusion_.hides(centre - reach, centre + reach);
    });
    // False sorts before true, so the ground comes last. Within that, cells of a kind lie
    // together, which lets drawScene() join them into one call, and the nearest come first, so
    // that they hide pixels of those behind.
    std::stable_sort(fr.cells.begin(), fr.cells.end(), [](const VisibleCell& a, const VisibleCell& b) {
        return std::tie(a.ground, a.kind, a.distance) < std::tie(b.ground, b.kind, b.distance);
    });
}

void GlRenderer::castShadows(const Engine& engine, int width, int height) {
    if (!prepared_ || prepared_->engine != &engine || prepared_->width != width || prepared_->height != height)
        prepare(engine, width, height);
    Frame& fr = *prepared_;
    // send() calls this again even when the caller has already done so; the flag keeps the map
    // from being drawn twice for one frame.
    if (fr.shadowsCast) return;
    fr.shadowsCast = true;
    stats_.enter(gl::Pass::Shadow);
    if (preset_.shadowSize > 0) drawShadows(fr);
    else shadow_.resize(0);
}

void GlRenderer::draw(const Engine& engine, int width, int height, bool outline) {
    send(engine, width, height, outline);
    finish();
}

void GlRenderer::send(const Engine& engine, int width, int height, bool outline) {
    // The caller's framebuffer is asked for first, before the passes below can bind another in its
    // place.
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    castShadows(engine, width, height);
    // The frame is used up here, so prepared_ is free for the next one, which the caller may
    // prepare even before finish(): that needs nothing but smoothing_.
    const std::unique_ptr<Frame> taken = std::move(prepared_);
    Frame& fr = *taken;
    const render::FrameView& f = fr.view;

    // Without smoothing, or in a window of no size, the scene goes straight to the caller's
    // framebuffer and finish() has no edges to smooth.
    const bool smooth = preset_.fxaa && width > 0 && height > 0;
    offscreen_.resize(smooth ? width : 0, smooth ? height : 0);
    glBindFramebuffer(GL_FRAMEBUFFER, smooth ? offscreen_.framebuffer() : static_cast<unsigned>(target));
    glViewport(0, 0, width, height);
    drawScene(engine, fr);
    if (outline) drawOutline(engine, f);
    smoothing_.reset();
    if (smooth) smoothing_ = Smoothing{static_cast<unsigned>(target), width, height};
    glBindVertexArray(0);
    glUseProgram(0);
}

// Uses the target and size that send() noted, not the framebuffer bound now. Clearing smoothing_
// keeps a second call from smoothing again.
void GlRenderer::finish() {
    stats_.enter(gl::Pass::Smoothing);
    if (smoothing_) {
        smoothEdges(smoothing_->target, smoothing_->width, smoothing_->height);
        glBindVertexArray(0);
        glUseProgram(0);
        smoothing_.reset();
    }
    stats_.frameEnds();
}

// The still city is drawn only into the parts of the map that need it, the loose meshes in each
// frame on top. Must run before drawScene(), which reads the sun's matrix, texel and fade set
// here.
void GlRenderer::drawShadows(Frame& fr) {
    const render::FrameView& f = fr.view;
    // The third column of the inverse view is the camera's own z axis in the world, and the camera
    // looks along its negative.
    const Vec3 forward = -Vec3(glm::inverse(f.camera.view)[2]);
    const gl::SunView sunView = gl::fitSunView(f.camera.position, forward, f.sun.direction, preset_.shadowReach, preset_.shadowSize);
    fr.sunViewProj = sunView.viewProj;
    fr.shadowTexel = sunView.texel;
    fr.shadowFade = {sunView.fadeCentre, sunView.fadeScale};
    const render::Frustum sun(fr.sunViewProj);
    shadow_.resize(sunView.texels);
    // Only the faces towards the sun: they lie in front of the others of each closed mesh.
    gl::setShadowCastState();
    const GLint model = uniform(passes_.depth, "uModel");
    glUseProgram(passes_.depth);
    glUniformMatrix4fv(uniform(passes_.depth, "uViewProj"), 1, GL_FALSE, glm::value_ptr(fr.sunViewProj));
    const Mat4 identity{1.0f};
    // The cells' vertices are already in world space, so they need no model matrix. The loose
    // meshes below each set their own.
    glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(identity));
    // With no rectangle to redraw, the search for casting cells is skipped. The generation lets
    // the map tell that a cell was rebuilt since it was drawn.
    const std::vector<gl::ShadowMap::Rect> again = shadow_.begin(sunView, batches_.generation());
    std::vector<std::pair<gl::ShadowMap::Rect, const gl::GpuCell*>> casting;
    if (!again.empty())
        for (const auto& [key, cell] : batches_.cells())
            if (cell.castsShadows && !liesOnGround(cell.kind) && sun.seesBox(cell.lo, cell.hi))
                casting.emplace_back(shadow_.rectOf(cell.lo, cell.hi), &cell);
    faceFrontsOf(fr.sunViewProj);
    // A cell that meets two rectangles is drawn once for each, clipped to the one in hand. The
    // cells are grouped by kind because one CellDraws can hold only cells that share a vertex
    // array.
    for (const gl::ShadowMap::Rect& r : again) {
        shadow_.clip(r);
        std::map<gl::SurfaceKind, gl::CellDraws> byKind;
        for (const auto& [covered, cell] : casting)
            if (covered.meets(r)) byKind[cell->kind].add(*cell);
        for (auto& [kind, draws] : byKind) stats_.draw(draws.draw());
    }
    shadow_.unclip();
    for (const auto& item : fr.casters) {
        const Vec3 centre = Vec3(item.model[3]);
        const float radius = render::boundingRadius(item.model);
        if (!sun.seesSphere(centre, radius)) continue;
        shadow_.covers(centre, radius);
        const gl::GpuMesh& m = meshes_.get(item.mesh);
        glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(item.model));
        // Set anew for each mesh, since a model matrix may mirror it.
        faceFrontsOf(fr.sunViewProj * item.model);
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
        stats_.draw(m.indexCount);
    }
    gl::endShadowCastState();
}

// OpenGL keeps uniform values with each program, so what holds for the whole frame is set only
// when get() reports the program fresh; later draws with it set just their own model and lights.
void GlRenderer::useSceneProgram(gl::SurfaceKind kind, int lightSlots, const Frame& fr) {
    bool fresh = false;
    scene_ = &programs_.get(kind, lightSlots, fresh);
    const unsigned p = scene_->id;
    // currentProgram_ is right only while programs are changed through here. After a pass that
    // calls glUseProgram() itself it must be set to 0, as drawScene() does.
    if (p != currentProgram_) glUseProgram(p);
    currentProgram_ = p;
    if (!fresh) return;
    const render::FrameView& f = fr.view;
    const Mat4 viewProj = f.camera.projection * f.camera.view;
    glUniformMatrix4fv(uniform(p, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    setSkyUniforms(p, f);
    glUniform2f(uniform(p, "uFogRange"), f.fogStart, f.fogEnd);
    // A float grows coarser as it grows larger, so the time starts over every 1000 seconds: 1234.5
    // is sent as 234.5.
    glUniform1f(uniform(p, "uTime"), static_cast<float>(std::fmod(lastTime_, 1000.0)));
    glUniformMatrix4fv(uniform(p, "uShadowViewProj"), 1, GL_FALSE, glm::value_ptr(fr.sunViewProj));
    glUniform1f(uniform(p, "uShadowTexel"), fr.shadowTexel);
    glUniform3f(uniform(p, "uShadowFade"), fr.shadowFade.x, fr.shadowFade.y, fr.shadowFade.z);
}

void GlRenderer::drawScene(const Engine& engine, const Frame& fr) {
    const render::FrameView& f = fr.view;
    glClearColor(f.fogColor.r, f.fogColor.g, f.fogColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl::setOpaqueState();

    // Both calls come before the first draw, so that the programs take up this frame's camera, fog
    // and sun. The shadow pass changed the program in use, hence the 0.
    programs_.use(preset_);
    programs_.nextFrame();
    currentProgram_ = 0;
    const bool shadows = preset_.shadowSize > 0;
    glActiveTexture(GL_TEXTURE0 + gl::kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadow_.texture() : 0);
    glActiveTexture(GL_TEXTURE0);

    // The moving meshes first: they are the nearest (the rider, the cars about).
    stats_.enter(gl::Pass::Moving);
    for (const auto& item : f.items)
        if (!item.translucent) drawItem(fr, item);

    stats_.enter(gl::Pass::Cells);
    // Neighbouring cells of a kind that are lit alike are one draw: the software renderer's cost
    // is in each call's set-up far more than in the triangles.
    const Mat4 identity{1.0f};
    gl::CellDraws run;
    LightSet runLights;
    gl::SurfaceKind runKind = gl::SurfaceKind::Plain;
    faceFrontsOf(f.camera.projection * f.camera.view);
    for (const VisibleCell& v : fr.cells) {
        // The cells beyond the shadow map's box read it too, and find themselves lit: one program
        // a kind instead of two halves the shader variants, each a stall when first drawn.
        LightSet lights = lightsReaching(v.cell->lo, v.cell->hi, f);
        // A waiting run is drawn before the program or its lights change, because draw() uses
        // whatever is set at that moment. If cells A and B are lit alike and C is not, A and B go
        // in one call when C arrives, and C waits for the next change or the end of the loop.
        if (run.empty() || v.kind != runKind || !(lights == runLights)) {
            if (!run.empty()) stats_.draw(run.draw());
            useLitProgram(v.kind, lights, fr);
            glUniformMatrix4fv(scene_->model, 1, GL_FALSE, glm::value_ptr(identity));
            glUniformMatrix3fv(scene_->normalMatrix, 1, GL_FALSE, glm::value_ptr(glm::mat3(1.0f)));
            runKind = v.kind;
            runLights = lights;
        }
        run.add(*v.cell);
    }
    if (!run.empty()) stats_.draw(run.draw());

    stats_.enter(gl::Pass::Sky);
    drawSky(f);

    stats_.enter(gl::Pass::Effects);
    gl::setBlendedState();
    drawTrails(engine, f);
    // The sky and the trails used programs of their own, so the next item must select its program
    // again.
    currentProgram_ = 0;
    // Translucent items keep the order that cullAndSort() left them in.
    for (const auto& item : f.items)
        if (item.translucent) drawItem(fr, item);
    drawParticles(f);
    drawGlows(f);
    // glClear() obeys the depth mask, so with depth writing left off the next frame could not
    // clear its depth buffer.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

GlRenderer::LightSet GlRenderer::lightsReaching(Vec3 lo, Vec3 hi, const render::FrameView& f) {
    // Each draw is lit only by the point lights that reach its box: the software renderer pays
    // for every light in every pixel.
    using gl::kMaxLights;
    LightSet s;
    // Slots that find no light keep a black colour and a range of 1, and useLitProgram() may send
    // them too.
    std::fill(std::begin(s.range), std::end(s.range), 1.0f);
    // Lights are taken in the order of f.lights until the slots are full; those after that are
    // left out of this draw, however near.
    for (std::size_t i = 0; i < f.lights.size() && s.count < kMaxLights; ++i) {
        const auto& l = f.lights[i];
        if (distanceToBox(l.position, lo, hi) >= l.range) continue;
        const Vec3 c = toLinear(l.color) * (l.intensity * 0.4f);
        const int n = s.count++;
        s.pos[3 * n] = l.position.x, s.pos[3 * n + 1] = l.position.y, s.pos[3 * n + 2] = l.position.z;
        s.col[3 * n] = c.x, s.col[3 * n + 1] = c.y, s.col[3 * n + 2] = c.z;
        // A light of range 0 never gets here, as no distance is below 0; a very short one is sent
        // as 0.1.
        s.range[n] = std::max(l.range, 0.1f);
    }
    return s;
}

// Compares only the slots in use. The order counts, but both sets were filled in the order of
// f.lights, so the same lights compare equal.
bool GlRenderer::LightSet::operator==(const LightSet& o) const {
    const auto n = static_cast<std::size_t>(count);
    return count == o.count && std::equal(pos, pos + 3 * n, o.pos) && std::equal(col, col + 3 * n, o.col) &&
           std::equal(range, range + n, o.range);
}

void GlRenderer::useLitProgram(gl::SurfaceKind kind, const LightSet& lights, const Frame& fr) {
    // The program's slots past the lights found stay dark.
    const int slots = gl::ScenePrograms::lightSlots(lights.count);
    // The program is selected first, because the glUniform calls set values in the program in use.
    useSceneProgram(kind, slots, fr);
    if (slots > 0) {
        glUniform3fv(scene_->lightPos, slots, lights.pos);
        glUniform3fv(scene_->lightColor, slots, lights.col);
        glUniform1fv(scene_->lightRange, slots, lights.range);
    }
}

void GlRenderer::drawItem(const Frame& fr, const render::DrawItem& item) {
    const Vec3 centre = Vec3(item.model[3]), reach{render::boundingRadius(item.model)};
    useLitProgram(gl::surfaceKind(item.surface), lightsReaching(centre - reach, centre + reach, fr.view), fr);
    const gl::GpuMesh& m = meshes_.get(item.mesh);
    glUniformMatrix4fv(scene_->model, 1, GL_FALSE, glm::value_ptr(item.model));
    faceFrontsOf(fr.view.camera.projection * fr.view.camera.view * item.model);
    // The inverse transpose keeps normals at right angles to their surface under uneven scaling:
    // with a scale of 2 along x, a normal's x is halved, not doubled. A model flattened to 0 on an
    // axis has no inverse.
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
    glUniformMatrix3fv(scene_->normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
    // The lengths of the model's first three columns are its scale, whatever its rotation, so a
    // unit box scaled by 2, 1 and 4 passes those as its extent.
    gl::setMeshConstants(item.color, {glm::length(Vec3(item.model[0])), glm::length(Vec3(item.model[1])), glm::length(Vec3(item.model[2]))},
                         item.emission);
    glBindVertexArray(m.vao);
    glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
    stats_.draw(m.indexCount);
}

void GlRenderer::drawSky(const render::FrameView& f) {
    // On the far plane, where nothing was drawn.
    gl::setSkyState();
    glUseProgram(passes_.sky);
    const Mat4 inv = glm::inverse(f.camera.projection * f.camera.view);
    glUniformMatrix4fv(uniform(passes_.sky, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    setSkyUniforms(passes_.sky, f);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats_.draw(3);
}

void GlRenderer::smoothEdges(unsigned target, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    gl::setFullFrameState();
    glUseProgram(passes_.smoothing);
    // The step from one pixel to the next in texture coordinates. send() asks for smoothing only
    // when both sizes are above 0, so neither division is by zero.
    glUniform2f(uniform(passes_.smoothing, "uTexel"), 1.0f / float(width), 1.0f / float(height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, offscreen_.texture());
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    stats_.draw(3);
    glEnable(GL_DEPTH_TEST);
}

void GlRenderer::drawSprites(const render::FrameView& f, const void* vertices, std::size_t count, bool additive) {
    glUseProgram(passes_.sprite);
    glUniformMatrix4fv(uniform(passes_.sprite, "uViewProj"), 1, GL_FALSE, glm::value_ptr(f.camera.projection * f.camera.view));
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    // Additive sprites only brighten what is behind them, so their order among themselves does not
    // matter; the others cover it by their alpha. The usual blending is put back after the draw
    // for what follows.
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    // Replaces the whole store instead of writing into it, so the driver can hand out new memory
    // while an earlier draw still reads the old.
    glBufferData(GL_ARRAY_BUFFER, count * sizeof(gl::SpriteVertex), vertices, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    stats_.draw(count);
}

void GlRenderer::drawLines(const render::FrameView& f, const void* vertices, std::size_t count, unsigned mode) {
    glUseProgram(passes_.line);
    glUniformMatrix4fv(uniform(passes_.line, "uViewProj"), 1, GL_FALSE, glm::value_ptr(f.camera.projection * f.camera.view));
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, count * sizeof(gl::LineVertex), vertices, GL_STREAM_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    // The statistics count the vertices of triangles; lines add a draw of 0.
    stats_.draw(mode == GL_TRIANGLES ? count : 0);
}

void GlRenderer::drawParticles(const render::FrameView& f) {
    const Mat4 inv = glm::inverse(f.camera.view);
    // Camera right and up in the game's frame; the view's z flip leaves these two alone.
    const Vec3 right = Vec3(inv[0]), up = Vec3(inv[1]);
    // One draw has one blend mode, so smoke and glowing particles are gathered apart; the glow
    // goes on top of the smoke.
    std::vector<gl::SpriteVertex> smoke, glow;
    for (const render::Particle* p : particles_.all()) {
        Color c = p->color;
        c.a = p->alpha();
        pushSprite(p->glow ? glow : smoke, p->position, p->currentSize(), c, right, up);
    }
    if (!smoke.empty()) drawSprites(f, smoke.data(), smoke.size(), false);
    if (!glow.empty()) drawSprites(f, glow.data(), glow.size(), true);
}

void GlRenderer::drawGlows(const render::FrameView& f) {
    const Mat4 inv = glm::inverse(f.camera.view);
    const Vec3 right = Vec3(inv[0]), up = Vec3(inv[1]);
    std::vector<gl::SpriteVertex> v;
    for (const auto& l : f.lights) {
        // A light's halo grows with its intensity: the brake lights flare when braking.
        const float k = std::clamp(l.intensity / 8.0f, 0.0f, 1.0f);
        // Below an intensity of 0.16 (0.02 * 8) there is no halo. At 4, k is 0.5, which gives an
        // alpha of 0.65 and a square 0.7 metres wide; from 8 upwards it grows no more.
        if (k < 0.02f) continue;
        Color c = l.color;
        c.a = 0.35f + 0.6f * k;
        pushSprite(v, l.position, 0.25f + 0.9f * k, c, right, up);
    }
    if (!v.empty()) drawSprites(f, v.data(), v.size(), true);
}

void GlRenderer::drawTrails(const Engine& engine, const render::FrameView& f) {
    std::vector<gl::LineVertex> v;
    for (const render::TrailDraw& q : render::trailQuads(engine))
        for (int k : {0, 1, 2, 0, 2, 3})
            v.push_back({q.corners[k].x, q.corners[k].y, q.corners[k].z, q.color.r, q.color.g, q.color.b, q.color.a});
    if (v.empty()) return;
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the marks slightly towards the camera in depth, or they would flicker against the
    // surface they lie on.
    glPolygonOffset(-1, -1);
    drawLines(f, v.data(), v.size(), GL_TRIANGLES);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::drawOutline(const Engine& engine, const render::FrameView& f) {
    std::vector<gl::LineVertex> v;
    // Places both ends in the world and adds them as a pair, which GL_LINES draws as one separate
    // segment.
    auto line = [&](const Mat4& m, Vec3 a, Vec3 b, const Color& c) {
        const Vec3 wa = Vec3(m * glm::vec4(a, 1)), wb = Vec3(m * glm::vec4(b, 1));
        v.push_back({wa.x, wa.y, wa.z, c.r, c.g, c.b, c.a});
        v.push_back({wb.x, wb.y, wb.z, c.r, c.g, c.b, c.a});
    };
    for (const auto& s : render::debugOutline(engine)) {
        if (s.kind == render::WireShape::Box) {
            for (int axis = 0; axis < 3; ++axis)
                for (int i = 0; i < 4; ++i) {
                    Vec3 a{0}, b{0};
                    const int u = (axis + 1) % 3, w = (axis + 2) % 3;
                    a[axis] = -0.5f;
                    b[axis] = 0.5f;
                    // The two bits of i pick the side on the other two axes, giving the four edges
                    // along this one. For axis x and i = 2, the edge lies at y = -0.5 and z = 0.5.
                    // Three axes make the box's 12 edges.
                    a[u] = b[u] = (i & 1) ? 0.5f : -0.5f;
                    a[w] = b[w] = (i & 2) ? 0.5f : -0.5f;
                    line(s.model, a, b, s.color);
                }
        } else {
            // Other shapes are drawn as three circles of radius 0.5, one across each axis, which
            // the model matrix places and scales. Each has 24 segments of 15 degrees, and the last
            // ends at a full turn, where the first began.
            constexpr int kSeg = 24;
            for (int axis = 0; axis < 3; ++axis)
                for (int i = 0; i < kSeg; ++i) {
                    auto at = [&](int k) {
                        const float th = 2 * float(M_PI) * k / kSeg;
                        Vec3 p{0};
                        p[(axis + 1) % 3] = 0.5f * std::cos(th);
                        p[(axis + 2) % 3] = 0.5f * std::sin(th);
                        return p;
                    };
                    line(s.model, at(i), at(i + 1), s.color);
                }
        }
    }
    if (v.empty()) return;
    // Without the depth test the outline shows through whatever stands in front of it.
    glDisable(GL_DEPTH_TEST);
    drawLines(f, v.data(), v.size(), GL_LINES);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace bc
