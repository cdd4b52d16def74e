// The bad-input catalogue: bad command lines, scene files, input scripts and settings files given
// to the real `bikechase` binary, each with the message it must print (naming the file, object
// and field) and its exit code: 2 bad input, 1 a run that failed, 0 a run that went on. The README's "Reliability" section lists the same table.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/unwritable.h"

namespace fs = std::filesystem;

namespace {

const std::string kBinary = std::string(BC_BINARY_DIR) + "/bikechase";
const std::string kFixtures = std::string(BC_SOURCE_DIR) + "/tests/app/fixtures";
const std::string kBad = kFixtures + "/bad";
const std::string kTimers = kFixtures + "/timers.json";  // a scene with "Pinger": a button and a sound

constexpr int kBadInput = 2;
constexpr int kRunFailed = 1;

// One run of the binary and what it must give. An empty mustSay leaves only the exit code to
// check, as in zero-size-box. The step in prepare returns nothing, which lets it use the ASSERT
// macros, and may be left out when the case needs no files of its own.
struct Case {
    std::string name;
    std::string args;  // after `bikechase`; {dir} is the case's own folder
    int code;
    std::vector<std::string> mustSay;  // on standard error, in this order
    std::function<void(const fs::path& dir)> prepare = nullptr;
};

// A file that cannot be opened reads as an empty string, so a missing output file shows up as a
// failed text comparison in the caller and not as an error here.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Makes an SQLite file holding `sql`, as another program or an older build would have left it.
void makeDatabase(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only. The test is marked as failed, but the caller
    // carries on and the case's command still runs.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closed before returning because callers go on to cut the file, lock it or hand it to the
    // game, and none of that should meet an open connection.
    sqlite3_close(db);
}

// Gives each test an empty folder under the system's temporary directory and removes it
// afterwards. The cache variable is set in the test's own environment, and the binary sees it
// because child processes started through std::system inherit that environment.
struct BadInput : ::testing::Test {
    fs::path root;
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time in separate
        // processes out of each other's folders, for example bc-bad-4711-SceneFiles. A folder left
        // by an earlier process with the same id is cleared before use.
        root = fs::temp_directory_path() / ("bc-bad-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("BC_CACHE_DIR", (root / "navmesh-cache").c_str(), 1);  // not the user's cache
    }
    void TearDown() override {
        ::unsetenv("BC_CACHE_DIR");
        fs::remove_all(root);
    }

    // Runs the cases one after another: make the folder, prepare it, fill in the arguments, run
    // the binary, then compare exit code and standard error. The comparisons are EXPECTs, so one
    // bad case does not hide the ones after it. Names must differ within a test, including between
    // two calls of check, because the name is also the folder and an existing folder is reused
    // with its contents. The folders stay until TearDown, so a test can read a case's files
    // afterwards.
    void check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const fs::path dir = root / c.name;
            fs::create_directories(dir);
            if (c.prepare) c.prepare(dir);
            std::string args = c.args;
            // Replaces each occurrence, not just the first; 5 is the length of the placeholder.
            // Arguments with both a data folder and a trace file in them take two passes, and the
            // loop ends when find returns npos.
            for (std::size_t at; (at = args.find("{dir}")) != std::string::npos;) args.replace(at, 5, dir.string());
            // Changing folder first makes the relative names out and err land in the case's own
            // folder. The redirections belong to the binary alone, and the single quotes keep
            // paths with spaces in one piece.
            const std::string cmd = "cd '" + dir.string() + "' && '" + kBinary + "' " + args + " >out 2>err";
            const int status = std::system(cmd.c_str());
            // std::system returns a wait status and not an exit code, so it has to be unpacked. A
            // shell reports a child killed by a signal as 128 plus the signal number, and the
            // second branch gives the same figure when the shell itself was replaced by the child.
            // An abort, signal 6, is 134 either way and cannot be mistaken for 0, 1 or 2.
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            const std::string err = slurp(dir / "err");
            EXPECT_EQ(code, c.code) << c.name << ": bikechase " << args << "\n" << err;
            // The run's own refusals are one line, whatever the fault.
            if (code == kBadInput && err.rfind("bikechase sim: ", 0) == 0)
                EXPECT_EQ(err.find('\n'), err.size() - 1) << c.name << ": expected one line:\n" << err;
            // The search for each text starts where the previous match ended, so the texts must
            // appear in the listed order without overlapping. A text that is not found leaves the
            // position alone, and the remaining ones are still looked for.
            std::size_t from = 0;
            for (const std::string& s : c.mustSay) {
                const std::size_t at = err.find(s, from);
                EXPECT_NE(at, std::string::npos) << c.name << ": expected \"" << s << "\" in:\n" << err;
                if (at != std::string::npos) from = at + s.size();
            }
        }
    }
};

// `levels` objects, each the only child of the one before: far deeper than any scene nests.
void writeDeepScene(const fs::path& file, int levels) {
    std::ofstream out(file);
    out << R"({"name": "Deep", "objects": [)";
    // Opens all the levels and then closes them in two flat loops, so the writer needs no
    // recursion whatever the depth. With levels = 2 the objects list holds one n whose children
    // list holds a second n with an empty list, closed by two pairs of brackets before the scene's
    // own.
    for (int i = 0; i < levels; ++i) out << R"({"name": "n", "children": [)";
    for (int i = 0; i < levels; ++i) out << "]}";
    out << "]}";
}

// A sparse file one byte past the largest text file the game reads.
void writeHugeFile(const fs::path& file) {
    // The temporary stream is closed at the end of this statement, so the two bytes are on file
    // before the resize below.
    std::ofstream(file) << "{}";
    // 16u << 20 is 16,777,216 bytes, the 16 MiB named in the message, and the extra byte makes
    // 16,777,217, the smallest size that must be refused. A test well above the limit would not
    // notice a comparison that is off by one.
    fs::resize_file(file, (16u << 20) + 1);
}

// Half a second is enough for a refusal and keeps the scenes that are accepted, such as
// zero-size-box, short.
std::string scene(const std::string& name) { return "sim --memory-settings --seconds 0.5 --scene '" + kBad + "/scenes/" + name + ".json'"; }
// Pairs the script with a sound scene, so the fault can only come from the script. The run lasts
// one second because some scripts hold an event at t=0.5 that must come due before the end.
std::string script(const std::string& name) {
    return "sim --memory-settings --seconds 1 --scene '" + kTimers + "' --input '" + kBad + "/scripts/" + name + ".json'";
}

}  // namespace

TEST_F(BadInput, CommandLines) {
    // A complete, valid command ending in a space, so that a case appends only the option under
    // test and a refusal can be put down to that option. The cases that append --seconds 1 with a
    // trace on /dev/full rely on this too: that device opens normally and fails on writing, which
    // is why the expected code is 1 and not 2.
    const std::string ok = "sim --memory-settings --scene '" + kTimers + "' ";
    check({
        {"no-scene", "sim", kBadInput, {"give --scene FILE, --level N or --replay FILE"}},
        {"unknown-command", "fly", kBadInput, {"fly"}},
        {"unknown-option", "sim --bogus", kBadInput, {"--bogus"}},
        {"missing-scene", "sim --scene /no/such/scene.json", kBadInput, {"--scene", "/no/such/scene.json"}},
        {"scene-is-a-folder", "sim --scene /tmp", kBadInput, {"--scene", "directory", "/tmp"}},
        {"scene-and-level", ok + "--level 2", kBadInput, {"--scene excludes --level"}},
        {"level-not-a-number", "sim --level five", kBadInput, {"--level", "five"}},
        {"seconds-not-a-number", ok + "--seconds abc", kBadInput, {"--seconds", "found 'abc'"}},
        {"seconds-zero", ok + "--seconds 0", kBadInput, {"--seconds", "above 0", "found '0'"}},
        {"seconds-nan", ok + "--seconds nan", kBadInput, {"--seconds", "found 'nan'"}},
        {"seconds-huge", ok + "--seconds 1e300", kBadInput, {"--seconds", "at most 1e7", "found '1e300'"}},
        {"frame-dt-too-long", ok + "--frame-dt 5", kBadInput, {"--frame-dt", "found '5'"}},
        {"frame-dt-nan", ok + "--frame-dt nan", kBadInput, {"--frame-dt", "found 'nan'"}},
        {"until-unknown", ok + "--until crash", kBadInput, {"--until", "crash"}},
        {"missing-input", ok + "--input /no/such/input.json", kBadInput, {"--input", "/no/such/input.json"}},
        {"trace-unwritable", ok + "--trace /no/such/dir/run.jsonl", kBadInput, {"/no/such/dir/run.jsonl", "cannot write the trace"}},
        {"trace-disk-full", ok + "--seconds 1 --trace /dev/full", kRunFailed, {"/dev/full: writing the trace failed: No space left on device"}},
        {"bench-level-out-of-range", "bench --level 17", kBadInput, {"--level", "17", "1 to 16"}},
        {"bench-seconds-zero", "bench --seconds 0", kBadInput, {"--seconds", "0"}},
        {"bench-pursuers-fewer-than-the-scene", "bench --pursuers 2", kBadInput, {"--pursuers", "2", "3 to 60"}},
        {"bench-runs-zero", "bench --runs 0", kBadInput, {"--runs", "0", "1 to 50"}},
        // Reading a device, a pipe or a huge file used to go on until memory ran out.
        {"scene-is-a-device", "sim --memory-settings --scene /dev/zero", kBadInput, {"/dev/zero", "expected a regular file, found a character device"}},
        {"input-is-a-device", ok + "--input /dev/zero", kBadInput, {"/dev/zero", "expected a regular file, found a character device"}},
        {"scene-is-a-pipe", "sim --memory-settings --scene '{dir}/pipe.json'", kBadInput, {"pipe.json", "expected a regular file, found a pipe"},
         [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0); }},
        {"scene-too-large", "sim --memory-settings --scene '{dir}/huge.json'", kBadInput, {"huge.json", "file too large", "at most 16 MiB"},
         [](const fs::path& dir) { writeHugeFile(dir / "huge.json"); }},
        {"input-too-large", ok + "--input '{dir}/huge.json'", kBadInput, {"huge.json", "file too large", "at most 16 MiB"},
         [](const fs::path& dir) { writeHugeFile(dir / "huge.json"); }},
    });
}

// Three cases do not expect code 2. zero-width-wall and zero-size-box are accepted and run to the
// end with 0, and ad-before-first-frame loads properly but fails while running, which gives 1. The
// self-pressing button is also found only during the run, yet it counts as a fault of the scene
// and gives 2. The expected texts go from the file to the object to the field, the order in which
// the message must name them.
TEST_F(BadInput, SceneFiles) {
    check({
        {"not-json", scene("not-json"), kBadInput, {"not-json.json", "not valid JSON"}},
        {"huge-number", scene("huge-number"), kBadInput, {"huge-number.json", "not valid JSON", "1e999"}},
        {"not-an-object", scene("not-an-object"), kBadInput, {"not-an-object.json", "a scene must be a JSON object"}},
        {"no-objects", scene("no-objects"), kBadInput, {"no-objects.json", "field 'objects'", "expected a list"}},
        {"unknown-key", scene("unknown-key"), kBadInput, {"unknown-key.json", "unknown key 'objets'"}},
        {"nameless-object", scene("nameless-object"), kBadInput, {"nameless-object.json", "object", "field 'name'", "expected a text"}},
        {"object-unknown-key", scene("object-unknown-key"), kBadInput, {"object-unknown-key.json", "object 'Ramp'", "unknown key 'colour'"}},
        {"short-position", scene("short-position"), kBadInput, {"short-position.json", "object 'Ramp'", "field 'position'", "three numbers"}},
        {"far-position", scene("far-position"), kBadInput, {"far-position.json", "object 'Ramp'", "field 'position'", "out of range"}},
        {"unknown-component", scene("unknown-component"), kBadInput, {"unknown-component.json", "object 'Bike'", "unknown component 'Jetpack'"}},
        {"unknown-field", scene("unknown-field"), kBadInput, {"unknown-field.json", "object 'Lamp'", "component 'Light'", "unknown field 'brightness'"}},
        {"wrong-type", scene("wrong-type"), kBadInput, {"wrong-type.json", "object 'Lamp'", "field 'intensity'", "expected a number, found a text"}},
        {"int-out-of-range", scene("int-out-of-range"), kBadInput, {"int-out-of-range.json", "object 'Cam'", "field 'depth'", "out of range"}},
        {"dangling-ref", scene("dangling-ref"), kBadInput, {"dangling-ref.json", "object 'Button'", "field 'onClick[0].target'", "'Ghost' names no object"}},
        {"ambiguous-ref", scene("ambiguous-ref"), kBadInput, {"ambiguous-ref.json", "object 'Button'", "field 'onClick[0].target'", "'Twin' is ambiguous"}},
        // Required references are checked once the scene is read, before anything runs.
        {"empty-reference", scene("empty-reference"), kBadInput,
         {"empty-reference.json: object 'Moon': component 'Rotate': field 'player' must name an object (it is empty)"}},
        {"short-reference-list", scene("short-reference-list"), kBadInput,
         {"short-reference-list.json: object 'Switcher': component 'BikeSwitcher': field 'bikes' has 0 entries, at least 1 is needed"}},
        {"unknown-operation", scene("unknown-operation"), kBadInput, {"unknown-operation.json", "object 'Horn'", "field 'onClick[0]'", "no operation 'Honk'"}},
        {"missing-template", scene("missing-template"), kBadInput, {"missing-template.json", "object 'Cop'", "field 'template'", "PoliceVan.json", "cannot open"}},
        // Names of templates, meshes and clips are names: a path or a NUL byte is refused.
        {"template-path", scene("template-path"), kBadInput, {"template-path.json", "object 'Cop'", "field 'template'", "'../../../../../../etc/passwd' is not a name", "'/'"}},
        {"template-dots", scene("template-dots"), kBadInput, {"template-dots.json", "object 'Cop'", "field 'template'", "'..' is not a name", "'..'"}},
        {"template-nul", scene("template-nul"), kBadInput, {"template-nul.json", "object 'Cop'", "field 'template'", "NUL byte after 'PoliceCar'"}},
        {"mesh-path", scene("mesh-path"), kBadInput, {"mesh-path.json", "object 'Rock'", "component 'MeshRenderer'", "field 'mesh'", "'../meshes/box' is not a name"}},
        {"collider-mesh-nul", scene("collider-mesh-nul"), kBadInput, {"collider-mesh-nul.json", "object 'Rock'", "component 'MeshCollider'", "field 'mesh'", "NUL byte after 'box'"}},
        {"clip-path", scene("clip-path"), kBadInput, {"clip-path.json", "object 'Horn'", "component 'AudioSource'", "field 'clip'", "'/tmp/horn' is not a name"}},
        // Ten thousand levels of children used to overflow the stack.
        {"deep-children", "sim --memory-settings --seconds 0.5 --scene '{dir}/deep.json'", kBadInput,
         {"deep.json", "object 'n'", "field 'children'", "nest deeper than 64 levels"},
         [](const fs::path& dir) { writeDeepScene(dir / "deep.json", 10000); }},
        // A collider the navigation mesh is built from: one of no width alone crashed the builder;
        // it and a box of no size are no fault (physics gives them a millimetre), an endless one is.
        {"zero-width-wall", scene("zero-width-wall"), 0, {"navigation mesh not built: nothing walkable"}},
        {"zero-size-box", scene("zero-size-box"), 0, {}},
        {"endless-box", scene("endless-box"), kBadInput,
         {"endless-box.json", "object 'Slab'", "BoxCollider field 'size'", "not a finite number"}},
        // Pressing a button whose onClick presses itself used to overflow the stack.
        {"self-pressing-button",
         "sim --memory-settings --seconds 0.5 --scene '" + kBad + "/scenes/self-pressing-button.json' --input '" + kBad + "/scripts/press-echo.json'",
         kBadInput, {"call each other", "'UIButton.press'", "object 'Echo'", "scene 'Loop'"}},
        // A button that shows an ad before the ad controller's first frame: the controller refuses,
        // and the run ends with that message instead of an abort.
        {"ad-before-first-frame",
         "sim --memory-settings --seconds 0.5 --scene '" + kBad + "/scenes/ad-before-first-frame.json' --input '" + kBad + "/scripts/press-watch.json'",
         kRunFailed, {"bikechase sim: the run failed: ", "AdsController.ShowRewaredVideo was called before the controller's first frame"}},
    });
}

// Faults within an event are reported by its index from zero. The time in brackets appears only in
// the three cases that are checked when the event comes due, and those still give code 2 although
// the run has already begun. The number in huge-time does not fit a double, so it is refused as
// JSON before the check on field 't' is reached.
TEST_F(BadInput, InputScripts) {
    check({
        {"not-json", script("not-json"), kBadInput, {"not-json.json", "not valid JSON"}},
        {"no-events", script("no-events"), kBadInput, {"no-events.json", "expected an object {\"events\": [...]}"}},
        {"extra-key", script("extra-key"), kBadInput, {"extra-key.json", "unknown key 'speed'"}},
        {"event-not-object", script("event-not-object"), kBadInput, {"event-not-object.json", "event 0", "expected an object"}},
        {"no-time", script("no-time"), kBadInput, {"no-time.json", "event 0", "field 't'", "a number of seconds"}},
        {"negative-time", script("negative-time"), kBadInput, {"negative-time.json", "event 0", "field 't'", "0 seconds or more"}},
        {"huge-time", script("huge-time"), kBadInput, {"huge-time.json", "not valid JSON", "1e999"}},
        {"axis-no-value", script("axis-no-value"), kBadInput, {"axis-no-value.json", "event 0", "field 'value'", "-1 to 1"}},
        {"axis-out-of-range", script("axis-out-of-range"), kBadInput, {"axis-out-of-range.json", "event 0", "field 'value'", "-1 to 1"}},
        {"key-held-and-press", script("key-held-and-press"), kBadInput, {"key-held-and-press.json", "event 0", "exactly one of 'held' and 'press'"}},
        {"key-not-a-code", script("key-not-a-code"), kBadInput, {"key-not-a-code.json", "event 0", "field 'key'", "key code"}},
        {"unknown-field", script("unknown-field"), kBadInput, {"unknown-field.json", "event 0", "unknown field 'hard'"}},
        {"unknown-kind", script("unknown-kind"), kBadInput, {"unknown-kind.json", "event 0", "one of 'axis', 'key', 'button', 'call' or 'click'"}},
        {"call-argument-out-of-range", script("call-argument-out-of-range"), kBadInput, {"call-argument-out-of-range.json", "event 0", "field 'call.arg'", "out of range"}},
        // Calls are checked against the running scene when they come due.
        {"call-no-object", script("call-no-object"), kBadInput, {"call-no-object.json", "event 0 (t=0.5)", "no object named 'Ghost'", "scene 'Timers'"}},
        {"call-no-operation", script("call-no-operation"), kBadInput, {"call-no-operation.json", "event 0 (t=0.5)", "object 'Pinger'", "no operation 'fly'"}},
        {"call-wrong-argument", script("call-wrong-argument"), kBadInput, {"call-wrong-argument.json", "event 0 (t=0.5)", "operation 'press'", "takes no argument"}},
    });
}

// A replay that is cut short, another program's file or damaged in a field is refused, naming
// the file and the fault; one that names what the game does not have, or comes out otherwise
// than it was recorded, says so.
TEST_F(BadInput, Replays) {
    // Half a second on the menu, with nothing pressed.
    const nlohmann::json good = {{"format", "bikechase replay"}, {"version", 1}, {"level", 1},
                                 {"start", {{"scene", "Main Menu"}}}, {"adSeconds", 0}, {"settings", nlohmann::json::object()},
                                 {"dt", std::vector<float>(30, 1.0f / 60)}, {"events", nlohmann::json::array()},
                                 {"ride", nlohmann::json::object()}, {"poses", nlohmann::json::array()}};
    // Returns a preparation step that writes ride.json with one change made to a fresh copy of the
    // good replay, so each case differs from a working file only in its own fault. Everything is
    // captured by value because the step runs later, inside check, when this call and its
    // arguments are gone.
    auto replay = [good](std::function<void(nlohmann::json&)> change, bool torn = false) {
        return [=](const fs::path& dir) {
            nlohmann::json doc = good;
            change(doc);
            std::string text = doc.dump();
            // Half of the text always lacks the closing brace of the outer object, so what is left
            // cannot parse as JSON.
            if (torn) text.resize(text.size() / 2);
            std::ofstream(dir / "ride.json") << text;
        };
    };
    // Leaves the replay as it is, for the cases whose fault lies elsewhere: in the cut made
    // afterwards or in the trace path.
    auto same = [](nlohmann::json&) {};
    // No scene or level is given because the replay's start field supplies it, here the main menu.
    const std::string run = "sim --replay '{dir}/ride.json'";
    // Most of these are refused while the file is being read. no-such-button passes that stage and
    // is refused when its click comes due at t=0.1, still with code 2. The case named otherwise
    // plays to its end and only then differs from the recorded outcome, so it is a failed run with
    // code 1.
    check({
        {"torn", run, kBadInput, {"ride.json: not a whole replay (cut short or damaged)"}, replay(same, true)},
        {"input-script", run, kBadInput, {"ride.json: not a replay: expected \"format\": \"bikechase replay\""},
         replay([](nlohmann::json& d) { d = {{"events", nlohmann::json::array()}}; })},
        {"other-version", run, kBadInput, {"ride.json: field 'version': 7 is not a version this game reads (1)"},
         replay([](nlohmann::json& d) { d["version"] = 7; })},
        {"no-frames", run, kBadInput, {"ride.json: field 'dt' is missing"}, replay([](nlohmann::json& d) { d.erase("dt"); })},
        {"frame-time", run, kBadInput, {"ride.json: field 'dt[1]': expected a frame time from 0.000001 to 1 second"},
         replay([](nlohmann::json& d) { d["dt"][1] = -0.01; })},
        {"start", run, kBadInput, {"ride.json: field 'start': expected {\"level\": N} or {\"scene\": NAME}"},
         replay([](nlohmann::json& d) { d["start"] = {{"level", 0}}; })},
        {"event", run, kBadInput, {"ride.json: event 0: field 'value': expected a number from -1 to 1"},
         replay([](nlohmann::json& d) { d["events"] = {{{"t", 0}, {"axis", "Vertical"}, {"value", 3}}}; })},
        {"pose", run, kBadInput, {"ride.json: field 'poses[0]': expected [t, x, y, z, qw, qx, qy, qz]"},
         replay([](nlohmann::json& d) { d["poses"] = {{0, 1, 2}}; })},
        {"setting", run, kBadInput, {"ride.json: field 'settings.PP': expected a whole number or a text"},
         replay([](nlohmann::json& d) { d["settings"]["PP"] = 1.5; })},
        {"no-such-button", run, kBadInput, {"ride.json: the ride cannot be played: ", "event 0 (t=0.1)", "no button named 'Nowhere'", "scene 'Main Menu'"},
         replay([](nlohmann::json& d) { d["events"] = {{{"t", 0.1}, {"click", "Nowhere"}}}; })},
        {"otherwise", run, kRunFailed, {"ride.json: the ride came out otherwise than recorded: {\"outcome\":\"complete\"}"},
         replay([](nlohmann::json& d) { d["ride"] = {{"outcome", "complete"}}; })},
        {"trace-unwritable", run + " --trace /no/such/dir/run.jsonl", kBadInput, {"/no/such/dir/run.jsonl", "cannot write the trace"},
         replay(same)},
    });
}

// A damaged store is not the player's fault: it is moved aside, never deleted, and the run goes on
// with fresh settings (exit 0). A folder that cannot hold a store leaves settings in memory.
TEST_F(BadInput, SettingsFiles) {
    // Unlike the commands in the other tests, this one leaves out --memory-settings, so the game
    // really opens a store in the given folder. The folder is made by each case's own preparation,
    // if at all.
    const std::string run = "sim --seconds 0.2 --scene '" + kTimers + "' --data-dir '{dir}/data'";
    // Writes raw bytes where the store belongs. The folder is created first because an output
    // stream does not create missing folders.
    auto file = [](const std::string& bytes) {
        return [bytes](const fs::path& dir) {
            fs::create_directories(dir / "data");
            std::ofstream(dir / "data/settings.db", std::ios::binary) << bytes;
        };
    };
    // Leaves a genuine SQLite file in the store's place, so that what the game judges is its
    // content and not its format.
    auto database = [](const std::string& sql) {
        return [sql](const fs::path& dir) {
            fs::create_directories(dir / "data");
            makeDatabase(dir / "data/settings.db", sql);
        };
    };
    // Has the table and the application id the game looks for but leaves user_version to the
    // cases: with 1 the store is accepted, with 2 it is set aside for its schema version. The
    // other-program case goes without this text and is refused for lacking the identity.
    const std::string ours = "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL); PRAGMA application_id=1111706451;";
    // Made unwritable by the file system (the tests run as root), undone before the folder goes.
    std::vector<std::unique_ptr<bc::test::Unwritable>> locks;
    // Builds a preparation step that saves a valid store and then locks it. The store has to be
    // written first, since nothing can be written once the lock holds. The lock object goes into
    // the outer list because it must outlive this step: the binary runs after the step returns and
    // has to meet the lock still in force.
    auto unwritable = [&](std::function<std::unique_ptr<bc::test::Unwritable>(const fs::path& data)> lock) {
        return [&, lock](const fs::path& dir) {
            fs::create_directories(dir / "data");
            // The level 7 saved here is the value looked for in the trace at the end, as proof
            // that a store that cannot be written was still read.
            makeDatabase(dir / "data/settings.db", ours + "PRAGMA user_version=1; INSERT INTO settings VALUES('UnlockedLevelNumber', 7);");
            locks.push_back(lock(dir / "data"));
            // An empty reason means that the lock took hold; otherwise it says what prevented it.
            ASSERT_EQ(locks.back()->why, "");
        };
    };
    const std::string traced = run + " --trace '{dir}/trace.jsonl'";
    check({
        {"text-file", run, 0, {"data/settings.db\" is damaged", "file is not a database", "moved it to \"", "settings.db.damaged-1\"", "fresh settings"},
         file("LevelNumber=5\n")},
        {"torn-file", run, 0, {"data/settings.db\" is damaged", "moved it to", "settings.db.damaged-1"},
         [](const fs::path& dir) {
             fs::create_directories(dir / "data");
             // The page size has to be set before the first table is created to take effect. With
             // pages of 1024 bytes the cut at 2500 falls inside the third page, as two pages end
             // at 2048. The first page, which holds the application id and the schema version,
             // stays whole, so the store is recognised as the game's own and the damage lies
             // further in.
             makeDatabase(dir / "data/settings.db", "PRAGMA page_size=1024; CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                                                   "PRAGMA application_id=1111706451; PRAGMA user_version=1; INSERT INTO settings VALUES('LevelNumber', 5);");
             fs::resize_file(dir / "data/settings.db", 2500);  // a page and a half
         }},
        {"other-program", run, 0, {"data/settings.db\" is damaged", "not a settings file of this game", "settings.db.damaged-1"},
         database("CREATE TABLE highscores(name TEXT, score INTEGER);")},
        {"newer-schema", run, 0, {"data/settings.db\" is damaged", "schema version 2, expected 1", "settings.db.damaged-1"},
         database(ours + "PRAGMA user_version=2;")},
        {"earlier-copy-kept", run, 0, {"is damaged", "settings.db.damaged-2"},
         [](const fs::path& dir) {
             fs::create_directories(dir / "data");
             // With the name ending in -1 already taken by the next line's file, this junk must be
             // moved to -2 and the older copy left alone.
             std::ofstream(dir / "data/settings.db") << "junk";
             std::ofstream(dir / "data/settings.db.damaged-1") << "an earlier one";
         }},
        {"store-is-a-folder", run, 0, {"cannot open settings file", "data/settings.db", "kept in memory"},
         [](const fs::path& dir) { fs::create_directories(dir / "data/settings.db"); }},
        {"data-dir-is-a-file", run, 0, {"cannot create the settings folder", "/data\"", "kept in memory"},
         [](const fs::path& dir) { std::ofstream(dir / "data") << "not a folder"; }},
        // A stored text that is not UTF-8 is traced with a replacement character.
        {"text-not-utf8", run + " --trace '{dir}/run.jsonl'", 0, {},
         database(ours + "PRAGMA user_version=1; INSERT INTO settings VALUES('PP', CAST(X'C328FF7A' AS TEXT));")},
    });
    // The stored bytes are C3 28 FF 7A. C3 opens a two-byte sequence, but 28 is a plain '(' and
    // cannot continue it, so C3 becomes one replacement character, EF BF BD, and the bracket
    // stays. FF is not valid anywhere in UTF-8 and becomes a second one, and 7A is 'z'.
    EXPECT_NE(slurp(root / "text-not-utf8/run.jsonl").find("\"PP\":\"\xEF\xBF\xBD(\xEF\xBF\xBDz\""), std::string::npos);
    // Moved aside means kept: the bytes a player might want back are still there.
    EXPECT_EQ(slurp(root / "text-file/data/settings.db.damaged-1"), "LevelNumber=5\n");
    // Checks both copies: the older one must not be overwritten, and the new one must hold the
    // bytes found in the store's place.
    EXPECT_EQ(slurp(root / "earlier-copy-kept/data/settings.db.damaged-1"), "an earlier one");
    EXPECT_EQ(slurp(root / "earlier-copy-kept/data/settings.db.damaged-2"), "junk");

    // Tries both kinds of lock on a spare folder, as not each machine or user may mount or set
    // file flags. Each probe is released at the end of its round. The skip returns from the test,
    // so the cases below do not run, while the checks above have already been made.
    fs::create_directories(root / "probe");
    for (auto* lock : {&bc::test::readOnlyMount, &bc::test::immutable})
        if (const auto probe = lock(root / "probe"); !probe->why.empty()) GTEST_SKIP() << "this machine cannot do it: " << probe->why;
    check({
        // Saved progress that cannot be written is still read, and the run goes on in memory on top.
        {"read-only-folder", traced, 0, {"data/settings.db\" cannot be written", "progress saved in it is read", "kept in memory only"},
         unwritable([](const fs::path& data) { return bc::test::readOnlyMount(data); })},
        {"read-only-file", traced, 0, {"data/settings.db\" cannot be written", "the file is read-only", "kept in memory only"},
         unwritable([](const fs::path& data) { return bc::test::immutable(data / "settings.db"); })},
    });
    // The trace must show the saved level although nothing could be written back. The first 400
    // characters are enough to see in a failure message what was traced instead.
    for (const char* c : {"read-only-folder", "read-only-file"}) {
        const std::string trace = slurp(root / c / "trace.jsonl");
        EXPECT_NE(trace.find("\"UnlockedLevelNumber\":7"), std::string::npos) << c << ": " << trace.substr(0, 400);
        // The first and the last position of the text are equal only if it occurs once. Both would
        // also be equal if it were absent, but the cases above already require it.
        EXPECT_EQ(slurp(root / c / "err").find("cannot be written"), slurp(root / c / "err").rfind("cannot be written")) << c << ": said once";
    }
    // Releases the locks while the folder still exists. TearDown deletes the whole tree, and
    // remove_all cannot delete a store that is still mounted read-only or marked immutable.
    locks.clear();
}
