#include "tools/worldgen/city.h"

#include "tools/worldgen/models.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace worldgen {

namespace {

struct Box2 {
    float x0, z0, x1, z1;
    float w() const { return x1 - x0; }
    float d() const { return z1 - z0; }
    bool empty() const { return w() <= 0.5f || d() <= 0.5f; }
};

// The block between lines bi..bi+1 and bj..bj+1, out to the street edges.
Box2 blockRect(int bi, int bj) {
    const float h = City::kStreet * 0.5f;
    return {City::line(static_cast<float>(bi)) + h, City::line(static_cast<float>(bj)) + h,
            City::line(static_cast<float>(bi + 1)) - h, City::line(static_cast<float>(bj + 1)) - h};
}

Box2 inset(const Box2& r, float m) { return {r.x0 + m, r.z0 + m, r.x1 - m, r.z1 - m}; }

// Where a checkpoint's gate stands: halfway along a street segment, on the street that runs
// along x at line `z` between lines `x` and `x + 1`, or along z at line `x`.
struct Gate {
    float x, z;
    bool alongX;
};

// The gates line a loop of streets round the north-west quarter, in the order level 16
// rides them: west along z = 0, north up the west ring road, east along the north one, south
// down x = 0. The start is in the far south-east, so that each level begins with a ride of
// some 700 m or more, and level 16 stays under 1.8 km.
const Gate kGates[10] = {
    {2, 3, true},   {1, 3, true},   {0, 3, true},   {0, 3, false},  {0, 4, false},
    {0, 5, false},  {0, 6, true},   {1, 6, true},   {2, 6, true},   {3, 5, false},
};

Checkpoint gateAt(const Gate& g) {
    if (g.alongX) return {{City::line(g.x + 0.5f), 0, City::line(g.z)}, 0};
    return {{City::line(g.x), 0, City::line(g.z + 0.5f)}, 90};
}

const Rgba kConcrete{0.62f, 0.62f, 0.60f, 1};
const Rgba kWaterBlue{0.16f, 0.38f, 0.62f, 0.85f};
const Rgba kDirt{0.55f, 0.43f, 0.28f, 1};
const Rgba kHazard{0.95f, 0.45f, 0.05f, 1};
const Rgba kSlide{0.45f, 0.30f, 0.85f, 0.35f};
const Rgba kAsphalt{0.24f, 0.24f, 0.26f, 1};
const Rgba kKerbStone{0.70f, 0.70f, 0.68f, 1};
const Rgba kGrass{0.30f, 0.52f, 0.22f, 1};
const Rgba kGravel{0.72f, 0.64f, 0.50f, 1};
const Rgba kZebra{0.88f, 0.88f, 0.86f, 1};

// Each district has its own look, so that a rider can tell the streets apart.
enum class District { OldTown, Centre, Harbour, Residential, Park };

struct Look {
    std::vector<Rgba> walls;
    std::vector<Rgba> roofs;
    const char* wallSurface;
    Rgba pavement;
    float low, high;  // building heights
    int lotsX, lotsZ;
};

const Look& lookOf(District d) {
    static const Look oldTown{{{0.86f, 0.78f, 0.60f, 1}, {0.80f, 0.58f, 0.40f, 1}, {0.90f, 0.84f, 0.74f, 1}, {0.78f, 0.52f, 0.46f, 1},
                               {0.84f, 0.72f, 0.50f, 1}},
                              {{0.62f, 0.26f, 0.16f, 1}, {0.52f, 0.22f, 0.14f, 1}, {0.46f, 0.30f, 0.22f, 1}},
                              "facade", {0.66f, 0.60f, 0.52f, 1}, 9, 16, 3, 2};
    static const Look centre{{{0.52f, 0.62f, 0.72f, 1}, {0.40f, 0.48f, 0.58f, 1}, {0.62f, 0.66f, 0.70f, 1}, {0.30f, 0.38f, 0.46f, 1}},
                             {{0.28f, 0.29f, 0.31f, 1}, {0.36f, 0.37f, 0.39f, 1}},
                             "glass", {0.58f, 0.58f, 0.60f, 1}, 34, 86, 1, 2};
    static const Look harbour{{{0.62f, 0.36f, 0.24f, 1}, {0.30f, 0.42f, 0.56f, 1}, {0.50f, 0.52f, 0.50f, 1}, {0.64f, 0.58f, 0.36f, 1}},
                              {{0.44f, 0.45f, 0.46f, 1}, {0.36f, 0.40f, 0.44f, 1}},
                              "metal", {0.52f, 0.51f, 0.48f, 1}, 7, 11, 1, 2};
    static const Look residential{{{0.66f, 0.36f, 0.28f, 1}, {0.74f, 0.70f, 0.62f, 1}, {0.56f, 0.58f, 0.62f, 1}, {0.70f, 0.56f, 0.42f, 1},
                                   {0.60f, 0.46f, 0.38f, 1}},
                                  {{0.32f, 0.32f, 0.34f, 1}, {0.40f, 0.34f, 0.30f, 1}},
                                  "facade", {0.62f, 0.62f, 0.60f, 1}, 14, 26, 2, 2};
    static const Look park{{}, {}, "", {}, 0, 0, 0, 0};
    switch (d) {
        case District::OldTown: return oldTown;
        case District::Centre: return centre;
        case District::Harbour: return harbour;
        case District::Residential: return residential;
        case District::Park: return park;
    }
    return residential;
}

constexpr int kParkI = 3, kParkJ = 2;

// The old town holds the checkpoint loop in the north-west; the towers stand round the park;
// the harbour lines the river.
District districtOf(int bi, int bj) {
    if (bi == kParkI && bj == kParkJ) return District::Park;
    if (bi == City::kLines - 2) return District::Harbour;
    if (bi <= 2 && bj >= 3) return District::OldTown;
    if (bi >= 2 && bj >= 1 && bj <= 4) return District::Centre;
    return District::Residential;
}

class Builder {
public:
    explicit Builder(City& c) : city_(c) {}

    Piece& add(Kind k, const std::string& name, V3 center, V3 size, Rgba c, const std::string& surface, float yaw = 0) {
        city_.pieces.push_back({k, name, center, size, yaw, c, surface, {}, 0});
        return city_.pieces.back();
    }
    // A box over `r` from height y0 to y1.
    Piece& slab(Kind k, const std::string& name, const Box2& r, float y0, float y1, Rgba c, const std::string& surface) {
        return add(k, name, {(r.x0 + r.x1) * 0.5f, (y0 + y1) * 0.5f, (r.z0 + r.z1) * 0.5f}, {r.w(), y1 - y0, r.d()}, c, surface);
    }
    void prop(const std::string& model, const std::string& name, float x, float z, float yaw) {
        Piece& p = add(Kind::Prop, name, {x, kPropFoot, z}, propSize(model), {}, {}, yaw);
        p.model = model;
        p.margin = kStreetMargin;
    }
    void tree(const std::string& name, float x, float z, float foot, float height, float trunk, float margin) {
        add(Kind::Tree, name, {x, foot, z}, {trunk, height, trunk}, {}, {}).margin = margin;
    }
    const std::vector<Piece>& pieces() const { return city_.pieces; }

    static constexpr float kStreetMargin = 1.5f;

    // Furniture stands a little sunk into the pavement, so that no base lies on its top face.
    static constexpr float kPropFoot = City::kPavementTop - 0.025f;

private:
    City& city_;
};

// Heights of the faces under the streets and blocks. Pieces that overlap never share one.
constexpr float kKerbBottom = -0.2f, kPavementBottom = -0.15f, kBuildingFoot = -0.1f;
// Routes keep this far from roadworks and the pond, so that a rider changes lanes well before
// a barrier and rounds the water with room to spare at speed.
constexpr float kRoadworksMargin = 1.5f, kPondMargin = 6.0f;

void buildGround(Builder& b) {
    const float e = City::ringEdge();
    const float west = -e - 4, east = e + City::kRiverWidth + 4;
    b.add(Kind::Ground, "Ground", {(west + east) * 0.5f, -0.5f, 0}, {east - west, 1, 2 * e + 8}, kAsphalt, "asphalt");
}

void buildBoundary(Builder& b) {
    const float e = City::ringEdge(), river = e + City::kRiverWidth;
    const float t = 2, h = 4;
    // The west and east walls run the full length; the north and south ones reach into them,
    // a little lower and thinner, so that no face of one lies on a face of another.
    b.slab(Kind::Wall, "WallWest", {-e - t, -e - t, -e, e + t}, kBuildingFoot, h, kConcrete, "pavement");
    b.slab(Kind::Wall, "WallEast", {river, -e - t, river + t, e + t}, kBuildingFoot, h + 2, kConcrete, "pavement");
    b.slab(Kind::Wall, "WallSouth", {-e - 1, -e - t + 0.05f, river + 1, -e}, kBuildingFoot - 0.05f, h - 0.2f, kConcrete, "pavement");
    b.slab(Kind::Wall, "WallNorth", {-e - 1, e, river + 1, e + t - 0.05f}, kBuildingFoot - 0.05f, h - 0.2f, kConcrete, "pavement");
    // A quay wall along the ring road's edge: a rider running wide hits it instead of the water,
    // which starts inside it. It stands clear of the ground's and the end walls' faces.
    b.slab(Kind::Wall, "QuayWall", {e + 0.05f, -e + 0.05f, e + 0.5f, e - 0.05f}, kBuildingFoot + 0.02f, 1.1f, kConcrete, "pavement");
    // The river fills the strip between the quay and the far embankment.
    b.slab(Kind::Water, "River", {e + 0.45f, -e, river, e}, 0, 1.0f, kWaterBlue, "water");
}

// A building: walls, and a roof that overhangs them a little (flat, or a sloping one in the
// old town). `tag` names it.
void building(Builder& b, const std::string& tag, const Box2& lot, float height, const Look& look, District d, Rng& rng) {
    const Rgba wall = look.walls[static_cast<std::size_t>(rng.pick(static_cast<int>(look.walls.size())))];
    const Rgba roof = look.roofs[static_cast<std::size_t>(rng.pick(static_cast<int>(look.roofs.size())))];
    b.slab(Kind::Building, tag, lot, kBuildingFoot, height, wall, look.wallSurface);
    if (d == District::OldTown) {
        // The eaves overhang far enough that the wall tops stay under the slope.
        const Box2 eaves = inset(lot, -0.12f);
        // A single slope, rising across the lot's short side.
        const bool alongX = lot.w() < lot.d();
        const float run = alongX ? eaves.w() : eaves.d();
        const float rise = std::min(0.45f * run, 4.0f);
        const float yaw = alongX ? (rng.pick(2) ? 90.0f : 270.0f) : (rng.pick(2) ? 0.0f : 180.0f);
        const V3 size = alongX ? V3{eaves.d(), rise, eaves.w()} : V3{eaves.w(), rise, eaves.d()};
        b.add(Kind::Roof, tag + "_Roof", {(lot.x0 + lot.x1) * 0.5f, height - 0.01f, (lot.z0 + lot.z1) * 0.5f}, size, roof, "roof", yaw)
            .model = "ramp";
        return;
    }
    const Box2 eaves = inset(lot, -0.15f);
    b.slab(Kind::Roof, tag + "_Roof", eaves, height - 0.2f, height + 0.4f, roof, "roof").model = "box";
    // Towers step back: a narrower top storey block over the roof.
    if (d == District::Centre && height > 50 && lot.w() > 20 && lot.d() > 20) {
        const Box2 top = inset(lot, 5);
        const float up = height + rng.uniform(8, 20);
        b.slab(Kind::Building, tag + "_Top", top, height - 0.3f, up, wall, look.wallSurface);
        b.slab(Kind::Roof, tag + "_TopRoof", inset(top, -0.15f), up - 0.2f, up + 0.4f, roof, "roof").model = "box";
    }
}

// Kerb stones ring the block: the west and east ones run its full depth and a centimetre out
// at each end, the north and south ones reach into them and stand a centimetre lower, so that
// no two tops or ends lie on one plane. The pavement fills the ring, its edges a few
// centimetres under the stones.
void kerbedPavement(Builder& b, const std::string& tag, const Box2& r, Rgba pavement) {
    const float k = City::kKerb, top = City::kPavementTop, out = 0.01f;
    b.slab(Kind::Slab, tag + "_KerbW", {r.x0 - out, r.z0 - out, r.x0 + k, r.z1 + out}, kKerbBottom - 0.01f, top + 0.025f, kKerbStone, "kerb");
    b.slab(Kind::Slab, tag + "_KerbE", {r.x1 - k, r.z0 - out, r.x1 + out, r.z1 + out}, kKerbBottom - 0.01f, top + 0.025f, kKerbStone, "kerb");
    b.slab(Kind::Slab, tag + "_KerbS", {r.x0, r.z0, r.x1, r.z0 + k}, kKerbBottom, top + 0.015f, kKerbStone, "kerb");
    b.slab(Kind::Slab, tag + "_KerbN", {r.x0, r.z1 - k, r.x1, r.z1}, kKerbBottom, top + 0.015f, kKerbStone, "kerb");
    b.slab(Kind::Slab, tag + "_Pavement", inset(r, k - 0.05f), kPavementBottom, top, pavement, "pavement");
}

// Lots of a block's footprint, a narrow gap between neighbours so that no two walls touch.
std::vector<Box2> lotsOf(const Box2& foot, const Look& look, Rng& rng) {
    constexpr float kGap = 0.4f;  // too narrow for a bike to wedge into
    std::vector<float> xs{foot.x0}, zs{foot.z0};
    for (int i = 1; i < look.lotsX; ++i)
        xs.push_back(foot.x0 + foot.w() * (static_cast<float>(i) + rng.uniform(-0.15f, 0.15f)) / static_cast<float>(look.lotsX));
    for (int j = 1; j < look.lotsZ; ++j)
        zs.push_back(foot.z0 + foot.d() * (static_cast<float>(j) + rng.uniform(-0.15f, 0.15f)) / static_cast<float>(look.lotsZ));
    xs.push_back(foot.x1);
    zs.push_back(foot.z1);
    std::vector<Box2> lots;
    for (std::size_t j = 0; j + 1 < zs.size(); ++j)
        for (std::size_t i = 0; i + 1 < xs.size(); ++i)
            lots.push_back({xs[i] + (i ? kGap * 0.5f : 0), zs[j] + (j ? kGap * 0.5f : 0), xs[i + 1] - (i + 2 < xs.size() ? kGap * 0.5f : 0),
                            zs[j + 1] - (j + 2 < zs.size() ? kGap * 0.5f : 0)});
    return lots;
}

// Rows of stacked containers.
void containerStacks(Builder& b, const std::string& tag, const Box2& yard, Rng& rng) {
    const Rgba colours[] = {{0.70f, 0.20f, 0.14f, 1}, {0.16f, 0.36f, 0.60f, 1}, {0.22f, 0.50f, 0.30f, 1}, {0.80f, 0.62f, 0.16f, 1}};
    constexpr float kLong = 12.2f, kWide = 2.5f, kHigh = 2.6f;
    int n = 0;
    for (float z = yard.z0 + 2; z + kWide <= yard.z1 - 2; z += kWide + 2.0f) {
        const int stack = 1 + rng.pick(3);
        const float x = yard.x0 + 2 + rng.uniform(0, std::max(0.0f, yard.w() - kLong - 4));
        if (x + kLong > yard.x1 - 1) break;
        // Each box of a stack is a little smaller than the one below and sits a few centimetres
        // into it, so that no two faces line up.
        for (int s = 0; s < stack; ++s) {
            const float shrink = 0.1f * static_cast<float>(s);
            b.slab(Kind::Building, tag + "_Container" + std::to_string(n++), {x + shrink, z + shrink, x + kLong - shrink, z + kWide - shrink},
                   kBuildingFoot + static_cast<float>(s) * (kHigh - 0.05f), kBuildingFoot + static_cast<float>(s) * (kHigh - 0.05f) + kHigh,
                   colours[rng.pick(4)], "metal");
        }
    }
}

// Containers stacked in a fenced yard. The west and east fences run the yard's full depth and
// a little beyond, the north and south ones reach into them, lower, so that no faces meet.
void containers(Builder& b, const std::string& tag, const Box2& yard, Rng& rng) {
    const Rgba fence{0.46f, 0.48f, 0.5f, 1};
    constexpr float kFence = 0.2f, kHigh = 2.4f;
    b.slab(Kind::Wall, tag + "_FenceW", {yard.x0, yard.z0 - 0.01f, yard.x0 + kFence, yard.z1 + 0.01f}, kBuildingFoot, kHigh, fence, "metal");
    b.slab(Kind::Wall, tag + "_FenceE", {yard.x1 - kFence, yard.z0 - 0.01f, yard.x1, yard.z1 + 0.01f}, kBuildingFoot, kHigh, fence, "metal");
    b.slab(Kind::Wall, tag + "_FenceS", {yard.x0 + 0.1f, yard.z0, yard.x1 - 0.1f, yard.z0 + kFence}, kBuildingFoot - 0.02f, kHigh - 0.05f,
           fence, "metal");
    b.slab(Kind::Wall, tag + "_FenceN", {yard.x0 + 0.1f, yard.z1 - kFence, yard.x1 - 0.1f, yard.z1}, kBuildingFoot - 0.02f, kHigh - 0.05f,
           fence, "metal");
    containerStacks(b, tag, inset(yard, kFence), rng);
}

// A block's side, by the way it faces.
struct Side {
    const char* name;
    float nx, nz;  // outward, towards the street
};
const Side kSides[] = {{"S", 0, -1}, {"N", 0, 1}, {"W", -1, 0}, {"E", 1, 0}};

// Whether a box of `size` at `c` lies on the street beside side `s` of block `r`.
bool onStreetBeside(const Box2& r, const Side& s, V3 c, V3 size) {
    const float cx = (r.x0 + r.x1) * 0.5f, cz = (r.z0 + r.z1) * 0.5f, half = r.w() * 0.5f;
    const float sx = cx + s.nx * (half + City::kStreet * 0.5f), sz = cz + s.nz * (half + City::kStreet * 0.5f);
    const float ax = s.nx != 0 ? City::kStreet * 0.5f : half, az = s.nz != 0 ? City::kStreet * 0.5f : half;
    return std::fabs(c.x - sx) < ax + size.x * 0.5f && std::fabs(c.z - sz) < az + size.z * 0.5f;
}

bool checkpointBeside(const City& city, const Box2& r, const Side& s) {
    for (const Checkpoint& c : city.checkpoints)
        if (onStreetBeside(r, s, c.position, {})) return true;
    return false;
}

// Furniture along a block's four sides: lamps, and the district's trees, benches,
// bins or bus stops. Everything keeps clear of the corners (where riders cut across) and of
// the middle of each side (where a checkpoint gate may stand).
void furnish(Builder& b, const std::string& tag, const Box2& r, District d, const City& city, Rng& rng) {
    // Lamps and furniture stand back by the facades, where riders running wide rarely go.
    const float lampSide = City::kSetback - 0.7f, wallSide = City::kSetback - 0.9f;
    const float cx = (r.x0 + r.x1) * 0.5f, cz = (r.z0 + r.z1) * 0.5f, half = r.w() * 0.5f;
    // A street that roadworks narrow keeps its pavements clear: riders need the room.
    auto roadworksBeside = [&](const Side& s) {
        for (const Piece& p : b.pieces())
            if (p.kind == Kind::Hazard && onStreetBeside(r, s, p.center, p.size)) return true;
        return false;
    };
    int n = 0;
    for (const Side& s : kSides) {
        // Riders aim for a checkpoint's edge, out on the pavements, which stay clear beside one.
        if (roadworksBeside(s) || checkpointBeside(city, r, s)) continue;
        // A point `along` the side from its middle, `in` from the street edge; props face the street.
        auto at = [&](float along, float in, V3& p) {
            p = {cx + s.nx * (half - in) + s.nz * along, 0, cz + s.nz * (half - in) - s.nx * along};
        };
        const float face = s.nx != 0 ? (s.nx > 0 ? 90.0f : 270.0f) : (s.nz > 0 ? 0.0f : 180.0f);
        V3 p;
        for (float along : {-27.0f, 27.0f}) {
            at(along, lampSide, p);
            b.prop("lamp", tag + "_Lamp" + std::to_string(n++), p.x, p.z, face);
        }
        const int pick = rng.pick(3);
        for (float along : {-14.0f, 14.0f}) {
            const std::string name = tag + "_" + s.name + std::to_string(n++);
            switch (d) {
                case District::OldTown:
                case District::Residential:
                    at(along, City::kSetback - 2.0f, p);
                    b.tree(name + "Tree", p.x, p.z, Builder::kPropFoot, 4.0f, 0.28f, Builder::kStreetMargin);
                    break;
                case District::Centre:
                    at(along, wallSide, p);
                    if (along > 0 && pick == 0) {
                        at(along, City::kSetback - 1.25f, p);
                        b.prop("busstop", name + "BusStop", p.x, p.z, face);
                    } else {
                        b.prop(along > 0 ? "bench" : "bin", name + (along > 0 ? "Bench" : "Bin"), p.x, p.z, face);
                    }
                    break;
                case District::Harbour:
                    at(along, wallSide, p);
                    b.prop("bin", name + "Bin", p.x, p.z, face);
                    break;
                case District::Park: break;
            }
        }
    }
}

void buildBlocks(Builder& b, City& city) {
    Rng rng(0xC17Eu);
    for (std::size_t i = 0; i < city.checkpoints.size(); ++i) city.checkpoints[i] = gateAt(kGates[i]);
    for (int bi = 0; bi < City::kLines - 1; ++bi) {
        for (int bj = 0; bj < City::kLines - 1; ++bj) {
            const District d = districtOf(bi, bj);
            if (d == District::Park) continue;
            const Look& look = lookOf(d);
            const std::string tag = "Block_" + std::to_string(bi) + std::to_string(bj);
            const Box2 r = blockRect(bi, bj);
            kerbedPavement(b, tag, r, look.pavement);
            const Box2 foot = inset(r, City::kSetback);
            std::vector<Box2> lots = lotsOf(foot, look, rng);
            if (d == District::Harbour) {
                // A warehouse on the street side, a container yard towards the river.
                const float split = foot.x0 + foot.w() * 0.55f;
                for (Box2& l : lots) l.x1 = split;
                containers(b, tag, {split + 0.4f, foot.z0, foot.x1, foot.z1}, rng);
            }
            int l = 0;
            for (const Box2& lot : lots)
                building(b, "Building_" + std::to_string(bi) + std::to_string(bj) + "_" + std::to_string(l++), lot,
                         rng.uniform(look.low, look.high), look, d, rng);
            furnish(b, tag, r, d, city, rng);
        }
    }
}

// The park: grass with gravel paths, a jump line, trees and a pond.
void buildPark(Builder& b) {
    const Box2 r = blockRect(kParkI, kParkJ);
    const float cx = (r.x0 + r.x1) * 0.5f, cz = (r.z0 + r.z1) * 0.5f;
    b.slab(Kind::Dirt, "ParkField", r, -0.08f, 0.02f, kGrass, "grass");
    // Gravel paths cross the park both ways, drawn a little over the grass, at different
    // heights where they meet; the grass carries the bike over them.
    b.slab(Kind::Decal, "PathAcross", {r.x0 + 0.5f, cz - 18, r.x1 - 0.5f, cz - 14}, -0.06f, 0.035f, kGravel, "path");
    b.slab(Kind::Decal, "PathAlong", {cx - 20, r.z0 + 0.5f, cx - 16, r.z1 - 0.5f}, -0.07f, 0.05f, kGravel, "path");
    // The pond lies north-east of the middle, so that the way round its south-west side is
    // clearly the shorter for a rider crossing from the south-east corner to the north-west.
    b.slab(Kind::Water, "Pond", {cx - 2, cz + 1, cx + 22, cz + 19}, 0, 1.0f, kWaterBlue, "water").margin = kPondMargin;
    // Two humps, each a pair of ramps back to back (their steep faces a hand's width apart at
    // the top), so a bike goes over at speed and lands on a slope, never against a wall.
    auto hump = [&](const std::string& name, float x, float z, float yaw) {
        const float len = 9, rad = yaw * 3.14159265f / 180, off = len * 0.5f + 0.02f;
        const float dx = std::sin(rad) * off, dz = std::cos(rad) * off;
        b.add(Kind::Ramp, name + "Up", {x - dx, 0.01f, z - dz}, {5, 1.0f, len}, kConcrete, "pavement", yaw);
        b.add(Kind::Ramp, name + "Down", {x + dx, 0.01f, z + dz}, {5, 1.0f, len}, kConcrete, "pavement", yaw + 180);
    };
    // Along the park's west and north edges, off the ways across it.
    hump("HumpWest", r.x0 + 4, cz - 20, 0);
    hump("HumpNorth", cx + 20, r.z1 - 4, 90);
    // Trees stand off the diagonal a rider takes from the south-east corner to the north-west
    // one, round the pond.
    const V3 trees[] = {{cx + 25, 0, cz + 25}, {cx - 25, 0, cz - 25}, {cx + 30, 0, cz + 20}, {cx - 30, 0, cz - 20},
                        {r.x0 + 5, 0, cz}, {r.x0 + 5, 0, cz + 8}};
    int n = 0;
    for (V3 t : trees) b.tree("Tree" + std::to_string(n++), t.x, t.z, -0.05f, 6.0f, 1.2f, 0);
}

// Zebra crossings at both ends of each checkpoint's street, just off the junctions.
void buildCrossings(Builder& b) {
    const float w = City::kStreet, h = w * 0.5f;
    int n = 0;
    for (const Gate& g : kGates) {
        for (float end : {0.0f, 1.0f}) {
            Box2 r{};
            if (g.alongX) {
                const float x = City::line(g.x + end) + (end == 0 ? h + 2 : -h - 6);
                r = {x, City::line(g.z) - h + 0.3f, x + 4, City::line(g.z) + h - 0.3f};
            } else {
                const float z = City::line(g.z + end) + (end == 0 ? h + 2 : -h - 6);
                r = {City::line(g.x) - h + 0.3f, z, City::line(g.x) + h - 0.3f, z + 4};
            }
            b.slab(Kind::Decal, "Crossing" + std::to_string(n++), r, -0.04f, 0.025f, kZebra, "crossing");
        }
    }
}

// Roadworks narrow some streets to one side; slow-motion zones span whole streets.
void buildStreetFeatures(Builder& b) {
    const float w = City::kStreet;
    // A barrier closing half a street reaches 10 cm into the kerb stones, so that none of its
    // faces lies on theirs.
    auto barrier = [&](const std::string& name, float x, float z, float sx, float sz) {
        b.add(Kind::Hazard, name, {x, 0.575f, z}, {sx, 1.25f, sz}, kHazard, "metal").margin = kRoadworksMargin;
    };
    const float half = w * 0.5f + 0.1f, off = w * 0.25f + 0.05f;
    // Along x = line(3) between z lines 3 and 4: the east half is closed for 24 m.
    barrier("Roadworks_A", City::line(3) + off, City::line(3.5f), half, 24);
    // Along z = line(4) between x lines 1 and 2: the south half.
    barrier("Roadworks_B", City::line(1.5f), City::line(4) - off, 24, half);
    // Along z = line(1) between x lines 4 and 5: the north half.
    barrier("Roadworks_C", City::line(4.5f), City::line(1) + off, 24, half);
    // Along x = line(5) between z lines 2 and 3: a barrier in the middle, pass either side.
    barrier("Roadworks_D", City::line(5), City::line(2.5f), 4, 16);

    auto slide = [&](const std::string& name, float x, float z, bool alongZ) {
        const V3 size = alongZ ? V3{w, 5, 6} : V3{6, 5, w};
        b.add(Kind::Slide, name, {x, 2.5f, z}, size, kSlide, "lamp");
    };
    // On the river road out of the start, on the avenue into the north-west, and on two sides
    // of the checkpoint loop there, where the police have caught up by then.
    slide("SlowZone_A", City::line(6), City::line(1.5f), true);
    slide("SlowZone_B", City::line(3.5f), City::line(3), false);
    slide("SlowZone_C", City::line(2), City::line(6), false);
    slide("SlowZone_D", City::line(0), City::line(4), true);
}

}  // namespace

const char* tagOf(Kind k) {
    switch (k) {
        case Kind::Ground: return "street";
        case Kind::Dirt: return "dust";
        case Kind::Water: return "Water";
        case Kind::Hazard: return "Finish";
        case Kind::Slide: return "Slide";
        case Kind::Ramp: return "street";
        case Kind::Slab: return "street";
        default: return "Untagged";
    }
}

bool isObstacle(Kind k) {
    return k == Kind::Building || k == Kind::Wall || k == Kind::Water || k == Kind::Hazard || k == Kind::Tree || k == Kind::Prop;
}

City City::build() {
    City city;
    Builder b(city);
    buildGround(b);
    buildBoundary(b);
    buildStreetFeatures(b);
    buildBlocks(b, city);
    buildPark(b);
    buildCrossings(b);
    // On the river road near the south-east corner, facing north; the police wait behind.
    city.start = {{line(6), 0, line(0.5f)}, 0};
    city.police = {{{line(6) - 4, 0, line(0) - 2}, 0}, {{line(5.6f), 0, line(0) + 3}, 90}, {{line(5.3f), 0, line(0) - 3}, 90}};
    return city;
}

}  // namespace worldgen
