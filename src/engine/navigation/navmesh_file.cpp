/*
 * Stores a built tile in a file and reads it back, with a 40-byte header in front that ties it to
 * the input it was built from. Writing fills a temporary file and then renames it, so a reader
 * finds a whole file or none. Reading goes from the cheap tests to the dear ones, and `data` is
 * left filled only when they have all passed.
 */
#include "engine/navigation/navmesh_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/navigation/navmesh_format.h"
#include "engine/navigation/navmesh_tile.h"

namespace bc::nav {
namespace {

// A navigation mesh file: kMagic (which carries the builder's version), the file layout's
// version, the hash of the input it was built from, the payload's size and checksum, then
// Detour's tile data.
constexpr std::uint32_t kFileVersion = 1;
// Written and read as raw memory, so the field order is the file's layout and the numbers are in
// the machine's byte order.
struct FileHeader {
    char magic[sizeof kMagic];
    std::uint32_t version;
    std::uint32_t reserved;
    std::uint64_t hash;
    std::uint64_t size;
    std::uint64_t checksum;
};
static_assert(sizeof(FileHeader) == 40);
constexpr std::uint64_t kMaxPayload = 1ull << 30;

std::uint64_t checksum(const std::vector<unsigned char>& data) { return fnv(kFnvBasis, data.data(), data.size()); }

std::string hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

bool writeAll(int fd, const void* data, std::size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        // write may take less than it is given: of 100 bytes it may accept 60, and the loop goes
        // on with the other 40. A return of 0 counts as failure, or the loop could run for ever.
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

std::string cacheFileName(std::uint64_t hash) { return "navmesh-" + hex(hash) + ".bin"; }

std::string shippedFileName(const std::string& sceneName, std::uint64_t hash) {
    // "Old Town" with hash 255 becomes old-town-00000000000000ff.bin; scene names that differ only
    // in case share a slug, and only the hash tells them apart.
    std::string slug;
    for (char ch : sceneName) slug += ch == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return slug + "-" + hex(hash) + ".bin";
}

FileStatus readNavMeshFile(const std::filesystem::path& file, std::uint64_t hash, std::vector<unsigned char>& data,
                           std::string& problem) {
    data.clear();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return FileStatus::Missing;
    const std::uintmax_t fileSize = std::filesystem::file_size(file, ec);
    auto bad = [&](const std::string& why) {
        problem = file.string() + ": " + why;
        data.clear();
        return FileStatus::Bad;
    };
    if (ec) return bad("cannot read its size");
    if (fileSize < sizeof(FileHeader)) return bad("too short for a navigation mesh (" + std::to_string(fileSize) + " bytes)");
    std::ifstream in(file, std::ios::binary);
    FileHeader h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return bad("cannot read its header");
    if (std::memcmp(h.magic, kMagic, sizeof kMagic - 1) != 0) return bad("not a navigation mesh file");
    if (h.magic[sizeof kMagic - 1] != kMagic[sizeof kMagic - 1] || h.version != kFileVersion)
        return bad("made by another version of the builder");
    if (h.hash != hash) return bad("built from other geometry or settings");
    // Checked before the resize, so a damaged size cannot ask for a huge buffer. The file must be
    // exactly header and payload: 1040 bytes call for a size of 1000.
    if (h.size == 0 || h.size > kMaxPayload || h.size != fileSize - sizeof h)
        return bad("its size does not match its header");
    data.resize(h.size);
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(h.size)))
        return bad("cannot read its data");
    if (checksum(data) != h.checksum) return bad("damaged (checksum mismatch)");
    std::string why;
    if (!checkTile(data, why)) return bad(why);
    problem.clear();
    return FileStatus::Ok;
}

bool writeNavMeshFile(const std::filesystem::path& file, std::uint64_t hash, const std::vector<unsigned char>& data,
                      WriteMode mode) {
    const bool shipped = mode == WriteMode::Shipped;
    std::error_code ec;  // a private file goes only into a folder made and checked for it
    if (shipped && file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return false;
    // The temporary file lies beside the target, as a rename works only within one file system.
    // mkostemp writes the name it chose over the X's in `temp`.
    std::string temp = file.string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    FileHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kFileVersion;
    h.hash = hash;
    h.size = data.size();
    h.checksum = checksum(data);
    bool ok = (!shipped || ::fchmod(fd, 0644) == 0) && writeAll(fd, &h, sizeof h) && writeAll(fd, data.data(), data.size());
    // close stands first in the test so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        // A shipped file replaces an older one. A private one does not: when two runs store the
        // same hash, the first file stays and the second rename fails, giving false.
        const unsigned flags = shipped ? 0 : RENAME_NOREPLACE;
        ok = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), flags) == 0;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace bc::nav
