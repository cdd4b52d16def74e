/*
 * Reads a whole file as bytes, refusing anything that is not a regular file or is over the size
 * bound. Type and size are looked at before opening, since opening a pipe can block; the read loop
 * then holds the bound against the bytes that really arrive.
 */
#include "engine/assets/text_file.h"

#include <filesystem>
#include <fstream>

namespace bc {
namespace {

const char* kindOf(std::filesystem::file_type t) {
    using std::filesystem::file_type;
    switch (t) {
        case file_type::directory: return "a folder";
        case file_type::character: return "a character device";
        case file_type::block: return "a block device";
        case file_type::fifo: return "a pipe";
        case file_type::socket: return "a socket";
        default: return "not a file";
    }
}

// Shifting by 20 turns bytes into MiB: 16777216 gives 16.
std::string limitText() { return "at most " + std::to_string(kMaxTextFileBytes >> 20) + " MiB"; }

}  // namespace

std::string readTextFile(const std::string& path) {
    std::error_code ec;
    // Follows links, so a link to a regular file is accepted.
    const auto status = std::filesystem::status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found)
        throw FileError(path + ": cannot open the file");
    if (status.type() != std::filesystem::file_type::regular)
        throw FileError(path + ": expected a regular file, found " + kindOf(status.type()));
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxTextFileBytes) throw FileError(path + ": file too large, expected " + limitText());
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError(path + ": cannot open the file");
    // Reads stop one byte past the bound rather than trust the size: the file may grow meanwhile.
    std::string text;
    char chunk[1 << 16];
    // The size is tested between chunks, so text may pass the bound by up to one chunk of 64 KiB
    // before the check below refuses it.
    while (in && text.size() <= kMaxTextFileBytes) {
        in.read(chunk, sizeof chunk);
        // The last read normally comes up short and sets the fail bit, so gcount tells how much
        // arrived, and only bad() is treated as an error afterwards.
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) throw FileError(path + ": cannot read the file");
    if (text.size() > kMaxTextFileBytes) throw FileError(path + ": file too large, expected " + limitText());
    return text;
}

}  // namespace bc
