#pragma once
#include <string>

namespace bc {

// "bikechase 1.0.0 (git REVISION)" and, on a second line, the asset folder the game would use.
std::string versionText();

}  // namespace bc
