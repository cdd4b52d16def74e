#pragma once
// Debug drawing of outlines (the editor gizmos), collected per frame when switched on.
#include <vector>

#include "platform/geometry.h"

namespace bc {

struct DebugShape {
    enum Kind { Box, Sphere } kind;
    Mat4 matrix;
    Color color;
    Vec3 center;
    Vec3 size;     // box
    float radius;  // sphere
};

class DebugDraw {
public:
    Mat4 matrix{1.0f};
    Color color{1, 1, 1, 1};
    void solidBox(Vec3 center, Vec3 size) { shapes.push_back({DebugShape::Box, matrix, color, center, size, 0}); }
    void solidSphere(Vec3 center, float radius) { shapes.push_back({DebugShape::Sphere, matrix, color, center, {}, radius}); }
    std::vector<DebugShape> shapes;
};

}  // namespace bc
