#pragma once
// Route lengths of the sixteen levels over the city's free ground, found on a 2 m grid: a
// designer's check that every level is a fair ride and that no route runs through a
// checkpoint of the same level other than the one it heads for.
#include <string>
#include <vector>

#include "tools/worldgen/city.h"

namespace worldgen {

struct LegReport {
    int checkpoint;
    float metres;
    std::vector<int> crossed;  // other checkpoints of the level the leg runs through
    int slowZones;             // slow-motion zones on the way
};

struct LevelReport {
    int level;
    std::vector<LegReport> legs;
    float metres() const;
};

// The checkpoints of each level, in the order they are reached.
const std::vector<std::vector<int>>& levelTable();

std::vector<LevelReport> routeReport(const City& city);
std::string formatReport(const std::vector<LevelReport>& levels);

}  // namespace worldgen
