#include "tools/worldgen/city.h"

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

const Rgba kFacades[] = {
    {0.72f, 0.68f, 0.62f, 1}, {0.55f, 0.58f, 0.63f, 1}, {0.64f, 0.46f, 0.38f, 1}, {0.80f, 0.77f, 0.70f, 1},
    {0.42f, 0.47f, 0.52f, 1}, {0.60f, 0.62f, 0.55f, 1}, {0.70f, 0.56f, 0.45f, 1}, {0.50f, 0.50f, 0.56f, 1},
};

const Rgba kConcrete{0.62f, 0.62f, 0.60f, 1};
const Rgba kWaterBlue{0.16f, 0.38f, 0.62f, 0.85f};
const Rgba kDirt{0.55f, 0.43f, 0.28f, 1};
const Rgba kHazard{0.95f, 0.45f, 0.05f, 1};
const Rgba kSlide{0.45f, 0.30f, 0.85f, 0.35f};

class Builder {
public:
    explicit Builder(City& c) : city_(c) {}

    void add(Kind k, const std::string& name, V3 center, V3 size, Rgba c, float yaw = 0) {
        city_.pieces.push_back({k, name, center, size, yaw, c});
    }
    // A box standing on the ground.
    void standing(Kind k, const std::string& name, const Box2& r, float height, Rgba c) {
        add(k, name, {(r.x0 + r.x1) * 0.5f, height * 0.5f, (r.z0 + r.z1) * 0.5f}, {r.w(), height, r.d()}, c);
    }

private:
    City& city_;
};

constexpr int kParkI = 3, kParkJ = 2;

void buildGround(Builder& b) {
    const float e = City::ringEdge();
    const float west = -e - 4, east = e + City::kRiverWidth + 4;
    b.add(Kind::Ground, "Ground", {(west + east) * 0.5f, -0.5f, 0}, {east - west, 1, 2 * e + 8}, {0.24f, 0.24f, 0.26f, 1});
}

void buildBoundary(Builder& b) {
    const float e = City::ringEdge(), river = e + City::kRiverWidth;
    const float t = 2, h = 4;
    b.standing(Kind::Wall, "WallWest", {-e - t, -e - t, -e, e + t}, h, kConcrete);
    b.standing(Kind::Wall, "WallSouth", {-e, -e - t, river + t, -e}, h, kConcrete);
    b.standing(Kind::Wall, "WallNorth", {-e, e, river + t, e + t}, h, kConcrete);
    b.standing(Kind::Wall, "WallEast", {river, -e, river + t, e}, h + 2, kConcrete);
    // The river fills the strip between the ring road and the far embankment.
    b.standing(Kind::Water, "River", {e, -e, river, e}, 1.0f, kWaterBlue);
}

void buildBlocks(Builder& b, City& city) {
    Rng rng(0xC17Eu);
    for (std::size_t i = 0; i < city.checkpoints.size(); ++i) city.checkpoints[i] = gateAt(kGates[i]);
    for (int bi = 0; bi < City::kLines - 1; ++bi) {
        for (int bj = 0; bj < City::kLines - 1; ++bj) {
            if (bi == kParkI && bj == kParkJ) continue;
            const Box2 foot = inset(blockRect(bi, bj), City::kSetback);
            const float sx = foot.x0 + foot.w() * rng.uniform(0.38f, 0.62f);
            const float sz = foot.z0 + foot.d() * rng.uniform(0.38f, 0.62f);
            const Box2 lots[4] = {{foot.x0, foot.z0, sx, sz}, {sx, foot.z0, foot.x1, sz},
                                  {foot.x0, sz, sx, foot.z1}, {sx, sz, foot.x1, foot.z1}};
            for (int l = 0; l < 4; ++l) {
                const float height = rng.uniform(12.0f, 48.0f);
                const Rgba c = kFacades[rng.pick(8)];
                b.standing(Kind::Building, "Building_" + std::to_string(bi) + std::to_string(bj) + "_" + std::to_string(l),
                           lots[l], height, c);
            }
        }
    }
}

// The park: a dirt field with a jump line, trees and a pond.
void buildPark(Builder& b) {
    const Box2 r = blockRect(kParkI, kParkJ);
    const float cx = (r.x0 + r.x1) * 0.5f, cz = (r.z0 + r.z1) * 0.5f;
    b.add(Kind::Dirt, "ParkField", {cx, -0.03f, cz}, {r.w(), 0.1f, r.d()}, kDirt);
    // The pond sits in the middle, with room on every side for the ways across the park.
    b.standing(Kind::Water, "Pond", {cx - 12, cz - 9, cx + 12, cz + 9}, 1.0f, kWaterBlue);
    // Two humps, each a pair of ramps back to back (their steep faces meet at the top), so a
    // bike goes over at speed and lands on a slope, never against a wall.
    auto hump = [&](const std::string& name, float x, float z, float yaw) {
        const float len = 9, rad = yaw * 3.14159265f / 180;
        const float dx = std::sin(rad) * len * 0.5f, dz = std::cos(rad) * len * 0.5f;
        b.add(Kind::Ramp, name + "Up", {x - dx, 0, z - dz}, {5, 1.0f, len}, kConcrete, yaw);
        b.add(Kind::Ramp, name + "Down", {x + dx, 0, z + dz}, {5, 1.0f, len}, kConcrete, yaw + 180);
    };
    // Along the park's west and north edges, off the ways across it.
    hump("HumpWest", r.x0 + 4, cz - 20, 0);
    hump("HumpNorth", cx + 20, r.z1 - 4, 90);
    const V3 trees[] = {{cx - 15, 0, cz - 12}, {cx + 15, 0, cz - 12}, {cx - 15, 0, cz + 12}, {cx + 15, 0, cz + 12},
                        {r.x0 + 5, 0, cz}, {r.x0 + 5, 0, cz + 8}};
    int n = 0;
    for (V3 t : trees) b.add(Kind::Tree, "Tree" + std::to_string(n++), {t.x, 3.0f, t.z}, {1.2f, 6.0f, 1.2f}, {0.4f, 0.28f, 0.16f, 1});
}

// Roadworks narrow some streets to one side; slow-motion zones span whole streets.
void buildStreetFeatures(Builder& b) {
    const float w = City::kStreet;
    auto barrier = [&](const std::string& name, float x, float z, float sx, float sz) {
        b.add(Kind::Hazard, name, {x, 0.6f, z}, {sx, 1.2f, sz}, kHazard);
    };
    // Along x = line(3) between z lines 3 and 4: the east half is closed for 24 m.
    barrier("Roadworks_A", City::line(3) + w * 0.25f, City::line(3.5f), w * 0.5f, 24);
    // Along z = line(4) between x lines 1 and 2: the south half.
    barrier("Roadworks_B", City::line(1.5f), City::line(4) - w * 0.25f, 24, w * 0.5f);
    // Along z = line(1) between x lines 4 and 5: the north half.
    barrier("Roadworks_C", City::line(4.5f), City::line(1) + w * 0.25f, 24, w * 0.5f);
    // Along x = line(5) between z lines 2 and 3: a barrier in the middle, pass either side.
    barrier("Roadworks_D", City::line(5), City::line(2.5f), 4, 16);

    auto slide = [&](const std::string& name, float x, float z, bool alongZ) {
        const V3 size = alongZ ? V3{w, 5, 6} : V3{6, 5, w};
        b.add(Kind::Slide, name, {x, 2.5f, z}, size, kSlide);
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
        default: return "Untagged";
    }
}

bool isObstacle(Kind k) {
    return k == Kind::Building || k == Kind::Wall || k == Kind::Water || k == Kind::Hazard || k == Kind::Tree;
}

City City::build() {
    City city;
    Builder b(city);
    buildGround(b);
    buildBoundary(b);
    buildBlocks(b, city);
    buildPark(b);
    buildStreetFeatures(b);
    // On the river road near the south-east corner, facing north; the police wait behind.
    city.start = {{line(6), 0, line(0.5f)}, 0};
    city.police = {{{line(6) - 4, 0, line(0) - 2}, 0}, {{line(5.6f), 0, line(0) + 3}, 90}, {{line(5.3f), 0, line(0) - 3}, 90}};
    return city;
}

}  // namespace worldgen
