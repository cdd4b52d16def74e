// The trace writer on its own: what a line holds, and how a failed write is kept for the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/trace.h"
#include "support/headless_engine.h"

namespace fs = std::filesystem;
using namespace bc;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(TraceWriter, WritesLogFlagsAndBadTextAndKeepsTheFirstFailure) {
    const fs::path file = fs::temp_directory_path() / ("bc-trace-" + std::to_string(::getpid()) + ".jsonl");
    struct Case {
        std::string name, path;
        std::vector<LogLine> log;      // written before the step
        std::string storedText;        // the "PP" setting, "" for none
        std::vector<std::string> mustHold;  // in the file
        std::string error;             // what finish() returns
    };
    const Case cases[] = {
        {"log lines keep their error flag", file.string(),
         {{"backwardTrue", false}, {"The ad failed to be shown.", true}}, "",
         {R"("log":[{"error":false,"text":"backwardTrue"},{"error":true,"text":"The ad failed to be shown."}])"}, ""},
        {"text that is not UTF-8 is replaced", file.string(), {{"bad \xFF byte", true}}, "\xC3\x28z",
         {"\"PP\":\"\xEF\xBF\xBD(z\"", "\"text\":\"bad \xEF\xBF\xBD byte\""}, ""},
        {"a full disk", "/dev/full", {{"x", false}}, "", {}, "/dev/full: writing the trace failed: No space left on device"},
    };
    for (const Case& c : cases) {
        test::HeadlessEngine e;
        if (!c.storedText.empty()) e.settings->setString("PP", c.storedText);
        std::string error;
        {
            TraceWriter trace(*e, c.path);
            for (const LogLine& l : c.log) {
                if (l.error) e->log().error(l.text);
                else e->log().log(l.text);
            }
            // A second step after a failure must not throw, nor hide the first failure.
            trace.writeStep();
            trace.writeStep();
            error = trace.finish();
        }
        EXPECT_EQ(error, c.error) << c.name;
        if (c.path != file.string()) continue;
        const std::string text = slurp(file);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << c.name;
        for (const std::string& s : c.mustHold) EXPECT_NE(text.find(s), std::string::npos) << c.name << ": " << s << " in\n" << text;
    }
    fs::remove(file);
}

}  // namespace
