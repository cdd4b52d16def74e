#pragma once
// Where the game's scenes, templates, meshes and config are. A copied or installed binary must
// not depend on the folder it was built in.
#include <string>

namespace bc {

inline constexpr const char* kAssetDirVariable = "BIKECHASE_ASSETS";

// The first of: `given` (the command line's --assets), $BIKECHASE_ASSETS,
// BINARY_FOLDER/../share/bikechase (an installed game), the source tree the binary was built
// from. A folder named by the player must hold the assets; the others are passed over when they
// do not. Throws FileError naming every place it looked.
std::string findAssetDir(const std::string& given = "");

// The folder engines take unless told otherwise: the one chosen with useAssetDir at start-up,
// else findAssetDir() as it finds it.
std::string defaultAssetDir();
void useAssetDir(std::string dir);

}  // namespace bc
