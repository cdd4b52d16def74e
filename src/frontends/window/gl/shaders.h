#pragma once
// The renderer's shader sources.
#include <string>

namespace bc::gl {

// The scene's attribute slots, shared by the static batches and the library meshes.
inline constexpr int kShadowUnit = 1;  // the texture unit of the sun's shadow map

enum Attribute : unsigned {
    kPosition = 0,  // world position (batches) or mesh position (a moving item)
    kNormal = 1,
    kLocal = 2,     // the mesh position, for patterns that follow the object
    kLocalNormal = 3,
    kColor = 4,     // the material colour, as the scene gives it
    kExtent = 5,    // the object's scale: the metres one mesh unit spans on each axis
    kEmission = 6,  // 0 .. 1
};

std::string sceneVertex();
// Lit, shadowed, hazed and tone mapped, with the detail of one surface kind (0 for plain), a
// sun shadow of 0 (none), 1, 4 or 9 filtered lookups and `lights` point lights.
std::string sceneFragment(int kind, int shadowTaps, int lights);
// Depth only: the sun's shadow map.
std::string depthVertex();
std::string depthFragment();
std::string skyVertex();
std::string skyFragment();
std::string fxaaFragment();    // runs on skyVertex's full-screen triangle
std::string spriteVertex();
std::string spriteFragment();
std::string lineVertex();
std::string lineFragment();

}  // namespace bc::gl
