// The shared readers of outside files: names that are not paths, files inside their folder, and
// text files that are regular and of bounded size.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/assets/asset_name.h"
#include "engine/assets/text_file.h"

using namespace bc;
namespace fs = std::filesystem;

namespace {

struct AssetFiles : ::testing::Test {
    fs::path root;
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folders;
        // clearing it first removes what an earlier process with the same id may have left.
        root = fs::temp_directory_path() / ("bc-asset-files-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "assets/templates");
    }
    void TearDown() override { fs::remove_all(root); }

    // What readTextFile says about `path`, or "read N bytes".
    static std::string outcome(const std::string& path) {
        try {
            return "read " + std::to_string(readTextFile(path).size()) + " bytes";
        } catch (const FileError& e) {
            return e.what();
        }
    }
};

}  // namespace

TEST_F(AssetFiles, NamesHoldNoPathOrNul) {
    struct Case { std::string name; const char* problem; };  // empty problem: a good name
    // The names with a NUL are built with a length, since a string made from a bare literal ends
    // at its first NUL. A name with both '/' and '..' is reported for its '/'.
    const Case cases[] = {
        {"PoliceCar", ""},
        {"grid:16", ""},
        {"engine_idle", ""},
        {"Police Car.v2", ""},
        {"a/b", "'a/b' is not a name: it holds '/'"},
        {"/etc/passwd", "holds '/'"},
        {"../../etc/passwd", "holds '/'"},
        {"..", "'..' is not a name: it holds '..'"},
        {"a..b", "holds '..'"},
        {std::string("PoliceCar\0../x", 14), "the name holds a NUL byte after 'PoliceCar'"},
        {std::string("\0", 1), "NUL byte after ''"},
    };
    for (const Case& c : cases) {
        const std::string problem = assetNameProblem(c.name);
        // A good name must give exactly no problem; for a bad one the listed text need only appear
        // in the message.
        if (!*c.problem) EXPECT_EQ(problem, "") << c.name;
        else EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
    }
}

TEST_F(AssetFiles, AssetFilesLieInsideTheirFolder) {
    const std::string assets = (root / "assets").string();
    std::ofstream(root / "outside.json") << "{}";
    fs::create_symlink(root / "outside.json", root / "assets/templates/Away.json");
    std::ofstream(root / "assets/templates/Real.json") << "{}";
    // A relative link target is resolved from the link's own folder, so this one leads to
    // Real.json beside it.
    fs::create_symlink("Real.json", root / "assets/templates/Near.json");

    // No PoliceCar.json was made: a missing file still gets its path, and failing to open it is
    // left to the reader.
    EXPECT_EQ(assetFile(assets, "templates", "PoliceCar", ".json"), assets + "/templates/PoliceCar.json");
    EXPECT_EQ(assetFile(assets, "templates", "Near", ".json"), assets + "/templates/Near.json");  // a link that stays in
    struct Case { std::string name; const char* says; };
    const Case cases[] = {
        {"Away", "Away.json: lies outside the folder"},  // a link that leads out
        {"../outside", "holds '/'"},
        {std::string("Away\0", 5), "NUL byte"},
    };
    for (const Case& c : cases) {
        try {
            const std::string path = assetFile(assets, "templates", c.name, ".json");
            // Reached only when no error was thrown, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << c.name << ": gave " << path;
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST_F(AssetFiles, TextFilesAreRegularAndBounded) {
    struct Case {
        const char* what;
        std::string path;
        const char* says;
        std::function<void()> prepare = nullptr;
    };
    const fs::path f = root / "file.json";
    // The order matters: the first case creates the file and the next two resize it, to 16 * 1024
    // * 1024 = 16777216 bytes and then one more. The device and the pipe must be turned down by
    // their kind, because reading the one never ends and an ordinary open of the other waits for a
    // writer.
    const Case cases[] = {
        {"a small file", f.string(), "read 2 bytes", [&] { std::ofstream(f) << "{}"; }},
        {"a file at the bound", f.string(), "read 16777216 bytes", [&] { fs::resize_file(f, kMaxTextFileBytes); }},
        {"a file past the bound", f.string(), "file.json: file too large, expected at most 16 MiB",
         [&] { fs::resize_file(f, kMaxTextFileBytes + 1); }},
        {"a missing file", (root / "none.json").string(), "none.json: cannot open the file"},
        {"a folder", root.string(), "expected a regular file, found a folder"},
        {"a device", "/dev/zero", "/dev/zero: expected a regular file, found a character device"},
        {"a pipe", (root / "pipe").string(), "pipe: expected a regular file, found a pipe",
         [&] { ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        // Runs just before its own case, so each resize is seen by that case and not by those
        // before it.
        if (c.prepare) c.prepare();
        const std::string got = outcome(c.path);
        EXPECT_NE(got.find(c.says), std::string::npos) << c.what << ": " << got;
    }
}
