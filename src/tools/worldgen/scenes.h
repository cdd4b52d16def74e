#pragma once
// The two scenes and the stored templates, as JSON documents.
#include <string>
#include <utility>
#include <vector>

#include "tools/worldgen/city.h"
#include "tools/worldgen/scene_json.h"

namespace worldgen {

J gamePlayScene(const City& city);
J mainMenuScene();

// Every generated file: its path under the asset folder and its document.
std::vector<std::pair<std::string, J>> generatedFiles();

}  // namespace worldgen
