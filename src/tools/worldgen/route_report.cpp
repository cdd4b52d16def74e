/*
 * Estimates how far a rider travels on each leg of the levels by searching a grid laid over the
 * city's ground. Obstacles and slow zones are first painted into two cell layers, then a
 * shortest-path search runs from one checkpoint to the next, with the first leg leaving from the
 * city's start. The cells of a path are walked once more to count slow zones and to catch gates
 * that are due later in the same level. The grid is built once per report and only read after
 * that, so a leg depends on the one before it only through its starting point.
 */
#include "tools/worldgen/route_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <queue>

namespace worldgen {

namespace {

constexpr float kCell = 2.0f;
constexpr float kClearance = 2.0f;  // half a bike's width and a margin

// Cells lie row by row along x, and both layers use the same index and hold 0 or 1. With nx = 100,
// index 205 is column 5 of row 2.
struct Grid {
    float x0, z0;
    int nx, nz;
    std::vector<char> blocked;
    std::vector<char> slow;
    // Positions off the ground are clamped to the nearest edge cell, so the index is valid as long
    // as nx and nz are at least 1.
    int index(float x, float z) const {
        const int i = std::clamp(static_cast<int>((x - x0) / kCell), 0, nx - 1);
        const int j = std::clamp(static_cast<int>((z - z0) / kCell), 0, nz - 1);
        return j * nx + i;
    }
    // Half a cell is added to reach the centre: with x0 = -100, column 3 gives -100 + 3.5 * 2 =
    // -93.
    float cx(int idx) const { return x0 + (static_cast<float>(idx % nx) + 0.5f) * kCell; }
    float cz(int idx) const { return z0 + (static_cast<float>(idx / nx) + 0.5f) * kCell; }
};

// Marks the cells whose centres fall inside a box turned by `yaw` and grown by `grow`.
void mark(Grid& g, std::vector<char>& layer, V3 c, V3 size, float yaw, float grow) {
    const float a = yaw * 3.14159265f / 180.0f, ca = std::cos(a), sa = std::sin(a);
    const float hx = size.x * 0.5f + grow, hz = size.z * 0.5f + grow;
    // A circle of this radius holds the box at any yaw, so the loops below can scan a plain square
    // around it.
    const float r = std::sqrt(hx * hx + hz * hz);
    for (float z = c.z - r; z <= c.z + r; z += kCell * 0.5f)
        for (float x = c.x - r; x <= c.x + r; x += kCell * 0.5f) {
            const float dx = x - c.x, dz = z - c.z;
            // Turns the offset into the box's own frame, where the test is against half extents.
            // At yaw 90 the offset (3, 0) becomes (0, 3).
            const float lx = dx * ca - dz * sa, lz = dx * sa + dz * ca;
            // The bounds are tested here because index() clamps: without them, a box reaching past
            // the ground would paint the edge cells.
            if (std::fabs(lx) <= hx && std::fabs(lz) <= hz && x >= g.x0 && z >= g.z0 &&
                x < g.x0 + static_cast<float>(g.nx) * kCell && z < g.z0 + static_cast<float>(g.nz) * kCell)
                layer[static_cast<std::size_t>(g.index(x, z))] = 1;
        }
}

// The first piece must be the ground, since its extent sets the grid; an empty city is not
// allowed. Sizes are cut down to whole cells, so a ground 401 m wide gives 200 columns.
Grid rasterise(const City& city) {
    Grid g{};
    const Piece& ground = city.pieces.front();
    g.x0 = ground.center.x - ground.size.x * 0.5f;
    g.z0 = ground.center.z - ground.size.z * 0.5f;
    g.nx = static_cast<int>(ground.size.x / kCell);
    g.nz = static_cast<int>(ground.size.z / kCell);
    g.blocked.assign(static_cast<std::size_t>(g.nx * g.nz), 0);
    g.slow.assign(g.blocked.size(), 0);
    for (const Piece& p : city.pieces) {
        // Growing the obstacles lets the search treat the bike as a point. Slow zones keep their
        // true size, as they only need to be ridden over.
        if (isObstacle(p.kind)) mark(g, g.blocked, p.center, p.size, p.yaw, kClearance);
        if (p.kind == Kind::Slide) mark(g, g.slow, p.center, p.size, p.yaw, 0);
    }
    return g;
}

// Shortest 8-connected path; returns the cells from `from` to `to`.
std::vector<int> shortest(const Grid& g, int from, int to, float& length) {
    const std::size_t n = g.blocked.size();
    std::vector<float> dist(n, std::numeric_limits<float>::infinity());
    std::vector<int> prev(n, -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[static_cast<std::size_t>(from)] = 0;
    open.push({0, from});
    while (!open.empty()) {
        auto [d, u] = open.top();
        open.pop();
        // A cell is pushed again whenever its distance improves, and its older entries stay in the
        // queue; this drops them when they surface.
        if (d > dist[static_cast<std::size_t>(u)]) continue;
        if (u == to) break;
        const int ui = u % g.nx, uj = u / g.nx;
        for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di) {
                if (!di && !dj) continue;
                const int vi = ui + di, vj = uj + dj;
                if (vi < 0 || vj < 0 || vi >= g.nx || vj >= g.nz) continue;
                const int v = vj * g.nx + vi;
                // The goal may be entered even when blocked, so a checkpoint close to an obstacle
                // can still be reached. The starting cell is not tested either.
                if (g.blocked[static_cast<std::size_t>(v)] && v != to) continue;
                // No cutting between two blocked cells.
                if (di && dj && (g.blocked[static_cast<std::size_t>(uj * g.nx + vi)] ||
                                 g.blocked[static_cast<std::size_t>(vj * g.nx + ui)]))
                    continue;
                const float nd = d + kCell * ((di && dj) ? 1.41421356f : 1.0f);
                if (nd < dist[static_cast<std::size_t>(v)]) {
                    dist[static_cast<std::size_t>(v)] = nd;
                    prev[static_cast<std::size_t>(v)] = u;
                    open.push({nd, v});
                }
            }
    }
    // Without a route the length stays infinite and the path holds only the goal cell. When both
    // ends share a cell the length is 0.
    length = dist[static_cast<std::size_t>(to)];
    std::vector<int> path;
    for (int c = to; c != -1; c = prev[static_cast<std::size_t>(c)]) path.push_back(c);
    std::reverse(path.begin(), path.end());
    return path;
}

// Uses the same turn as mark(), with the gate's box widened by 1 m on each side.
bool insideGate(const Checkpoint& cp, float x, float z) {
    const float a = cp.yaw * 3.14159265f / 180.0f;
    const float dx = x - cp.position.x, dz = z - cp.position.z;
    const float lx = dx * std::cos(a) - dz * std::sin(a), lz = dx * std::sin(a) + dz * std::cos(a);
    return std::fabs(lx) <= City::kGateAlong * 0.5f + 1 && std::fabs(lz) <= City::kGateAcross * 0.5f + 1;
}

}  // namespace

// One leg without a route makes the whole level's length infinite.
float LevelReport::metres() const {
    float m = 0;
    for (auto& l : legs) m += l.metres;
    return m;
}

// Row 0 is level 1, and the entries index City::checkpoints, so the city needs at least ten of
// them (0 to 9).
const std::vector<std::vector<int>>& levelTable() {
    static const std::vector<std::vector<int>> t = {
        {1}, {2}, {3}, {0, 4}, {1, 5}, {2, 6}, {3, 7}, {2, 8}, {7, 9},
        {0, 6, 4}, {1, 9, 2}, {5, 3, 1}, {7, 6, 2}, {8, 4, 6}, {1, 5, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
    };
    return t;
}

std::vector<LevelReport> routeReport(const City& city) {
    const Grid g = rasterise(city);
    std::vector<LevelReport> out;
    const auto& table = levelTable();
    for (std::size_t L = 0; L < table.size(); ++L) {
        LevelReport rep{static_cast<int>(L + 1), {}};
        V3 at = city.start.position;
        for (std::size_t k = 0; k < table[L].size(); ++k) {
            const int cp = table[L][k];
            const V3 to = city.checkpoints[static_cast<std::size_t>(cp)].position;
            LegReport leg{cp, 0, {}, 0};
            const auto path = shortest(g, g.index(at.x, at.z), g.index(to.x, to.z), leg.metres);
            bool inSlow = false;
            for (int c : path) {
                const bool s = g.slow[static_cast<std::size_t>(c)] != 0;
                // Counts entries into a zone, not cells: slow flags 0 1 1 0 1 give 2.
                if (s && !inSlow) ++leg.slowZones;
                inSlow = s;
                // Only checkpoints still to come matter here; riding through one already reached
                // is not reported.
                for (std::size_t m = k + 1; m < table[L].size(); ++m) {
                    const int other = table[L][m];
                    if (insideGate(city.checkpoints[static_cast<std::size_t>(other)], g.cx(c), g.cz(c)) &&
                        std::find(leg.crossed.begin(), leg.crossed.end(), other) == leg.crossed.end())
                        leg.crossed.push_back(other);
                }
            }
            rep.legs.push_back(leg);
            // The next leg starts at the checkpoint's own position, not at the centre of the last
            // cell.
            at = to;
        }
        out.push_back(rep);
    }
    return out;
}

std::string formatReport(const std::vector<LevelReport>& levels) {
    std::string s = "level  metres  legs\n";
    char buf[256];
    for (auto& l : levels) {
        std::snprintf(buf, sizeof buf, "%5d  %6.0f ", l.level, static_cast<double>(l.metres()));
        s += buf;
        for (auto& leg : l.legs) {
            std::snprintf(buf, sizeof buf, " ->%d %.0f", leg.checkpoint, static_cast<double>(leg.metres));
            s += buf;
            // Slow zones and crossings are printed only where a leg has some, so a plain leg reads
            // like "->4 260".
            if (leg.slowZones) s += " slow" + std::to_string(leg.slowZones);
            for (int c : leg.crossed) s += " CROSSES " + std::to_string(c);
        }
        s += "\n";
    }
    return s;
}

}  // namespace worldgen
