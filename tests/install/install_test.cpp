// The game as a player installs it: `cmake --install` into a fresh prefix, then the installed
// binary runs from another folder with only what it installed; the desktop entry, the AppStream
// file and the man page pass their checks; the .deb holds a binary that answers --version.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// BC_BINARY_DIR has to reach the compiler as a string literal. Both `cmake --install` and cpack
// work from this folder, so it must be configured and built before these tests run.
const std::string kBuild = BC_BINARY_DIR;
const std::string kSource = BC_SOURCE_DIR;

struct Shell {
    int code;
    std::string out;  // standard output and error together
};

// Runs the command through the shell, which is why callers may chain with && and set variables. A
// code of -1 means the pipe never opened or the command did not exit normally, for instance when a
// signal ended it; real exit codes run from 0 to 255, so -1 cannot be mistaken for one.
Shell run(const std::string& command) {
    Shell r{-1, ""};
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    // fgets takes at most 4095 characters at a time, so a longer line arrives in pieces and is
    // joined again in r.out.
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int status = ::pclose(p);
    // pclose returns a wait status, not the exit code, so it has to be unpacked before it can be
    // compared with 0 or 2.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Keeps the shell from splitting or expanding a path with spaces or special characters. The path
// must not hold a single quote itself, as that would end the quoting.
std::string inQuotes(const fs::path& p) { return "'" + p.string() + "'"; }

bool have(const std::string& tool) { return run("command -v " + tool).code == 0; }

// Installs once for the whole suite: the static members carry the prefix and the installer's
// result to each test. Tests may add folders under the prefix but must leave the installed files
// alone, since later tests read them.
struct Installed : ::testing::Test {
    static inline fs::path prefix;
    static inline Shell install;

    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time out of each other's prefix.
        prefix = fs::temp_directory_path() / ("bikechase-install-" + std::to_string(::getpid()));
        fs::remove_all(prefix);
        install = run("cmake --install " + inQuotes(kBuild) + " --prefix " + inQuotes(prefix));
    }
    static void TearDownTestSuite() { fs::remove_all(prefix); }
    // A fatal failure in SetUp keeps the test body from running, so a broken install shows the
    // installer's output instead of a row of missing files.
    void SetUp() override { ASSERT_EQ(install.code, 0) << install.out; }
};

TEST_F(Installed, PutsEveryFileWhereDesktopsLookForIt) {
    // EXPECT rather than ASSERT lets one run list all the missing files.
    for (const char* file : {"bin/bikechase", "share/bikechase/scenes/game-play.json", "share/bikechase/config/ads.json",
                             "share/bikechase/templates/PoliceCar.json", "share/applications/bikechase.desktop",
                             "share/metainfo/org.bikechase.BikeChase.metainfo.xml",
                             "share/icons/hicolor/scalable/apps/bikechase.svg",
                             "share/icons/hicolor/48x48/apps/bikechase.png",
                             "share/icons/hicolor/256x256/apps/bikechase.png", "share/man/man6/bikechase.6",
                             "share/doc/bikechase/LICENSE", "share/doc/bikechase/NOTICES.md"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
}

TEST_F(Installed, PlaysALevelFromAnotherFolderWithItsOwnAssets) {
    const fs::path elsewhere = prefix / "elsewhere";
    fs::create_directories(elsewhere);
    // Unsetting BIKECHASE_ASSETS stops a developer's own setting from supplying the assets. The
    // cache goes under the prefix, so it is removed with it.
    const std::string env = "env -u BIKECHASE_ASSETS BC_CACHE_DIR=" + inQuotes(elsewhere / "cache") + " ";
    const Shell version = run("cd " + inQuotes(elsewhere) + " && " + env + inQuotes(prefix / "bin/bikechase") + " --version");
    EXPECT_EQ(version.code, 0) << version.out;
    EXPECT_TRUE(std::regex_search(version.out, std::regex("^bikechase [0-9]+\\.[0-9]+\\.[0-9]+"))) << version.out;
    // A right version number alone would not show which assets were found; this line ties the
    // binary to the installed folder.
    EXPECT_NE(version.out.find("assets: " + (prefix / "share/bikechase").string()), std::string::npos) << version.out;

    const Shell ride = run("cd " + inQuotes(elsewhere) + " && " + env + inQuotes(prefix / "bin/bikechase") +
                         " sim --level 1 --autopilot --until outcome --memory-settings");
    EXPECT_EQ(ride.code, 0) << ride.out;
    EXPECT_NE(ride.out.find("\"outcome\":\"complete\""), std::string::npos) << ride.out;
}

TEST_F(Installed, SaysWhereItLookedWhenTheAssetsAreGone) {
    // A copy of the binary alone: no share/bikechase beside it, and the source tree named away.
    const fs::path lone = prefix / "lone" / "bin";
    fs::create_directories(lone);
    fs::copy_file(prefix / "bin/bikechase", lone / "bikechase");
    // This folder exists but holds no assets, while the environment case below names one that does
    // not exist. Both must exit with 2 and say in brackets which setting gave the path.
    const Shell r = run(inQuotes(lone / "bikechase") + " sim --level 1 --seconds 1 --memory-settings --assets " + inQuotes(lone));
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find(lone.string() + " (--assets) holds no game assets"), std::string::npos) << r.out;
    const Shell env = run("BIKECHASE_ASSETS=/no/such/folder " + inQuotes(lone / "bikechase") + " sim --level 1 --seconds 1");
    EXPECT_EQ(env.code, 2) << env.out;
    EXPECT_NE(env.out.find("/no/such/folder ($BIKECHASE_ASSETS) holds no game assets"), std::string::npos) << env.out;
}

TEST_F(Installed, DesktopEntryAndAppStreamFilePassTheirValidators) {
    if (!have("desktop-file-validate") || !have("appstreamcli")) GTEST_SKIP() << "scripts/install-deps installs the validators";
    const Shell desktop = run("desktop-file-validate " + inQuotes(prefix / "share/applications/bikechase.desktop"));
    EXPECT_EQ(desktop.code, 0) << desktop.out;
    // The validator can exit with 0 and still print warnings, so the output has to be empty as
    // well.
    EXPECT_EQ(desktop.out, "") << "warnings count too";
    // --no-net keeps the result independent of a network connection.
    const Shell meta = run("appstreamcli validate --no-net " + inQuotes(prefix / "share/metainfo/org.bikechase.BikeChase.metainfo.xml"));
    EXPECT_EQ(meta.code, 0) << meta.out;
}

// Every option the binary takes is in the man page, so the two cannot drift apart.
TEST_F(Installed, ManPageNamesEveryOption) {
    std::ifstream in(prefix / "share/man/man6/bikechase.6");
    std::stringstream page;
    page << in.rdbuf();
    // Man page source may write a hyphen as \-, so \-\-level becomes --level before the search.
    const std::string man = std::regex_replace(page.str(), std::regex("\\\\-"), "-");
    std::set<std::string> options;
    for (const char* command : {"", " sim", " bench"}) {
        const Shell help = run(inQuotes(prefix / "bin/bikechase") + command + " --help");
        // Matches the option name without its value: "--level 1" gives "--level". The set then
        // merges options that several help texts share.
        const std::regex option("--[a-z][a-z-]*");
        for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option); it != std::sregex_iterator(); ++it)
            options.insert(it->str());
    }
    options.erase("--help");
    // Without this floor, an empty help text would leave nothing to compare and the loop below
    // would pass.
    ASSERT_GT(options.size(), 10u) << "the help lists the options";
    for (const std::string& o : options) EXPECT_NE(man.find(o), std::string::npos) << o << " is missing from the man page";
}

TEST(Package, DebianPackageHoldsAGameThatAnswers) {
    // dpkg-shlibdeps is needed too: it works out the library dependencies checked below.
    if (!have("cpack") || !have("dpkg-deb") || !have("dpkg-shlibdeps")) GTEST_SKIP() << "scripts/install-deps installs dpkg-dev";
    const fs::path out = fs::temp_directory_path() / ("bikechase-deb-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    const Shell pack = run("cd " + inQuotes(kBuild) + " && cpack -G DEB -B " + inQuotes(out));
    ASSERT_EQ(pack.code, 0) << pack.out;
    fs::path deb;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty()) << pack.out;
    // For example bikechase_1.2.3_amd64.deb matches; a version with a suffix such as 1.2.3-1 does
    // not, as that part takes digits and dots alone.
    EXPECT_TRUE(std::regex_search(deb.filename().string(), std::regex("^bikechase_[0-9.]+_[a-z0-9]+\\.deb$"))) << deb;
    const Shell fields = run("dpkg-deb -f " + inQuotes(deb) + " Package Depends Section");
    EXPECT_NE(fields.out.find("Package: bikechase"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("libsqlite3"), std::string::npos) << "the package depends on the libraries it links: " << fields.out;
    // -x unpacks the files without installing the package, so no root rights are needed and no
    // package scripts run.
    const Shell unpack = run("dpkg-deb -x " + inQuotes(deb) + " " + inQuotes(out / "root"));
    ASSERT_EQ(unpack.code, 0) << unpack.out;
    const Shell version = run("env -u BIKECHASE_ASSETS " + inQuotes(out / "root/usr/bin/bikechase") + " --version");
    EXPECT_EQ(version.code, 0) << version.out;
    // The path lies under the unpacked root, not the system's /usr, so the binary has to find its
    // assets from where it stands.
    EXPECT_NE(version.out.find("assets: " + (out / "root/usr/share/bikechase").string()), std::string::npos) << version.out;
    fs::remove_all(out);
}

}  // namespace
