// bc_worldgen: writes the game's scenes and templates from code.
//   bc_worldgen ASSET_DIR           write the files
//   bc_worldgen --check ASSET_DIR   fail when a committed file differs from what would be written
//   bc_worldgen --report            print the route length of every level
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/worldgen/city.h"
#include "tools/worldgen/route_report.h"
#include "tools/worldgen/scenes.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace worldgen;
    if (argc == 2 && std::strcmp(argv[1], "--report") == 0) {
        std::fputs(formatReport(routeReport(City::build())).c_str(), stdout);
        return 0;
    }
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (!check && argc != 2) {
        std::fprintf(stderr, "usage: bc_worldgen [--check] ASSET_DIR | --report\n");
        return 2;
    }
    const std::string dir = argv[argc - 1];
    int stale = 0;
    for (auto& [file, doc] : generatedFiles()) {
        const std::string path = dir + "/" + file;
        const std::string text = pretty(doc);
        if (check) {
            if (readFile(path) != text) {
                std::fprintf(stderr, "%s: differs from what bc_worldgen writes; run bc_worldgen %s\n", path.c_str(), dir.c_str());
                ++stale;
            }
            continue;
        }
        std::ofstream out(path, std::ios::binary);
        out << text;
        if (!out) {
            std::fprintf(stderr, "%s: cannot write the file\n", path.c_str());
            return 1;
        }
    }
    return stale ? 1 : 0;
}
