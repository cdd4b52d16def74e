#pragma once
// Ways to make a folder or file that even root cannot write: an immutable flag, a read-only bind
// mount, a full tmpfs. Each undoes itself when destroyed; `why` is empty when it took effect,
// else says why this machine cannot do it (for a test to skip with).
#include <filesystem>
#include <memory>
#include <string>

namespace bc::test {

struct Unwritable {
    std::string why;
    virtual ~Unwritable() = default;
};

// The file system's immutable flag on a file or folder: it cannot be changed or renamed, and a
// folder takes no new entries.
std::unique_ptr<Unwritable> immutable(const std::filesystem::path& path);
// FOLDER mounted over itself read-only, in a mount namespace of this process's own.
std::unique_ptr<Unwritable> readOnlyMount(const std::filesystem::path& folder);
// An empty tmpfs of `bytes` bytes mounted on FOLDER, in a mount namespace of this process's own.
std::unique_ptr<Unwritable> tmpfsMount(const std::filesystem::path& folder, long bytes);

// Writes FILE until the file system refuses: a full disk.
void fillUp(const std::filesystem::path& file);

}  // namespace bc::test
