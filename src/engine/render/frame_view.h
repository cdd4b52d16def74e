#pragma once
// What the renderer draws in one frame, read from the engine's presentation state: the camera,
// the meshes with their main colours and tints, the sun, the lights, the gates, the trails and
// the debug outline. Nothing here touches OpenGL, so tests can check what a player would see.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/presentation.h"

namespace bc::render {

// The game's axes are x right, y up, z forward; OpenGL's camera looks down -z. The view
// matrix flips z, so that a turn about +y turns to the right on screen.
struct CameraView {
    bool found = false;         // an active camera was there; else a default view
    const Camera* camera = nullptr;
    Vec3 position{0, 0, 0};
    Mat4 view{1.0f}, projection{1.0f};
    float farClip = 800;
};

CameraView activeCamera(const Engine& engine, float aspect);
// The view matrix of a camera at a pose, with the z flip.
Mat4 viewMatrix(Vec3 position, Quat rotation);

struct DrawItem {
    std::string mesh;
    Mat4 model{1.0f};
    Color color{1, 1, 1, 1};
    float emission = 0;      // 0 .. 1
    bool translucent = false;
    ObjectId object = 0;
    std::string surface;     // the material's surface kind; empty for plain colour
    bool castShadows = true;
};

struct PointLight {
    Vec3 position;
    Color color;
    float intensity = 0;
    float range = 10;
};

struct Sun {
    Vec3 direction{-0.35f, -0.85f, 0.4f};  // towards which the light travels
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1;
};

struct FrameView {
    CameraView camera;
    Sun sun;
    std::vector<DrawItem> items;     // opaque near to far, translucent after
    std::vector<PointLight> lights;  // the point lights, brightest first
    Color fogColor{0.62f, 0.74f, 0.86f, 1};
    float fogStart = 60, fogEnd = 500;
};

// Every mesh of the library fits in a sphere of this radius round its origin, at unit scale.
inline constexpr float kMeshRadius = 1.25f;

// Meshes the camera cannot see (outside the view or past the fog's end) are left out; the
// opaque ones come near to far, then the translucent ones.
FrameView collectFrame(const Engine& engine, float aspect);
// The same frame with every mesh in it, unculled and unsorted, for a renderer that keeps
// the unmoving ones itself.
FrameView collectScene(const Engine& engine, float aspect);
// What collectFrame does to the scene's items: culled against the view and the fog, sorted.
void cullAndSort(FrameView& f);

// The six planes of a view-projection's frustum, facing in; spheres and boxes wholly outside
// any one of them cannot be seen.
struct Frustum {
    explicit Frustum(const Mat4& viewProj);
    bool seesSphere(Vec3 centre, float radius) const;
    bool seesBox(Vec3 lo, Vec3 hi) const;
    glm::vec4 planes[6];
};
// The radius of the sphere round a mesh drawn with this model matrix.
float boundingRadius(const Mat4& model);

// The trails' quads, each in its trail's colour with the alpha its strength gives; faint ones
// are left out. A trail is drawn while its object lives, active or not.
struct TrailDraw {
    Vec3 corners[4];
    Color color;
};
std::vector<TrailDraw> trailQuads(const Engine& engine);

// The debug outline: the shapes game code drew plus the colliders, as wire boxes and spheres.
struct WireShape {
    enum Kind { Box, Sphere } kind = Box;
    Mat4 model{1.0f};  // a unit box or a unit-diameter sphere in this frame
    Color color{1, 1, 1, 1};
};
std::vector<WireShape> debugOutline(const Engine& engine);

}  // namespace bc::render
