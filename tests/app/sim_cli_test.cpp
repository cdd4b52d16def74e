/*
 * Runs the built binary as a child process through the shell and judges it from outside, by its
 * exit code, standard output, standard error, trace files and settings database. The fixture gives
 * a test its own temporary directory, where run() keeps the captured streams and write() puts
 * input files. The exit code tells the outcomes apart: 0 for a good run, 2 for arguments or
 * scripts that cannot be used, 1 for output that could not be written.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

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
        // Process id and test name together keep tests apart when several processes run at once;
        // remove_all clears what an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("bc-sim-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // `out` is where standard output goes: the file "out" unless a test gives another target.
    RunResult run(const std::string& args, const std::string& out = "") {
        // args goes in as it stands, so that it can hold several words; callers put their own
        // quotes round the paths in it.
        const std::string cmd = "'" + kBinary + "' " + args + " >'" + (out.empty() ? (dir / "out").string() : out) +
                                "' 2>'" + (dir / "err").string() + "'";
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, not an exit code. Death by a signal becomes 128 plus
        // its number, so a segmentation fault (11) reads as 139 and cannot pass for 0, 1 or 2.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
        // When out names another target, the file "out" holds what an earlier run in the same test
        // left there, or nothing; only code and err then belong to this run.
        return {code, slurp(dir / "out"), slurp(dir / "err")};
    }
    std::string write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the binary opens it.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
};

}  // namespace

TEST_F(SimCli, TwoRunsGiveTheSameTraceByteForByte) {
    const std::string input = write("in.json", R"({"events": [
        {"t": 0.5, "call": {"object": "Pinger", "op": "press"}},
        {"t": 1.0, "axis": "Vertical", "value": 1}, {"t": 1.5, "key": 304, "held": true}]})");
    // The runs are separate processes, so the second cannot draw on anything the first left in
    // memory.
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
    // Each row pairs refused arguments with a piece of the error that points at the culprit. The
    // write() calls run while the table is built, so every input file exists before the first run.
    const Case cases[] = {
        {"sim", "--scene FILE, --level N or --replay FILE"},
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

namespace {

// A pipe whose reader has gone: every write to it fails. The write end is left open (and
// inherited) so that the binary can be pointed at it as /dev/fd/N.
struct ClosedPipe {
    // If pipe() fails both stay -1, and the close() in the destructor merely returns an error.
    int fds[2] = {-1, -1};
    ClosedPipe() {
        // This is the only read end; while it is open a write would land in the pipe's buffer and
        // succeed.
        if (::pipe(fds) == 0) ::close(fds[0]);
    }
    ~ClosedPipe() { ::close(fds[1]); }
    std::string path() const { return "/dev/fd/" + std::to_string(fds[1]); }
};

// Reads the database directly, so the check does not lean on the game's own settings code. A
// missing file, table or key gives -1, and the read-only open does not create a missing file.
int storedInt(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
        }
        // Finalizing a null statement does nothing, so this also serves a failed prepare. It must
        // come before the close, which refuses while a statement is open.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

}  // namespace

// A trace or summary that cannot be written fails the run (exit 1, the file named), but only once
// the run is over: the level is still completed and the next one unlocked in the settings store.
TEST_F(SimCli, AFailedWriteEndsTheRunWithOneAfterItsProgressIsSaved) {
    // Has to outlive the runs below, since the binary reaches the write end by its inherited
    // descriptor number.
    const ClosedPipe pipe;
    struct Case {
        std::string name, trace, out;  // --trace and standard output ("" for none and a file)
        std::string mustSay;
    };
    const Case cases[] = {
        {"disk-full", "/dev/full", "", "/dev/full: writing the trace failed: No space left on device"},
        {"trace-to-closed-pipe", pipe.path(), "", pipe.path() + ": writing the trace failed: Broken pipe"},
        {"summary-to-closed-pipe", "", pipe.path(), "standard output: writing the summary failed"},
    };
    for (const Case& c : cases) {
        // A directory for each case, so that the level unlocked by one run cannot satisfy the
        // check of the next.
        const fs::path data = dir / c.name;
        fs::create_directories(data);
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((data / "settings.db").c_str(), &db), SQLITE_OK);
            // The store starts with level 1 unlocked, so the 2 expected at the end can only come
            // from the run.
            sqlite3_exec(db, "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL); PRAGMA application_id=1111706451;"
                             "PRAGMA user_version=1; INSERT INTO settings VALUES('UnlockedLevelNumber', 1);", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        const std::string trace = c.trace.empty() ? "" : " --trace '" + c.trace + "'";
        const RunResult r = run("sim --level 1 --autopilot --until outcome --data-dir '" + data.string() + "'" + trace, c.out);
        // For the closed pipes this also shows that SIGPIPE (13) did not kill the binary, which
        // would read as 141.
        EXPECT_EQ(r.code, 1) << c.name << "\n" << r.err;
        // Compares the whole of standard error, so a second message would fail the case too.
        EXPECT_EQ(r.err, "bikechase sim: " + c.mustSay + "\n") << c.name;
        EXPECT_EQ(storedInt(data / "settings.db", "UnlockedLevelNumber"), 2) << c.name;
    }
}
