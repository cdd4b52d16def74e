/*
 * Replaces a file in one step by writing the new bytes under a temporary name and renaming that
 * over the old one. The order carries the guarantee: the data is flushed, then renamed, then the
 * folder is flushed. Failures end in fail, which throws; up to the rename the temporary file is
 * removed first.
 */
#include "engine/files/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace bc {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kTempMark = ".tmp-";

[[noreturn]] void fail(const fs::path& file, const char* what, int err) {
    throw std::runtime_error(file.string() + ": " + what + ": " + std::strerror(err));
}

}  // namespace

bool isLeftoverTempFile(const fs::path& file) {
    return file.filename().string().find(kTempMark) != std::string::npos;
}

void writeFileAtomically(const fs::path& file, std::string_view bytes) {
    // The temporary file shares the folder because rename cannot cross file systems.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::string temp = (folder / (file.filename().string() + std::string(kTempMark) + "XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) fail(file, "cannot make a temporary file beside it", errno);
    auto abandon = [&](const char* what) {
        // Kept first, since close and unlink may overwrite errno.
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        fail(file, what, err);
    };
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) abandon("writing failed");
        // write may take only a part: if it accepts 6 of 10 bytes, the next round sends the other
        // 4.
        done += static_cast<std::size_t>(n);
    }
    // mkstemp makes the file accessible to its owner alone.
    if (::fchmod(fd, 0644) != 0) abandon("cannot set its permissions");
    if (::fsync(fd) != 0) abandon("flushing to the disk failed");
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        fail(file, "closing failed", err);
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        fail(file, "cannot move the new file into place", err);
    }
    // The rename itself lasts only once the folder is on the disk.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // From here on a failure is reported although the new contents already stand under `file`.
    if (dir < 0) fail(file, "cannot open its folder to flush it", errno);
    const int synced = ::fsync(dir);
    const int err = errno;
    ::close(dir);
    if (synced != 0) fail(file, "flushing its folder failed", err);
}

}  // namespace bc
