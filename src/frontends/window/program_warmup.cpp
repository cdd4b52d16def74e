#include "frontends/window/program_warmup.h"

#include <array>
#include <cstdint>
#include <glm/gtc/type_ptr.hpp>

#include "frontends/window/gl/gl_api.h"
#include "frontends/window/gl/program.h"
#include "frontends/window/gl/scene_state.h"
#include "frontends/window/gl/shaders.h"
#include "frontends/window/gl/vertex_layouts.h"

namespace bc {

namespace {

constexpr int kSize = 16;  // pixels across the frame drawn into: only its formats matter

// A triangle facing the eye in the middle of the frame, with every attribute of a cell vertex.
std::array<float, 3 * gl::kCellFloats> triangle() {
    std::array<float, 3 * gl::kCellFloats> v{};
    const float corners[3][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.5f}};
    for (int i = 0; i < 3; ++i) {
        float* p = v.data() + i * gl::kCellFloats;
        p[0] = p[6] = corners[i][0];
        p[1] = p[7] = corners[i][1];
        p[5] = p[11] = 1;                     // normal and local normal towards the eye
        p[12] = p[13] = p[14] = p[15] = 1;  // white, opaque
        p[16] = p[17] = p[18] = 1;          // a metre a unit
    }
    return v;
}

}  // namespace

ProgramWarmup::ProgramWarmup(const gl::RenderPreset& preset, bool scaled)
    : preset_(preset), scaled_(scaled),
      sunView_(gl::fitSunView(Vec3{0}, Vec3{0, 0, 1}, Vec3{0, -1, 0}, preset.shadowReach, preset.shadowSize)) {
    programs_.use(preset_);
    if (preset_.shadowSize > 0) {
        shadow_.resize(sunView_.texels);
        steps_.push_back({Pass::Shadow});
    }
    // Unlit first, as the ride's first frame draws most kinds unlit, with the effects; then lit
    // by more and more of the point lights.
    const int lastKind = preset_.surfaceDetail ? static_cast<int>(gl::SurfaceKind::Lamp) : 0;
    for (int lights : {0, 1, 2, 4, gl::kMaxLights}) {
        for (int k = 0; k <= lastKind; ++k) steps_.push_back({Pass::Scene, static_cast<gl::SurfaceKind>(k), lights});
        if (lights > 0) continue;
        for (Pass p : {Pass::Sky, Pass::Smoke, Pass::Glow, Pass::Strips}) steps_.push_back({p});
        if (preset_.fxaa) steps_.push_back({Pass::Smoothing});
    }

    const auto vertices = triangle();
    const std::uint32_t indices[] = {0, 1, 2};
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices.data(), GL_STATIC_DRAW);
    glGenVertexArrays(1, &cellVao_);
    glBindVertexArray(cellVao_);
    gl::setCellAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    glGenVertexArrays(1, &meshVao_);
    glBindVertexArray(meshVao_);
    gl::setMeshAttributes();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glGenVertexArrays(1, &spriteVao_);
    glBindVertexArray(spriteVao_);
    gl::setSpriteAttributes();
    glGenVertexArrays(1, &lineVao_);
    glBindVertexArray(lineVao_);
    gl::setLineAttributes();
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(0);
    if (!scaled_) frame_.resize(kSize, kSize);
    if (preset_.fxaa) smoothed_.resize(kSize, kSize);
}

ProgramWarmup::~ProgramWarmup() {
    glFinish();
    for (unsigned vao : {cellVao_, meshVao_, spriteVao_, lineVao_, emptyVao_}) glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
}

void ProgramWarmup::draw(std::size_t step) {
    const Step& s = steps_.at(step);
    switch (s.pass) {
        case Pass::Shadow: drawShadow(); break;
        case Pass::Scene: drawScene(s.kind, s.lights); break;
        default: drawEffect(s.pass); break;
    }
}

void ProgramWarmup::bindSceneFrame() {
    // With edge smoothing the scene is drawn into a frame of its own first.
    if (preset_.fxaa) smoothed_.bind();
    else bindShownFrame();
}

void ProgramWarmup::bindShownFrame() {
    // The scaled frame, or the frame the presenter shows: their formats differ.
    if (scaled_) scaledFrame_.begin(0, 2 * kSize, 2 * kSize, 0.5f);
    else frame_.bind();
    glViewport(0, 0, kSize, kSize);
}

void ProgramWarmup::drawShadow() {
    shadow_.begin(sunView_, 0);
    gl::setShadowCastState();
    glUseProgram(passes_.depth);
    const Mat4 identity{1.0f};
    glUniformMatrix4fv(gl::uniform(passes_.depth, "uViewProj"), 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix4fv(gl::uniform(passes_.depth, "uModel"), 1, GL_FALSE, glm::value_ptr(identity));
    for (Layout l : {Layout::Cell, Layout::Mesh}) drawTriangle(l);
    gl::endShadowCastState();
}

void ProgramWarmup::drawScene(gl::SurfaceKind kind, int lights) {
    bindSceneFrame();
    glActiveTexture(GL_TEXTURE0 + gl::kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadow_.texture());
    glActiveTexture(GL_TEXTURE0);
    bool fresh = false;
    const gl::SceneProgram& p = programs_.get(kind, lights, fresh);
    glUseProgram(p.id);
    const Mat4 identity{1.0f};
    glUniformMatrix4fv(gl::uniform(p.id, "uViewProj"), 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(glm::mat3(1.0f)));
    // The still city's cells and the loose meshes, opaque; translucent meshes (gates, windows,
    // lamps) come in any kind.
    gl::setOpaqueState();
    drawTriangle(Layout::Cell);
    drawTriangle(Layout::Mesh);
    gl::setBlendedState();
    drawTriangle(Layout::Mesh);
    // Its code is in the driver's cache now; kept, each program would hold its memory till the end.
    glUseProgram(0);
    programs_.drop(kind, lights);
}

void ProgramWarmup::drawEffect(Pass pass) {
    const Mat4 identity{1.0f};
    if (pass == Pass::Smoothing) {
        bindShownFrame();
        gl::setFullFrameState();
        glUseProgram(passes_.smoothing);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, smoothed_.texture());
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        return;
    }
    bindSceneFrame();
    if (pass == Pass::Sky) {
        gl::setSkyState();
        glUseProgram(passes_.sky);
        glUniformMatrix4fv(gl::uniform(passes_.sky, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(identity));
        glBindVertexArray(emptyVao_);
    } else {
        gl::setBlendedState();
        const unsigned p = pass == Pass::Strips ? passes_.line : passes_.sprite;
        glUseProgram(p);
        glUniformMatrix4fv(gl::uniform(p, "uViewProj"), 1, GL_FALSE, glm::value_ptr(identity));
        // Glows add their light; smoke covers by its alpha.
        if (pass == Pass::Glow) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glBindVertexArray(pass == Pass::Strips ? lineVao_ : spriteVao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    }
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void ProgramWarmup::drawTriangle(Layout layout) {
    if (layout == Layout::Cell) {
        // The cells are drawn by runs, in one call each.
        glBindVertexArray(cellVao_);
        const GLsizei count = 3;
        const void* offset = nullptr;
        const GLint base = 0;
        glMultiDrawElementsBaseVertex(GL_TRIANGLES, &count, GL_UNSIGNED_INT, &offset, 1, &base);
    } else {
        glBindVertexArray(meshVao_);
        gl::setMeshConstants(Color{1, 1, 1, 1}, Vec3{1}, 0);
        glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
}

}  // namespace bc
