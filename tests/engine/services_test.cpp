/*
 * Checks which addresses count as web addresses, how an accepted one reaches the external opener
 * program, and how a keep-awake request reaches its hook. The launch tests replace the system's
 * opener with a small shell script that records its arguments in a file, so they can compare what
 * a started process really received. That process runs on its own, so waitAll has to come before a
 * test looks at the record.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/desktop_services.h"
#include "engine/services/url_opener.h"
#include "settings_fixture.h"

using namespace bc;
using bc::test::TempDir;
namespace fs = std::filesystem;

namespace {

TEST(WebUrl, OnlyHttpAndHttpsAddressesWithAHostAreOpened) {
    struct Case {
        const char* url;
        bool open;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.example.bikechase", true},
        {"http://example.com", true},
        {"HTTPS://Example.COM/Path", true},
        {"hTtP://example.com:8080/?q=a#b", true},
        {"https://user@example.com/", true},
        {"http://[::1]:8080/", true},
        {"https://x.test/a;touch /tmp/pwned$(id)", true},  // harmless as one argument
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/file", false},
        {"example.com", false},
        {"//example.com", false},
        {"", false},
        {"https:", false},
        {"https://", false},
        {"https:///path", false},
        {"http:/example.com", false},
        {"https://user@/path", false},
        {"http://:80/", false},
        {"http://[::1/", false},
        {" https://example.com", false},
        {"https://example.com/\n", false},
        {"https://exa\tmple.com", false},
        {"https://example.com/\x7f", false},
        {"httpx://example.com", false},
        {"https-://example.com", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isWebUrl(c.url), c.open) << "\"" << c.url << "\"";
    // The length is given because a plain char pointer would end at the NUL and leave a valid
    // address: 15 characters, the NUL and the x make 17.
    EXPECT_FALSE(isWebUrl(std::string_view("https://a.test/\0x", 17)));
}

// An opener that writes the arguments it was given, NUL-separated, beside itself.
struct RecordingOpener {
    TempDir dir;
    // Both paths are built from dir, so dir must stay declared above them.
    fs::path program = dir / "opener";
    fs::path record = dir / "argv";
    RecordingOpener() {
        // printf repeats its format for each argument, so a NUL ends every one and an argument
        // split in two would show up as two entries.
        bc::test::writeFile(program, "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$(dirname \"$0\")/argv\"\n");
        fs::permissions(program, fs::perms::owner_all);
    }
    std::vector<std::string> args() const {
        std::vector<std::string> out;
        const std::string all = bc::test::readFile(record);
        // "a\0b\0" gives a and b; a missing record reads as empty text and gives no arguments.
        for (size_t start = 0, end; (end = all.find('\0', start)) != std::string::npos; start = end + 1)
            out.push_back(all.substr(start, end - start));
        return out;
    }
};

TEST(UrlOpener, PassesTheAddressAsOneArgumentWithoutAShell) {
    RecordingOpener rec;
    DesktopServices services(rec.program.string());
    for (const std::string& url : {std::string("https://x.test/a;touch /tmp/pwned$(id)"),
                                   "https://x.test/a;touch " + (rec.dir / "pwned").string() + "$(id)`id`|id&&id 'q' \"d\""}) {
        EXPECT_TRUE(services.openUrl(url));
        // The script writes the record in its own process, and the next round overwrites it.
        services.opener().waitAll();
        EXPECT_EQ(rec.args(), std::vector<std::string>{url});
    }
    // The second address names a file in this folder, so a shell acting on its text would leave a
    // trace here.
    for (const auto& entry : fs::directory_iterator(rec.dir.path))
        EXPECT_EQ(entry.path().filename().string().find("pwned"), std::string::npos) << entry.path();
}

TEST(UrlOpener, RefusedAddressesNeverStartTheOpener) {
    RecordingOpener rec;
    UrlOpener opener(rec.program.string());
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x.test/", "x.test/a", "https://x.test/\n;id"})
        EXPECT_FALSE(opener.open(url)) << url;
    // Waiting first gives an opener started by mistake the time to write its record, so a missing
    // file means that none ran.
    opener.waitAll();
    EXPECT_FALSE(fs::exists(rec.record));
}

TEST(UrlOpener, AMissingOpenerReportsThatNothingStarted) {
    TempDir dir;
    // A path with a slash names the file directly, while a bare name is looked up on PATH; both
    // failures must show in the result of open.
    UrlOpener byPath((dir / "no-such-opener").string());
    EXPECT_FALSE(byPath.open("https://x.test/"));
    UrlOpener onPath("bikechase-no-such-opener");
    EXPECT_FALSE(onPath.open("https://x.test/"));
}

TEST(DesktopServices, KeepAwakeReachesTheWindowWhicheverComesFirst) {
    DesktopServices early;
    int calls = 0;
    early.setKeepAwakeHook([&] { ++calls; });
    EXPECT_FALSE(early.screenKeptAwake());
    EXPECT_EQ(calls, 0);
    early.keepScreenAwake();
    EXPECT_TRUE(early.screenKeptAwake());
    EXPECT_EQ(calls, 1);

    DesktopServices late;  // the menu asks before the window exists
    late.keepScreenAwake();
    EXPECT_TRUE(late.screenKeptAwake());
    int lateCalls = 0;
    // The earlier request is remembered, so setting the hook calls it at once, and only once.
    late.setKeepAwakeHook([&] { ++lateCalls; });
    EXPECT_EQ(lateCalls, 1);
}

}  // namespace
