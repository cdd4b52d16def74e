#pragma once
// Reads the outside files the game takes as text: scene files, templates, input scripts and the
// ads config. Each must be a regular file of bounded size, so that a device, a pipe or a huge
// file given by mistake ends in a clear message instead of reading until memory runs out.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace bc {

inline constexpr std::size_t kMaxTextFileBytes = 16u << 20;

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file; throws FileError starting with `path` when it is missing, not a regular file
// or larger than kMaxTextFileBytes.
std::string readTextFile(const std::string& path);

}  // namespace bc
