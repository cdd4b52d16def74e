/*
 * Turns the surface name a material carries into the number the scene shader knows it by, through
 * a small constant table searched from the top.
 */
#include "frontends/window/gl/surface_kind.h"

#include <utility>

namespace bc::gl {

SurfaceKind surfaceKind(std::string_view name) {
    static constexpr std::pair<std::string_view, SurfaceKind> kKinds[] = {
        {"asphalt", SurfaceKind::Asphalt}, {"kerb", SurfaceKind::Kerb},       {"pavement", SurfaceKind::Pavement},
        {"crossing", SurfaceKind::Crossing}, {"facade", SurfaceKind::Facade}, {"roof", SurfaceKind::Roof},
        {"grass", SurfaceKind::Grass},     {"path", SurfaceKind::Path},       {"water", SurfaceKind::Water},
        {"glass", SurfaceKind::Glass},     {"metal", SurfaceKind::Metal},     {"rubber", SurfaceKind::Rubber},
        {"foliage", SurfaceKind::Foliage}, {"bark", SurfaceKind::Bark},       {"lamp", SurfaceKind::Lamp},
    };
    // The match is exact, letter case included: "Asphalt" is not found and ends as Plain, just as
    // an empty name does.
    for (const auto& [n, k] : kKinds)
        if (n == name) return k;
    return SurfaceKind::Plain;
}

}  // namespace bc::gl
