#pragma once
// The checkpoints of the sixteen levels, as indices into MovePlayer's targets, in the order
// they are to be reached. Levels share checkpoint objects.
#include <algorithm>
#include <array>
#include <cstddef>

namespace bc {

struct LevelRow {
    int count;
    std::array<int, 10> checkpoints;
};

inline constexpr int kLevelCount = 16;

inline constexpr std::array<LevelRow, kLevelCount> kLevelTable{{
    {1, {1}},
    {1, {2}},
    {1, {3}},
    {2, {0, 4}},
    {2, {1, 5}},
    {2, {2, 6}},
    {2, {3, 7}},
    {2, {2, 8}},
    {2, {7, 9}},
    {3, {0, 6, 4}},
    {3, {1, 9, 2}},
    {3, {5, 3, 1}},
    {3, {7, 6, 2}},
    {3, {8, 4, 6}},
    {3, {1, 5, 0}},
    {10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
}};

// The checkpoints the rows name, 0 to 9: a mission has at least this many targets.
inline constexpr std::size_t kCheckpointCount = [] {
    int most = 0;
    for (const LevelRow& row : kLevelTable)
        for (int k = 0; k < row.count; ++k) most = std::max(most, row.checkpoints[static_cast<std::size_t>(k)]);
    return static_cast<std::size_t>(most + 1);
}();

// The row of a level from 1 to 16, or null for any other number.
inline const LevelRow* levelRow(int level) {
    return level >= 1 && level <= kLevelCount ? &kLevelTable[static_cast<std::size_t>(level - 1)] : nullptr;
}

}  // namespace bc
