/*
 * Judges an address by its characters, its scheme and a non-empty host; the host's spelling and
 * the port go unchecked.
 */
#include "engine/services/web_url.h"

namespace bc {
namespace {

// The prefix must be in lower case, since only the characters of `s` are folded.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool isWebUrl(std::string_view url) {
    // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and taken for control
    // characters.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    std::string_view rest;
    if (startsWithNoCase(url, "https://")) rest = url.substr(8);
    else if (startsWithNoCase(url, "http://")) rest = url.substr(7);
    else return false;
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Drops user info up to the last @: "user@:80" leaves ":80", whose host is empty, so it is
    // refused.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {  // an IPv6 literal keeps its colons
        const auto close = host.find(']');
        if (close == std::string_view::npos) return false;
        host = host.substr(1, close - 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return !host.empty();
}

}  // namespace bc
