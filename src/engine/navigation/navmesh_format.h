#pragma once
// What the builder and the mesh files share: the builder's version mark and the hash they use.
#include <cstddef>
#include <cstdint>

namespace bc::nav {

// Raise the last character whenever the build changes: it is part of every cache key.
inline constexpr char kMagic[8] = {'B', 'C', 'N', 'A', 'V', 'M', 'S', '3'};
inline constexpr std::uint64_t kFnvBasis = 14695981039346656037ull;

inline std::uint64_t fnv(std::uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace bc::nav
