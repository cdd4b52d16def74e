#pragma once
// Writing a whole file so that a crash at any moment leaves either the old file or the new one.
#include <filesystem>
#include <string_view>

namespace bc {

// Writes `bytes` to a temporary file beside `file`, flushes it to the disk, renames it over
// `file` and flushes the folder. Throws std::runtime_error naming the file and the system's
// reason; the temporary file is removed then.
void writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// The temporary files writeFileAtomically leaves when it is killed in the middle.
bool isLeftoverTempFile(const std::filesystem::path& file);

}  // namespace bc
