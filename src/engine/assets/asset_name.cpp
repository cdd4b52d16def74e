/*
 * Checks asset names and turns them into file paths. readAssetName and assetFile share the text
 * test in assetNameProblem; the first reports through the load context, the second throws.
 * assetFile then compares resolved paths as well, since a link can lead out of the folder under a
 * plain name.
 */
#include "engine/assets/asset_name.h"

#include <algorithm>
#include <filesystem>

#include "engine/assets/text_file.h"

namespace bc {

std::string assetNameProblem(std::string_view name) {
    if (auto nul = name.find('\0'); nul != std::string_view::npos)
        return "the name holds a NUL byte after '" + std::string(name.substr(0, nul)) + "'";
    for (const char* part : {"/", ".."})
        if (name.find(part) != std::string_view::npos)
            return "'" + std::string(name) + "' is not a name: it holds '" + part + "'";
    return {};
}

void readAssetName(std::string& out, const Json& v, LoadContext& ctx) {
    readField(out, v, ctx);
    if (std::string problem = assetNameProblem(out); !problem.empty()) ctx.fail(problem);
}

std::string assetFile(const std::string& assetDir, const std::string& folder, std::string_view name,
                      const std::string& extension) {
    if (std::string problem = assetNameProblem(name); !problem.empty()) throw FileError(problem);
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(assetDir) / folder;
    const fs::path file = dir / (std::string(name) + extension);
    std::error_code ec;
    // Both sides are resolved, because the assets folder may itself be reached through a link. The
    // file need not exist: the missing part is kept as written.
    const fs::path realDir = fs::weakly_canonical(dir, ec);
    const fs::path realFile = ec ? fs::path() : fs::weakly_canonical(file, ec);
    // Compares whole path parts, so /a/mesh does not count as holding /a/mesh2/x. The file is
    // inside when the folder's parts run out before a difference is found.
    const auto [end, _] = std::mismatch(realDir.begin(), realDir.end(), realFile.begin(), realFile.end());
    if (ec || end != realDir.end())
        throw FileError(file.string() + ": lies outside the folder " + dir.string());
    return file.string();
}

}  // namespace bc
