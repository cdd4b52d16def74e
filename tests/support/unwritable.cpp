/*
 * Turns paths unwritable through Linux inode flags and mounts. Each factory returns a guard
 * holding its target and the outcome in `why`, and the guard's destructor undoes the change only
 * when `why` is empty. The two mount factories go through ownMountNamespace first and mount
 * nothing if that step failed.
 */
#include "support/unwritable.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace bc::test {
namespace fs = std::filesystem;

namespace {

// Reads errno, so call it before anything else can overwrite the failing call's code.
std::string failed(const std::string& what) { return what + ": " + std::strerror(errno); }

// Sets or clears the immutable flag; empty, or why it could not.
std::string setImmutable(const fs::path& p, bool on) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed("cannot open " + p.string());
    int flags = 0;
    std::string why;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        why = failed("no file flags on " + p.string());
    } else {
        // The other flags just read are kept, since FS_IOC_SETFLAGS replaces the whole set.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) why = failed("cannot set the immutable flag on " + p.string());
    }
    ::close(fd);
    return why;
}

// Mounts made here stay out of every other process's view.
std::string ownMountNamespace() {
    // The static runs this once per process; later calls get the first outcome back, a failure
    // included.
    static const std::string why = [] {
        if (::unshare(CLONE_NEWNS) != 0) return failed("cannot make a mount namespace of this process's own");
        // Without this, shared propagation inherited from the parent namespace could carry later
        // mounts back to it.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failed("cannot make the mounts private");
        return std::string();
    }();
    return why;
}

struct ImmutableFlag : Unwritable {
    fs::path path;
    ~ImmutableFlag() override {
        if (why.empty()) setImmutable(path, false);
    }
};

struct MountOver : Unwritable {
    fs::path folder;
    ~MountOver() override {
        if (why.empty()) ::umount2(folder.c_str(), MNT_DETACH);
    }
};

}  // namespace

std::unique_ptr<Unwritable> immutable(const fs::path& path) {
    auto u = std::make_unique<ImmutableFlag>();
    u->path = path;
    u->why = setImmutable(path, true);
    return u;
}

std::unique_ptr<Unwritable> readOnlyMount(const fs::path& folder) {
    auto u = std::make_unique<MountOver>();
    u->folder = folder;
    u->why = ownMountNamespace();
    if (u->why.empty() && ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        u->why = failed("cannot bind-mount " + folder.string());
    // Linux ignores MS_RDONLY while creating a bind mount, so a second, remounting call sets it.
    // If that fails, the bind mount comes off here, because the destructor skips a guard with a
    // non-empty `why`.
    if (u->why.empty() && ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        u->why = failed("cannot make " + folder.string() + " read-only");
        ::umount2(folder.c_str(), MNT_DETACH);
    }
    return u;
}

std::unique_ptr<Unwritable> tmpfsMount(const fs::path& folder, long bytes) {
    auto u = std::make_unique<MountOver>();
    u->folder = folder;
    u->why = ownMountNamespace();
    const std::string options = "size=" + std::to_string(bytes);
    if (u->why.empty() && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        u->why = failed("cannot mount a tmpfs on " + folder.string());
    return u;
}

void fillUp(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::vector<char> block(4096, 'x');
    // A short write counts as progress; the loop ends on zero or an error.
    while (::write(fd, block.data(), block.size()) > 0) {}
    while (::write(fd, block.data(), 1) > 0) {}  // the last bytes that still fit
    ::close(fd);
}

}  // namespace bc::test
