// Scene files the fuzzer found to crash the loader; each must now end in a clear SceneError.
#include <gtest/gtest.h>

#include "platform/reflect.h"
#include "support/headless_engine.h"

using namespace bc;

namespace {

struct Case {
    const char* what;
    std::string json;
    std::vector<const char*> mustSay;
};

}  // namespace

TEST(FuzzRegressionsScene, BadFilesGiveASceneErrorNamingTheFile) {
    const Case cases[] = {
        // nlohmann throws out_of_range, not parse_error, for a number past a double.
        {"number beyond a double", R"({"name":"s","objects":[{"name":"o","position":[2e308,0,0]}]})",
         {"fuzz.json", "not valid JSON", "2e308"}},
        {"number beyond a double in a field", R"({"name":"s","objects":[{"name":"o","components":[{"type":"Light","intensity":-1e999}]}]})",
         {"fuzz.json", "not valid JSON"}},
        // A double that is no float would put an infinite position into the physics.
        {"position beyond a float", R"({"name":"s","objects":[{"name":"o","position":[0,1e300,0]}]})",
         {"fuzz.json", "object 'o'", "field 'position'", "out of range"}},
        {"scale beyond a float", R"({"name":"s","objects":[{"name":"o","scale":[1,1,-4e38]}]})",
         {"object 'o'", "field 'scale'", "out of range"}},
    };
    for (const Case& c : cases) {
        test::HeadlessEngine h;
        try {
            h.loadSceneText(c.json, "fuzz.json");
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const SceneError& e) {
            for (const char* s : c.mustSay) EXPECT_NE(std::string(e.what()).find(s), std::string::npos) << c.what << ": " << e.what();
        }
        EXPECT_TRUE(h->objects().empty()) << c.what;
    }
}
