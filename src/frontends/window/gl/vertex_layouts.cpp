/*
 * Tells OpenGL where each shader attribute lies among the floats of a vertex. The array layouts
 * are recorded in the vertex array bound at the time, reading from the array buffer bound with it,
 * so both must be bound first.
 */
#include "frontends/window/gl/vertex_layouts.h"

#include "frontends/window/gl/gl_api.h"
#include "frontends/window/gl/shaders.h"

namespace bc::gl {

namespace {

// Stride and offset count floats and become bytes here: a cell's vertex of 20 floats has a stride
// of 80 bytes, and its colour, at 12, starts at byte 48.
void attribute(unsigned slot, int size, int stride, int offset) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride * sizeof(float)),
                          reinterpret_cast<void*>(offset * sizeof(float)));
}

}  // namespace

void setCellAttributes() {
    const struct { unsigned slot; int size, offset; } layout[] = {
        {kPosition, 3, 0}, {kNormal, 3, 3}, {kLocal, 3, 6}, {kLocalNormal, 3, 9}, {kColor, 4, 12}, {kExtent, 3, 16}, {kEmission, 1, 19},
    };
    for (const auto& a : layout) attribute(a.slot, a.size, kCellFloats, a.offset);
}

void setMeshAttributes() {
    for (unsigned a : {kPosition, kLocal}) attribute(a, 3, kMeshFloats, 0);
    for (unsigned a : {kNormal, kLocalNormal}) attribute(a, 3, kMeshFloats, 3);
}

// These values belong to the context, not to the vertex array, and reach the shader because
// setMeshAttributes() enables no array for these slots.
void setMeshConstants(const Color& color, Vec3 extent, float emission) {
    glVertexAttrib4f(kColor, color.r, color.g, color.b, color.a);
    glVertexAttrib3f(kExtent, extent.x, extent.y, extent.z);
    glVertexAttrib1f(kEmission, emission);
}

void setSpriteAttributes() {
    constexpr int floats = sizeof(SpriteVertex) / sizeof(float);
    attribute(0, 3, floats, 0);  // position
    attribute(1, 2, floats, 3);  // place on the square
    attribute(2, 4, floats, 5);  // colour
}

void setLineAttributes() {
    constexpr int floats = sizeof(LineVertex) / sizeof(float);
    attribute(0, 3, floats, 0);  // position
    attribute(1, 4, floats, 3);  // colour
}

}  // namespace bc::gl
