#pragma once
// How the renderer's vertex buffers feed the shaders' attributes, for the vertex array and array
// buffer bound. The driver builds a program's vertex code anew for each layout, so what builds
// that code ahead of the game sets the same.
#include "platform/geometry.h"

namespace bc::gl {

// The still city's batches: position, normal, local position and normal, colour, extent and
// emission, interleaved, in world space.
inline constexpr int kCellFloats = 20;
void setCellAttributes();

// A library mesh: position and normal, each also the local one; colour, extent and emission are
// constant attributes set per draw.
inline constexpr int kMeshFloats = 6;
void setMeshAttributes();
// A mesh draw's constant attributes. How many components each one is given is part of the layout.
void setMeshConstants(const Color& color, Vec3 extent, float emission);

// The effects' camera-facing squares (smoke, glows) and their lines and strips (skid marks, the
// outline of the colliders).
struct SpriteVertex {
    float x, y, z, u, v, r, g, b, a;
};
void setSpriteAttributes();
struct LineVertex {
    float x, y, z, r, g, b, a;
};
void setLineAttributes();

}  // namespace bc::gl
