#pragma once
// The one check of an address before any opener, desktop or headless, takes it.
#include <string_view>

namespace bc {

// True for an http or https address (scheme in any case) with a host and no control characters.
bool isWebUrl(std::string_view url);

}  // namespace bc
