#pragma once
// The user's cache of built navigation meshes: one file per input hash in a private folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/navigation/navmesh_file.h"

namespace bc::nav {

// BC_CACHE_DIR when set, else $XDG_CACHE_HOME/bikechase (when that is an absolute path), else
// $HOME/.cache/bikechase; empty when none of them is set.
std::filesystem::path cacheDirectory();
// Makes `dir` (and any missing parents) with mode 0700 when it is not there, and checks that it
// is a folder, not a link, owned by this user and writable by nobody else. False, with
// `problem` saying so, when it is not: the mesh is then built without the cache.
bool openCacheFolder(const std::filesystem::path& dir, std::string& problem);
// Reads the cache's file for `hash`. A bad one (a link, a damaged or foreign file) is moved
// aside to NAME.damaged-N with one message on standard error, and false returned.
bool loadCached(const std::filesystem::path& dir, std::uint64_t hash, std::vector<unsigned char>& data);
// Moves the cache's file for `hash` aside, as loadCached does a damaged one, saying `why`.
void setAsideCached(const std::filesystem::path& dir, std::uint64_t hash, const std::string& why);
// Writes the cache's file for `hash`, privately; keeps a file already there. False (and nothing
// left behind) when the folder cannot be written.
bool storeCached(const std::filesystem::path& dir, std::uint64_t hash, const std::vector<unsigned char>& data);

}  // namespace bc::nav
