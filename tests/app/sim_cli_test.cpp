#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

const std::string kBinary = std::string(BC_BINARY_DIR) + "/bikechase";
const std::string kFixtures = std::string(BC_SOURCE_DIR) + "/tests/app/fixtures";

struct RunResult {
    int code;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct SimCli : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bc-sim-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    RunResult run(const std::string& args) {
        const std::string cmd = "'" + kBinary + "' " + args + " >'" + (dir / "out").string() + "' 2>'" +
                                (dir / "err").string() + "'";
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "out"), slurp(dir / "err")};
    }
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
};

}  // namespace

TEST_F(SimCli, TwoRunsGiveTheSameTraceByteForByte) {
    const std::string input = write("in.json", R"({"events": [
        {"t": 0.5, "call": {"object": "Pinger", "op": "press"}},
        {"t": 1.0, "axis": "Vertical", "value": 1}, {"t": 1.5, "key": 304, "held": true}]})");
    for (const char* name : {"a.jsonl", "b.jsonl"}) {
        const RunResult r = run("sim --memory-settings --scene '" + kFixtures + "/timers.json' --seconds 3 --input '" + input +
                          "' --trace '" + (dir / name).string() + "'");
        ASSERT_EQ(r.code, 0) << r.err;
    }
    const std::string a = slurp(dir / "a.jsonl");
    EXPECT_EQ(a, slurp(dir / "b.jsonl"));
    // One line per physics step: 3 s at 50 steps a second.
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 150);
    EXPECT_NE(a.find("\"scene\":\"Timers\""), std::string::npos);
}

TEST_F(SimCli, EndsWithASummaryLine) {
    const RunResult r = run("sim --memory-settings --scene '" + kFixtures + "/timers.json' --seconds 1");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"outcome\":\"none\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"seconds\":1.0"), std::string::npos) << r.out;
}

TEST_F(SimCli, BadArgumentsAndScriptsExitWithTwoAndSayWhy) {
    const std::string scene = "--memory-settings --scene '" + kFixtures + "/timers.json' ";
    struct Case { std::string args; std::string mustSay; };
    const Case cases[] = {
        {"sim", "--scene FILE or --level N"},
        {"sim --scene /no/such/file.json", "file.json"},
        {"sim " + scene + "--seconds -1", "seconds"},
        {"sim " + scene + "--until crash", "until"},
        {"sim " + scene + "--frame-dt 5", "frame-dt"},
        {"sim " + scene + "--input '" + write("bad1.json", "{\"events\": [{\"t\": 1, \"axis\": \"Vertical\"}]}") + "'", "event 0: field 'value'"},
        {"sim " + scene + "--input '" + write("bad2.json", "{\"events\": [{\"t\": -1, \"key\": 3, \"held\": true}]}") + "'", "field 't'"},
        {"sim " + scene + "--input '" + write("bad3.json", "{\"evnts\": []}") + "'", "bad3.json"},
        {"sim " + scene + "--input '" + write("bad4.json", "{\"events\": [{\"t\": 0, \"call\": {\"object\": \"Ghost\", \"op\": \"press\"}}]}") + "'", "no object named 'Ghost'"},
        {"sim " + scene + "--input '" + write("bad5.json", "{\"events\": [{\"t\": 0, \"call\": {\"object\": \"Pinger\", \"op\": \"fly\"}}]}") + "'", "no operation 'fly'"},
        {"sim --memory-settings --scene '" + write("bad-scene.json", "{\"name\": \"x\", \"objects\": [{\"name\": \"o\", \"components\": [{\"type\": \"Nope\"}]}]}") + "'", "unknown component 'Nope'"},
    };
    for (const Case& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.mustSay), std::string::npos) << c.args << "\n" << r.err;
    }
}
