#pragma once
// The renderer's shader sources.
#include <string>

namespace bc::gl {

// The scene's attribute slots, shared by the static batches and the library meshes.
enum Attribute : unsigned {
    kPosition = 0,  // world position (batches) or mesh position (a moving item)
    kNormal = 1,
    kLocal = 2,     // the mesh position, for patterns that follow the object
    kLocalNormal = 3,
    kColor = 4,     // the material colour, as the scene gives it
    kExtent = 5,    // the object's scale: the metres one mesh unit spans on each axis
    kMisc = 6,      // x emission, y surface kind
};

std::string sceneVertex();
std::string sceneFragment();  // lit, shadowed, hazed, tone mapped, with surface detail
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
