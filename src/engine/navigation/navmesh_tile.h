#pragma once
// Checking a Detour tile read from a file before Detour sees it: Detour trusts every count and
// index in its tile data and reads past its arrays on a wrong one.
#include <string>
#include <vector>

namespace bc::nav {

// True when the tile's counts describe its size and every index in it lies within its arrays;
// else false with `problem` naming the first field that does not.
bool checkTile(const std::vector<unsigned char>& tile, std::string& problem);

}  // namespace bc::nav
