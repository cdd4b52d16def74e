/*
 * Joins build-time constants with the asset folder; when finding the folder throws, the error's
 * message takes its place and the version still prints.
 */
#include "app/version.h"

#include <exception>

#include "bc_version.h"
#include "engine/assets/asset_dir.h"

namespace bc {

std::string versionText() {
    std::string text = std::string("bikechase ") + BC_VERSION;
    if (*BC_GIT_REVISION) text += std::string(" (git ") + BC_GIT_REVISION + ")";
    try {
        text += "\nassets: " + defaultAssetDir();
    } catch (const std::exception& e) {
        text += std::string("\nassets: ") + e.what();
    }
    return text;
}

}  // namespace bc
