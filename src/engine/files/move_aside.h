#pragma once
// Keeping a damaged file for the player instead of deleting or overwriting it.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

namespace bc {

// Renames FILE, and FILE+suffix for each of `companions` that exists, to FILE.damaged-N(+suffix)
// for the first N under which none of those names is taken; never replaces anything. The new
// name of FILE, or nothing with `error` saying why (the system's reason, with the companion's
// name when it was one of those that could not be moved).
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string& error,
                                               std::initializer_list<const char*> companions = {});

}  // namespace bc
