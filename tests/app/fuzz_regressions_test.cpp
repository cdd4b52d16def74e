// Input scripts the fuzzer found to crash the reader; each must now end in a clear error.
#include <gtest/gtest.h>

#include "app/input_script.h"

using namespace bc;

TEST(FuzzRegressionsInputScript, BadScriptsGiveAnErrorNamingTheFile) {
    struct Case { const char* what; std::string text; const char* mustSay; };
    const Case cases[] = {
        // From the fuzzer: nlohmann throws out_of_range, not parse_error, for 2e308.
        {"number beyond a double", "{\"events\": [2e308{\"\"op8{\"\"op\": \"OnLevel_e  \xf8\xff\x83\xdd" "ev", "not valid JSON"},
        {"time beyond a double", R"({"events": [{"t": 1e400, "axis": "Vertical", "value": 1}]})", "not valid JSON"},
    };
    for (const Case& c : cases) {
        try {
            InputScript::parse(c.text, "fuzz-input.json");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("fuzz-input.json"), std::string::npos) << c.what << ": " << m;
            EXPECT_NE(m.find(c.mustSay), std::string::npos) << c.what << ": " << m;
        }
    }
}
