#pragma once
// Navigation mesh files, shipped with the assets or cached: a header of our own, then the tile.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bc::nav {

enum class FileStatus { Ok, Missing, Bad };
// Reads a navigation mesh file, checked before use: its size, magic, versions, the hash it was
// built for, a checksum of its data and the tile's header and indices. `problem` says why a Bad
// one is.
FileStatus readNavMeshFile(const std::filesystem::path& file, std::uint64_t hash, std::vector<unsigned char>& data,
                           std::string& problem);
// Writes through a temporary file of a name nobody can guess (made with mkstemp, so never one
// that is there already) and a rename, so that a half-written file is never read. False, and
// nothing left behind, when the file was not written.
enum class WriteMode {
    Shipped,  // readable by everyone; replaces the file there; makes the folder if need be
    Private,  // the user's own (0600), in a folder there already; a file of that name is kept
};
bool writeNavMeshFile(const std::filesystem::path& file, std::uint64_t hash, const std::vector<unsigned char>& data,
                      WriteMode mode);
std::string cacheFileName(std::uint64_t hash);
// The mesh shipped with the assets: assets/navmesh/<scene name as a slug>-<hash>.bin.
std::string shippedFileName(const std::string& sceneName, std::uint64_t hash);

}  // namespace bc::nav
