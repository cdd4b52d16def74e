/*
 * Picks the folder where a user's built meshes are kept, vets it, and reads and writes the files
 * in it. openCacheFolder has to accept the folder before anything is stored, since storeCached
 * makes no folders. The format and its checks belong to readNavMeshFile and writeNavMeshFile; a
 * file refused on reading is moved aside here, which frees its name for the mesh built in its
 * place.
 */
#include "engine/navigation/navmesh_cache.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/files/move_aside.h"

namespace bc::nav {
namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

}  // namespace

fs::path cacheDirectory() {
    if (const char* env = std::getenv("BC_CACHE_DIR"); env && *env) return env;
    // A relative XDG_CACHE_HOME is to be ignored.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "bikechase";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".cache" / "bikechase";
    return {};
}

bool openCacheFolder(const fs::path& dir, std::string& problem) {
    // Each missing folder on the way is made private: nobody else gets to plant anything there.
    fs::path at;
    // For /a/b this tries /, /a and /a/b in turn. Those already there answer EEXIST and pass, even
    // when they are not folders, which the next mkdir or the checks below then catch.
    for (const fs::path& part : dir) {
        at /= part;
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) {
            problem = "cannot make the cache folder " + quoted(at) + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st {};
    // lstat looks at a link itself, where stat would follow it to the folder and hide it from the
    // link test below.
    if (::lstat(dir.c_str(), &st) != 0) {
        problem = "cannot use the cache folder " + quoted(dir) + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) problem = "the cache folder " + quoted(dir) + " is a symbolic link";
    else if (!S_ISDIR(st.st_mode)) problem = "the cache folder " + quoted(dir) + " is not a folder";
    else if (st.st_uid != ::geteuid())
        problem = "the cache folder " + quoted(dir) + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    else if (st.st_mode & (S_IWGRP | S_IWOTH)) problem = "the cache folder " + quoted(dir) + " can be written by other users";
    else return true;
    return false;
}

// When the move fails the bad file stays under its name, and storeCached will not replace it, so
// later loads meet it again.
void setAsideCached(const fs::path& dir, std::uint64_t hash, const std::string& why) {
    const fs::path file = dir / cacheFileName(hash);
    std::string error;
    if (const auto moved = moveAside(file, error))
        std::fprintf(stderr, "navigation mesh cache file %s is unusable (%s); moved it to %s and building the mesh anew\n",
                     quoted(file).c_str(), why.c_str(), quoted(*moved).c_str());
    else
        std::fprintf(stderr, "navigation mesh cache file %s is unusable (%s) and cannot be moved aside: %s\n",
                     quoted(file).c_str(), why.c_str(), error.c_str());
}

bool loadCached(const fs::path& dir, std::uint64_t hash, std::vector<unsigned char>& data) {
    data.clear();
    const fs::path file = dir / cacheFileName(hash);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(file, ec);
    // Nothing there, or a status that cannot be read, is a plain miss without a message.
    if (!fs::exists(st)) return false;
    std::string problem;
    if (!fs::is_regular_file(st)) {
        setAsideCached(dir, hash, fs::is_symlink(st) ? "a symbolic link, not followed" : "not a plain file");
        return false;
    }
    if (readNavMeshFile(file, hash, data, problem) == FileStatus::Ok) return true;
    // The problem starts with the file's name, which the message already gives.
    const std::string prefix = file.string() + ": ";
    // rfind from position 0 tests only the start: "FILE: damaged (checksum mismatch)" is cut to
    // "damaged (checksum mismatch)".
    setAsideCached(dir, hash, problem.rfind(prefix, 0) == 0 ? problem.substr(prefix.size()) : problem);
    return false;
}

bool storeCached(const fs::path& dir, std::uint64_t hash, const std::vector<unsigned char>& data) {
    return writeNavMeshFile(dir / cacheFileName(hash), hash, data, WriteMode::Private);
}

}  // namespace bc::nav
