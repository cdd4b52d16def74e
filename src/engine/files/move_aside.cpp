/*
 * Sets a damaged file aside under the first free numbered name, trying 1 to 9999 and treating the
 * main file and its companions as one set.
 */
#include "engine/files/move_aside.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace bc {
namespace fs = std::filesystem;

std::optional<fs::path> moveAside(const fs::path& file, std::string& error, std::initializer_list<const char*> companions) {
    for (int n = 1; n < 10000; ++n) {
        // For "a.db" with the companion "-wal", n = 1 gives "a.db.damaged-1" and
        // "a.db.damaged-1-wal".
        const fs::path target = file.string() + ".damaged-" + std::to_string(n);
        // symlink_status does not follow links, so a dangling link also counts as taken.
        bool taken = fs::exists(fs::symlink_status(target));
        for (const char* c : companions) taken = taken || fs::exists(fs::symlink_status(target.string() + c));
        if (taken) continue;
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
            // The name was taken after the test above; try the next number.
            if (errno == EEXIST) continue;
            error = std::strerror(errno);
            return std::nullopt;
        }
        for (const char* c : companions) {
            const std::string from = file.string() + c, to = target.string() + c;
            if (fs::exists(fs::symlink_status(from)) &&
                ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
                error = "\"" + from + "\": " + std::strerror(errno);
                return std::nullopt;
            }
        }
        return target;
    }
    error = "no free name is left";
    return std::nullopt;
}

}  // namespace bc
