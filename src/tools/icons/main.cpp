// Draws the game's icon at the sizes desktops ask for, as PNGs with an alpha channel. The shapes
// are the ones packaging/bikechase.svg draws, on the same 512-unit square.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

namespace {

struct Rgba {
    float r, g, b, a;
};

constexpr Rgba kSky{0.118f, 0.192f, 0.341f, 1};    // #1e3157
constexpr Rgba kRoad{0.227f, 0.263f, 0.322f, 1};   // #3a4352
constexpr Rgba kBike{0.910f, 0.271f, 0.173f, 1};   // #e8452c
constexpr Rgba kTyre{0.949f, 0.949f, 0.949f, 1};   // #f2f2f2
constexpr Rgba kArrow{1.000f, 0.824f, 0.247f, 1};  // #ffd23f

// Projects the point onto the line from a to b and clamps the position t to the segment, so past
// an end the distance is to that end. For (300, 330) against (150, 330)-(270, 330), t is 1.25,
// clamped to 1, giving 30. The two ends must differ, or the division is by zero.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float vx = bx - ax, vy = by - ay;
    const float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

bool insideRoundedSquare(float x, float y, float size, float radius) {
    // The nearest point of the square shrunk by the radius: beside a straight edge the distance
    // runs along one axis, and only in a corner does it round. At (0, 0) with radius 96 it is
    // about 136, so outside.
    const float cx = std::clamp(x, radius, size - radius), cy = std::clamp(y, radius, size - radius);
    return x >= 0 && y >= 0 && x <= size && y <= size && std::hypot(x - cx, y - cy) <= radius;
}

bool insideTriangle(float x, float y, const std::array<float, 6>& t) {
    // The sign tells which side of an edge the point is on; accepting all signs alike, either way,
    // lets corners come in either winding.
    auto side = [&](int i, int j) { return (t[j] - t[i]) * (y - t[i + 1]) - (t[j + 1] - t[i + 1]) * (x - t[i]); };
    const float a = side(0, 2), b = side(2, 4), c = side(4, 0);
    return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
}

// The colour at a point of the 512-unit square; painted back to front.
Rgba sample(float x, float y) {
    Rgba c{0, 0, 0, 0};
    if (!insideRoundedSquare(x, y, 512, 96)) return c;
    c = y > 392 ? kRoad : kSky;
    // Distance to the nearest bar; the limit of 13 below makes strokes 26 units wide with round
    // ends.
    const float frame = std::min({segmentDistance(x, y, 150, 330, 236, 236), segmentDistance(x, y, 236, 236, 362, 330),
                                  segmentDistance(x, y, 236, 236, 318, 214), segmentDistance(x, y, 150, 330, 270, 330)});
    if (frame <= 13 || insideTriangle(x, y, {180, 300, 214, 240, 334, 220}) || insideTriangle(x, y, {180, 300, 334, 220, 360, 296}))
        c = kBike;
    // Painted after the frame, so the tyres cover it; inside radius 50 the frame still shows.
    for (float wx : {150.0f, 362.0f}) {
        const float r = std::hypot(x - wx, y - 330);
        if (r >= 50 && r <= 76) c = kTyre;
    }
    if (insideTriangle(x, y, {256, 60, 336, 168, 176, 168})) c = kArrow;
    return c;
}

bool writeIcon(const std::string& file, int size) {
    constexpr int kSub = 4;  // samples per pixel each way
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 4);
    const float unit = 512.0f / static_cast<float>(size);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const Rgba s = sample((static_cast<float>(px) + (sx + 0.5f) / kSub) * unit,
                                          (static_cast<float>(py) + (sy + 0.5f) / kSub) * unit);
                    // Weighted by alpha, so that clear samples, which are black, don't darken the
                    // rim.
                    r += s.r * s.a, g += s.g * s.a, b += s.b * s.a, a += s.a;
                }
            unsigned char* p = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
            const float n = kSub * kSub;
            auto byte = [](float v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            // Dividing by the summed alpha restores the plain colour: with 4 of 16 samples on the
            // sky, the pixel keeps full sky blue at alpha 64. A wholly clear pixel skips the
            // division by zero.
            p[0] = byte(a > 0 ? r / a : 0), p[1] = byte(a > 0 ? g / a : 0), p[2] = byte(a > 0 ? b / a : 0), p[3] = byte(a / n);
        }
    return stbi_write_png(file.c_str(), size, size, 4, pixels.data(), size * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bc_icons OUTPUT_FOLDER (writes bikechase-SIZE.png)\n");
        return 2;
    }
    // Stops at the first failure; icons already written stay.
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string file = std::string(argv[1]) + "/bikechase-" + std::to_string(size) + ".png";
        if (!writeIcon(file, size)) {
            std::fprintf(stderr, "bc_icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
