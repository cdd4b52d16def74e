#include "frontends/window/gl_renderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

#include "engine/mesh/mesh_library.h"

namespace bc {

namespace {

constexpr int kMaxLights = 8;

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProj * w;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform float uEmission;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uLightCount;
uniform vec3 uLightPos[8];
uniform vec3 uLightColor[8];
uniform float uLightRange[8];
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    // Lit on the side the camera sees, whatever the mesh's winding.
    if (dot(n, uCamPos - vWorld) < 0.0) n = -n;
    vec3 toSun = -normalize(uSunDir);
    float diffuse = max(dot(n, toSun), 0.0);
    // Sky from above, bounced ground light from below.
    vec3 ambient = mix(vec3(0.30, 0.28, 0.26), vec3(0.45, 0.50, 0.58), n.y * 0.5 + 0.5);
    vec3 light = ambient + uSunColor * diffuse;
    for (int i = 0; i < uLightCount; ++i) {
        vec3 d = uLightPos[i] - vWorld;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uLightRange[i], 0.0, 1.0);
        light += uLightColor[i] * fall * fall * max(dot(n, d / max(dist, 1e-4)), 0.0);
    }
    vec3 c = uColor.rgb * light;
    c = mix(c, uColor.rgb * 1.6 + vec3(0.15), uEmission);
    float f = clamp((distance(vWorld, uCamPos) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1.0), 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, f), uColor.a);
}
)";

const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kSpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vUv * 2.0 - 1.0);
    float a = clamp(1.0 - r, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * a * a);
}
)";

const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

const char* kLineFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

unsigned compile(GLenum kind, const char* src) {
    const unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return s;
}

unsigned program(const char* vs, const char* fs) {
    const unsigned v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    const unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("shaders do not link: ") + log);
    }
    return p;
}

GLint loc(unsigned p, const char* name) { return glGetUniformLocation(p, name); }

void setColor(GLint l, const Color& c) { glUniform4f(l, c.r, c.g, c.b, c.a); }

struct SpriteVertex {
    float x, y, z, u, v, r, g, b, a;
};
struct LineVertex {
    float x, y, z, r, g, b, a;
};

// A camera-facing square of `size` metres round `p`.
void pushSprite(std::vector<SpriteVertex>& out, Vec3 p, float size, const Color& c, Vec3 right, Vec3 up) {
    const Vec3 r = right * (size * 0.5f), u = up * (size * 0.5f);
    const Vec3 corners[4] = {p - r - u, p + r - u, p + r + u, p - r + u};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i : {0, 1, 2, 0, 2, 3})
        out.push_back({corners[i].x, corners[i].y, corners[i].z, uv[i][0], uv[i][1], c.r, c.g, c.b, c.a});
}

}  // namespace

GlRenderer::GlRenderer() {
    litProgram_ = program(kLitVertex, kLitFragment);
    spriteProgram_ = program(kSpriteVertex, kSpriteFragment);
    lineProgram_ = program(kLineVertex, kLineFragment);

    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(5 * sizeof(float)));

    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
    for (auto& [name, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteVertexArrays(1, &spriteVao_);
    glDeleteBuffers(1, &spriteVbo_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteBuffers(1, &lineVbo_);
    glDeleteProgram(litProgram_);
    glDeleteProgram(spriteProgram_);
    glDeleteProgram(lineProgram_);
}

const GlRenderer::GpuMesh& GlRenderer::mesh(const std::string& name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return it->second;
    const Mesh* g = MeshLibrary::instance().find(name);
    if (!g) {
        std::fprintf(stderr, "bikechase: no mesh named '%s'; drawing a box\n", name.c_str());
        g = MeshLibrary::instance().find("box");
    }
    GpuMesh m;
    std::vector<float> interleaved;
    interleaved.reserve(g->positions.size() * 6);
    for (std::size_t i = 0; i < g->positions.size(); ++i) {
        const Vec3 p = g->positions[i], n = i < g->normals.size() ? g->normals[i] : Vec3{0, 1, 0};
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, interleaved.size() * sizeof(float), interleaved.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, g->indices.size() * sizeof(std::uint32_t), g->indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    m.indexCount = static_cast<int>(g->indices.size());
    return meshes_.emplace(name, m).first->second;
}

void GlRenderer::draw(const Engine& engine, int width, int height, bool outline) {
    drawCalls_ = 0;
    const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    render::FrameView f = render::collectFrame(engine, aspect);
    f.items.insert(f.items.end(), overlay_.begin(), overlay_.end());

    const double now = engine.time().time;
    particles_.update(engine, lastTime_ < 0 ? 0.0f : static_cast<float>(std::max(0.0, now - lastTime_)));
    lastTime_ = now;

    glViewport(0, 0, width, height);
    glClearColor(f.fogColor.r, f.fogColor.g, f.fogColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The z flip of the view mirrors the winding, and scenes may scale by -1: draw both faces.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    glUseProgram(litProgram_);
    const Mat4 viewProj = f.camera.projection * f.camera.view;
    glUniformMatrix4fv(loc(litProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    const Vec3 sunDir = glm::normalize(f.sun.direction);
    glUniform3f(loc(litProgram_, "uSunDir"), sunDir.x, sunDir.y, sunDir.z);
    glUniform3f(loc(litProgram_, "uSunColor"), f.sun.color.r * f.sun.intensity * 0.8f, f.sun.color.g * f.sun.intensity * 0.8f,
                f.sun.color.b * f.sun.intensity * 0.8f);
    glUniform3f(loc(litProgram_, "uCamPos"), f.camera.position.x, f.camera.position.y, f.camera.position.z);
    glUniform3f(loc(litProgram_, "uFogColor"), f.fogColor.r, f.fogColor.g, f.fogColor.b);
    glUniform2f(loc(litProgram_, "uFogRange"), f.fogStart, f.fogEnd);
    drawItems(f, false);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawTrails(engine, f);
    drawItems(f, true);
    drawParticles(f);
    drawGlows(f);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (outline) drawOutline(engine, f);
    glBindVertexArray(0);
    glUseProgram(0);
}

void GlRenderer::drawItems(const render::FrameView& f, bool translucent) {
    const GLint uModel = loc(litProgram_, "uModel"), uNormal = loc(litProgram_, "uNormalMatrix");
    const GLint uColor = loc(litProgram_, "uColor"), uEmission = loc(litProgram_, "uEmission");
    const GLint uCount = loc(litProgram_, "uLightCount"), uPos = loc(litProgram_, "uLightPos[0]");
    const GLint uCol = loc(litProgram_, "uLightColor[0]"), uRange = loc(litProgram_, "uLightRange[0]");
    // Each mesh is lit only by the point lights that reach it: the software renderer pays for
    // every light in every pixel.
    std::vector<std::size_t> reaching, current{static_cast<std::size_t>(-1)};
    float pos[3 * kMaxLights], col[3 * kMaxLights], range[kMaxLights];
    for (const auto& item : f.items) {
        if (item.translucent != translucent) continue;
        const Vec3 centre = Vec3(item.model[3]);
        const float radius = render::kMeshRadius * std::max({glm::length(Vec3(item.model[0])), glm::length(Vec3(item.model[1])),
                                                             glm::length(Vec3(item.model[2]))});
        reaching.clear();
        for (std::size_t i = 0; i < f.lights.size() && reaching.size() < kMaxLights; ++i)
            if (glm::distance(f.lights[i].position, centre) < f.lights[i].range + radius) reaching.push_back(i);
        if (reaching != current) {
            current = reaching;
            for (std::size_t k = 0; k < reaching.size(); ++k) {
                const auto& l = f.lights[reaching[k]];
                const float gain = l.intensity * 0.25f;
                pos[3 * k] = l.position.x, pos[3 * k + 1] = l.position.y, pos[3 * k + 2] = l.position.z;
                col[3 * k] = l.color.r * gain, col[3 * k + 1] = l.color.g * gain, col[3 * k + 2] = l.color.b * gain;
                range[k] = std::max(l.range, 0.1f);
            }
            const auto n = static_cast<GLsizei>(reaching.size());
            glUniform1i(uCount, n);
            if (n > 0) {
                glUniform3fv(uPos, n, pos);
                glUniform3fv(uCol, n, col);
                glUniform1fv(uRange, n, range);
            }
        }
        const GpuMesh& m = mesh(item.mesh);
        glUniformMatrix4fv(uModel, 1, GL_FALSE, glm::value_ptr(item.model));
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix3fv(uNormal, 1, GL_FALSE, glm::value_ptr(normal));
        setColor(uColor, item.color);
        glUniform1f(uEmission, item.emission);
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    }
}

void GlRenderer::drawParticles(const render::FrameView& f) {
    const Mat4 inv = glm::inverse(f.camera.view);
    // Camera right and up in the game's frame; the view's z flip leaves these two alone.
    const Vec3 right = Vec3(inv[0]), up = Vec3(inv[1]);
    std::vector<SpriteVertex> smoke, glow;
    for (const render::Particle* p : particles_.all()) {
        Color c = p->color;
        c.a = p->alpha();
        pushSprite(p->glow ? glow : smoke, p->position, p->currentSize(), c, right, up);
    }
    glUseProgram(spriteProgram_);
    glUniformMatrix4fv(loc(spriteProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(f.camera.projection * f.camera.view));
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    for (auto* batch : {&smoke, &glow}) {
        if (batch->empty()) continue;
        glBlendFunc(GL_SRC_ALPHA, batch == &glow ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glBufferData(GL_ARRAY_BUFFER, batch->size() * sizeof(SpriteVertex), batch->data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch->size()));
        ++drawCalls_;
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(litProgram_);
}

void GlRenderer::drawGlows(const render::FrameView& f) {
    if (f.lights.empty()) return;
    const Mat4 inv = glm::inverse(f.camera.view);
    const Vec3 right = Vec3(inv[0]), up = Vec3(inv[1]);
    std::vector<SpriteVertex> v;
    for (const auto& l : f.lights) {
        // A light's halo grows with its intensity: the brake lights flare when braking.
        const float k = std::clamp(l.intensity / 8.0f, 0.0f, 1.0f);
        if (k < 0.02f) continue;
        Color c = l.color;
        c.a = 0.35f + 0.6f * k;
        pushSprite(v, l.position, 0.25f + 0.9f * k, c, right, up);
    }
    if (v.empty()) return;
    glUseProgram(spriteProgram_);
    glUniformMatrix4fv(loc(spriteProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(f.camera.projection * f.camera.view));
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBufferData(GL_ARRAY_BUFFER, v.size() * sizeof(SpriteVertex), v.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    ++drawCalls_;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(litProgram_);
}

void GlRenderer::drawTrails(const Engine& engine, const render::FrameView& f) {
    std::vector<LineVertex> v;
    for (const render::TrailDraw& q : render::trailQuads(engine))
        for (int k : {0, 1, 2, 0, 2, 3})
            v.push_back({q.corners[k].x, q.corners[k].y, q.corners[k].z, q.color.r, q.color.g, q.color.b, q.color.a});
    if (v.empty()) return;
    glUseProgram(lineProgram_);
    glUniformMatrix4fv(loc(lineProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(f.camera.projection * f.camera.view));
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, v.size() * sizeof(LineVertex), v.data(), GL_STREAM_DRAW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++drawCalls_;
    glUseProgram(litProgram_);
}

void GlRenderer::drawOutline(const Engine& engine, const render::FrameView& f) {
    std::vector<LineVertex> v;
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
                    a[u] = b[u] = (i & 1) ? 0.5f : -0.5f;
                    a[w] = b[w] = (i & 2) ? 0.5f : -0.5f;
                    line(s.model, a, b, s.color);
                }
        } else {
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
    glDisable(GL_DEPTH_TEST);
    glUseProgram(lineProgram_);
    glUniformMatrix4fv(loc(lineProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(f.camera.projection * f.camera.view));
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, v.size() * sizeof(LineVertex), v.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(v.size()));
    ++drawCalls_;
    glEnable(GL_DEPTH_TEST);
}

}  // namespace bc
