#pragma once
// Templates, meshes and clips are looked up by name. A name is not a path: it may hold no '/',
// no ".." and no NUL, so that a file cannot reach outside the assets folder or be cut short.
#include <string>
#include <string_view>

#include "platform/reflect.h"

namespace bc {

// Why `name` cannot name an asset, or empty when it can.
std::string assetNameProblem(std::string_view name);

// ASSETS/FOLDER/NAME.EXTENSION for a good name, confirmed to lie inside ASSETS/FOLDER once
// links are followed; throws FileError saying why not.
std::string assetFile(const std::string& assetDir, const std::string& folder, std::string_view name,
                      const std::string& extension);

// Reads a text field that names a mesh or a clip; a path fails naming the field.
void readAssetName(std::string& out, const Json& v, LoadContext& ctx);

template <class T, class B>
    requires std::is_base_of_v<B, T>
void assetNameField(Fields<T>& f, const char* name, std::string B::*member) {
    f.list.push_back({name, [member](void* owner, const Json& v, LoadContext& ctx) {
                          readAssetName(static_cast<T*>(owner)->*member, v, ctx);
                      }});
}

}  // namespace bc
