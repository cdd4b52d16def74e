/*
 * Checks an address, spawns the opener with it as a single argument and keeps the child's pid
 * until a wait collects it; each open and the destructor collect ended children without blocking.
 */
#include "engine/services/url_opener.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace bc {

UrlOpener::~UrlOpener() { reapFinished(); }

bool UrlOpener::open(std::string_view url) {
    reapFinished();
    if (!isWebUrl(url)) return false;
    // The argument list needs writable, null-terminated text, and a string_view promises neither.
    std::string arg(url);
    char* argv[] = {program_.data(), arg.data(), nullptr};
    // The game ignores SIGPIPE; the opener gets the usual disposition back.
    posix_spawnattr_t attr;
    if (::posix_spawnattr_init(&attr) != 0) return false;
    sigset_t restored;
    sigemptyset(&restored);
    sigaddset(&restored, SIGPIPE);
    ::posix_spawnattr_setsigdefault(&attr, &restored);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, program_.c_str(), nullptr, &attr, argv, environ);
    ::posix_spawnattr_destroy(&attr);
    if (spawned != 0) return false;
    running_.push_back(pid);
    return true;
}

void UrlOpener::reapFinished() {
    std::erase_if(running_, [](pid_t pid) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // Zero means the child still runs, so its pid stays; ECHILD means there is no such child
        // to wait for.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

void UrlOpener::waitAll() {
    for (pid_t pid : running_) {
        int status = 0;
        // A signal can interrupt the wait, which then starts again.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    running_.clear();
}

}  // namespace bc
