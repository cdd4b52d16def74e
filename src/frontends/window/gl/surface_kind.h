#pragma once
// The surface kinds the scene shader paints detail on, by the names materials give them.
#include <string_view>

namespace bc::gl {

// The shader's numbers for the kinds; 0 is the plain colour, for an empty or unknown name.
enum class SurfaceKind : int {
    Plain = 0, Asphalt, Kerb, Pavement, Crossing, Facade, Roof, Grass, Path, Water, Glass, Metal, Rubber,
    Foliage, Bark, Lamp,
};

SurfaceKind surfaceKind(std::string_view name);

}  // namespace bc::gl
