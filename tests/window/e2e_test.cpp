// The game as a player meets it: the real binary in a window under Xvfb, clicked through the
// menu with the mouse, ridden with the keyboard, paused and resumed, looked at in screenshots.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/render/ui_layout.h"
#include "window/xvfb_display.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

extern char** environ;

namespace bc {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

constexpr int kW = 1280, kH = 720;

const fs::path kSource = fs::path(__FILE__).parent_path().parent_path().parent_path();

bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string bikechase() {
    if (const char* b = std::getenv("BC_BIKECHASE")) return b;
    return std::string(BC_BINARY_DIR) + "/bikechase";
}

std::string capture(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& log, const std::vector<std::string>& env = {}) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    for (auto& e : env) envStrings.push_back(e);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Waits for the process; kills it when it outlives the wait. Returns its exit status or -1.
int finish(pid_t pid, std::chrono::seconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(50ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool load(const std::string& path) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
        if (!data) return false;
        rgb.assign(data, data + static_cast<std::size_t>(w) * h * 3);
        stbi_image_free(data);
        return true;
    }
    // The share of pixels in the rectangle within `tol` (0..255 per channel) of the colour.
    double share(const ui::Rect& r, float cr, float cg, float cb, int tol = 40) const {
        long hit = 0, all = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.y + r.h)); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.x + r.w)); ++x) {
                const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
                ++all;
                if (std::abs(p[0] - cr * 255) <= tol && std::abs(p[1] - cg * 255) <= tol && std::abs(p[2] - cb * 255) <= tol) ++hit;
            }
        return all ? double(hit) / all : 0;
    }
    // The share of pixels in the rectangle of a deep blue, unlike the sky's or the road's.
    double blueShare(const ui::Rect& r) const {
        long hit = 0, all = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.y + r.h)); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.x + r.w)); ++x, ++all) {
                const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
                hit += p[2] > 40 && p[2] > p[0] + 35 && p[2] > p[1] + 35;
            }
        return all ? double(hit) / all : 0;
    }
    // Spread of brightness over the rectangle: a blank or flat picture has none.
    double spread(const ui::Rect& r) const {
        double sum = 0, sq = 0;
        long n = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.y + r.h)); y += 2)
            for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.x + r.w)); x += 2) {
                const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
                const double v = (p[0] + p[1] + p[2]) / 3.0;
                sum += v;
                sq += v * v;
                ++n;
            }
        const double mean = sum / n;
        return std::sqrt(std::max(0.0, sq / n - mean * mean));
    }
    double difference(const Image& o, const ui::Rect& r) const {
        double d = 0;
        long n = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.y + r.h)); y += 2)
            for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.x + r.w)); x += 2, ++n)
                for (int c = 0; c < 3; ++c) {
                    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3 + c;
                    d += std::abs(int(rgb[i]) - int(o.rgb[i]));
                }
        return n ? d / (3.0 * n) : 0;
    }
};

// A UI element of a scene file, by object name.
struct Element {
    ui::Rect rect;
    float r = 0, g = 0, b = 0;
};

Element element(const std::string& sceneFile, const std::string& name) {
    std::ifstream in(kSource / "assets/scenes" / sceneFile);
    const Json doc = Json::parse(in);
    std::function<const Json*(const Json&)> find = [&](const Json& list) -> const Json* {
        for (const Json& o : list) {
            if (o.value("name", "") == name) return &o;
            if (o.contains("children"))
                if (const Json* f = find(o["children"])) return f;
        }
        return nullptr;
    };
    const Json* o = find(doc["objects"]);
    if (!o) throw std::runtime_error(sceneFile + " has no object " + name);
    for (const Json& c : (*o)["components"]) {
        const std::string type = c["type"];
        if (type.rfind("UI", 0) != 0) continue;
        Element e;
        e.rect = ui::place(c.value("anchor", "center"), c.value("x", 0.0f), c.value("y", 0.0f), c.value("width", 100.0f),
                           c.value("height", 40.0f), kW, kH);
        if (c.contains("color")) {
            e.r = c["color"][0];
            e.g = c["color"][1];
            e.b = c["color"][2];
        }
        return e;
    }
    throw std::runtime_error(sceneFile + ": " + name + " is no UI element");
}

// A strip inside the rectangle's left edge, clear of its rounded corners and its centred text.
ui::Rect inner(const ui::Rect& r) { return {r.x + r.w * 0.03f + 2, r.y + r.h * 0.35f, r.w * 0.05f + 1, r.h * 0.3f}; }

// The Xvfb display with the tools a player's hands and eyes need: xdotool and import.
class Desktop : public test::XvfbDisplay {
public:
    int x(const std::string& cmd) const { return std::system(("DISPLAY=" + display() + " " + cmd + " >/dev/null 2>&1").c_str()); }
    void click(const ui::Rect& r) const {
        x("xdotool mousemove " + std::to_string(int(r.x + r.w / 2)) + " " + std::to_string(int(r.y + r.h / 2)) + " click 1");
        park();
    }
    void park() const { x("xdotool mousemove 640 710"); }  // out of the buttons' way, inside the window
    Image shot(const fs::path& file) const {
        Image img;
        x("import -window root " + file.string());
        img.load(file.string());
        return img;
    }
    // Screenshots until `ok` holds or the time runs out; the last one is kept.
    Image waitFor(const fs::path& file, std::chrono::seconds limit, const std::function<bool(const Image&)>& ok) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        Image img;
        do {
            img = shot(file);
            if (img.w == kW && ok(img)) return img;
            std::this_thread::sleep_for(300ms);
        } while (std::chrono::steady_clock::now() < until);
        return img;
    }

};

class PlayedInAWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed; run scripts/install-deps";
        if (!fs::exists(bikechase())) GTEST_SKIP() << "no bikechase binary at " << bikechase();
        if (capture(bikechase() + " --help 2>&1").find("--screenshot") == std::string::npos)
            GTEST_SKIP() << bikechase() << " has no window options (--screenshot) yet";
        std::string why;
        ASSERT_TRUE(desktop.start(why)) << why;
        work = fs::temp_directory_path() / ("bc-e2e-" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
        shots = std::getenv("BC_SCREENSHOT_DIR") ? fs::path(std::getenv("BC_SCREENSHOT_DIR")) : work;
        fs::create_directories(shots);
    }
    void TearDown() override {
        if (game > 0) finish(game, 5s);
        if (HasFailure() && fs::exists(work / "game.log")) {
            std::ifstream log(work / "game.log");
            std::stringstream ss;
            ss << log.rdbuf();
            std::cerr << "--- the game's output ---\n" << ss.str().substr(0, 4000) << "\n";
        }
    }
    void launch(std::vector<std::string> extra) {
        std::vector<std::string> args{bikechase(), "--data-dir", (work / "data").string(), "--ad-seconds", "0.5"};
        args.insert(args.end(), extra.begin(), extra.end());
        game = spawn(args, (work / "game.log").string(), {"DISPLAY=" + desktop.display()});
        ASSERT_GT(game, 0);
        ASSERT_EQ(desktop.x("timeout 60 xdotool search --sync --name 'Bike Chase'"), 0) << "no window";
        desktop.park();
    }
    // As a window manager's close button would: SDL turns the signal into a quit event.
    void quit() {
        if (game <= 0) return;
        ::kill(game, SIGTERM);
        EXPECT_EQ(finish(game, 20s), 0) << "the game did not end cleanly";
        game = -1;
    }
    bool shows(const Image& img, const std::string& scene, const std::string& name, double share = 0.5) {
        const Element e = element(scene, name);
        return img.share(inner(e.rect), e.r, e.g, e.b) >= share;
    }

    Desktop desktop;
    fs::path work, shots;
    pid_t game = -1;
};

TEST_F(PlayedInAWindow, MenuToLevelOneRidePauseResumeAndCrash) {
    launch({});
    const std::string menu = "main-menu.json", play = "game-play.json";

    // The menu, with the privacy notice of a fresh install over it.
    Image img = desktop.waitFor(shots / "screenshot-menu.png", 60s, [&](const Image& i) {
        return shows(i, menu, "AcceptButton") && i.share(element(menu, "Title").rect, 1, 0.8f, 0.2f, 60) > 0.05;
    });
    ASSERT_TRUE(shows(img, menu, "AcceptButton")) << "no privacy notice with its accept button";
    EXPECT_GT(img.share(element(menu, "Title").rect, 1, 0.8f, 0.2f, 60), 0.05) << "no yellow title";
    EXPECT_GT(img.spread({0, 0, float(kW), float(kH)}), 20) << "the menu looks blank";

    desktop.click(element(menu, "AcceptButton").rect);
    img = desktop.waitFor(work / "accepted.png", 10s, [&](const Image& i) { return shows(i, menu, "PlayButton"); });
    ASSERT_TRUE(shows(img, menu, "PlayButton")) << "the notice did not go";
    for (int i = 1; i <= 7; ++i) EXPECT_TRUE(shows(img, menu, "ColourButton" + std::to_string(i), 0.3)) << "colour " << i;

    // The blue colour button repaints the bike on show.
    const ui::Rect showroom{340, 120, 600, 400};
    const double blueBefore = img.blueShare(showroom);
    desktop.click(element(menu, "ColourButton3").rect);
    img = desktop.waitFor(work / "blue.png", 10s, [&](const Image& i) { return i.blueShare(showroom) > blueBefore + 0.003; });
    EXPECT_GT(img.blueShare(showroom), blueBefore + 0.003) << "the bike did not turn blue";

    desktop.click(element(menu, "PlayButton").rect);
    img = desktop.waitFor(work / "modes.png", 10s, [&](const Image& i) { return shows(i, menu, "CareerButton"); });
    ASSERT_TRUE(shows(img, menu, "CareerButton")) << "no mode page";
    desktop.click(element(menu, "CareerButton").rect);
    img = desktop.waitFor(work / "levels.png", 10s, [&](const Image& i) { return shows(i, menu, "Level1Button"); });
    ASSERT_TRUE(shows(img, menu, "Level1Button")) << "no level list";
    EXPECT_TRUE(shows(img, menu, "Lock2", 0.3)) << "level 2 is not covered on a fresh install";
    EXPECT_FALSE(shows(img, menu, "Level2Button")) << "level 2 shows uncovered";

    // Esc on the level list goes back as its back button does; the game goes on.
    desktop.x("xdotool key Escape");
    img = desktop.waitFor(work / "levels-back.png", 15s, [&](const Image& i) { return shows(i, menu, "CareerButton"); });
    ASSERT_TRUE(shows(img, menu, "CareerButton")) << "Esc did not go back to the mode page";
    EXPECT_FALSE(shows(img, menu, "Level1Button"));
    ASSERT_EQ(::waitpid(game, nullptr, WNOHANG), 0) << "Esc on the level list ended the game";
    desktop.click(element(menu, "CareerButton").rect);
    img = desktop.waitFor(work / "levels-again.png", 10s, [&](const Image& i) { return shows(i, menu, "Level1Button"); });
    ASSERT_TRUE(shows(img, menu, "Level1Button")) << "no level list the second time";
    desktop.click(element(menu, "Level1Button").rect);

    // Level 1: the play controls' buttons and the dashboard appear once the ads are done.
    img = desktop.waitFor(work / "level.png", 90s, [&](const Image& i) { return shows(i, play, "PauseButton"); });
    ASSERT_TRUE(shows(img, play, "PauseButton")) << "level 1 did not start";

    // Ride: throttle held, the scene moves and the dashboard is there.
    desktop.x("xdotool keydown Up");
    std::this_thread::sleep_for(3s);
    const Image before = desktop.shot(work / "before.png");
    std::this_thread::sleep_for(1500ms);
    img = desktop.shot(shots / "screenshot-riding.png");
    const ui::Rect world{0, 120, float(kW), 360};
    EXPECT_GT(img.spread(world), 15) << "the riding scene looks blank";
    EXPECT_GT(img.difference(before, world), 2) << "nothing moved while riding";
    const ui::Rect dash{640 - 170, 720 - 140, 340, 120};
    EXPECT_GT(img.share(dash, 0.04f, 0.05f, 0.09f, 45), 0.25) << "no dashboard";

    // Pause with the scene's pause button, then resume with its resume button.
    desktop.x("xdotool keyup Up");
    desktop.click(element(play, "PauseButton").rect);
    img = desktop.waitFor(work / "paused.png", 10s, [&](const Image& i) { return shows(i, play, "ResumeButton"); });
    ASSERT_TRUE(shows(img, play, "ResumeButton")) << "no pause panel";
    std::this_thread::sleep_for(2500ms);  // past the pause's loading cover
    const Image paused1 = desktop.shot(work / "paused1.png");
    std::this_thread::sleep_for(1s);
    const Image paused2 = desktop.shot(work / "paused2.png");
    EXPECT_LT(paused2.difference(paused1, world), 1.0) << "the game runs on while paused";
    desktop.click(element(play, "ResumeButton").rect);
    img = desktop.waitFor(work / "resumed.png", 10s, [&](const Image& i) { return !shows(i, play, "ResumeButton"); });
    EXPECT_FALSE(shows(img, play, "ResumeButton")) << "the pause panel stayed";

    // Into the river to the bike's right: the crash ends the run.
    desktop.x("xdotool keydown Up keydown Right");
    std::this_thread::sleep_for(1200ms);
    desktop.x("xdotool keyup Right");
    img = desktop.waitFor(shots / "screenshot-game-over.png", 60s, [&](const Image& i) {
        return shows(i, play, "WatchVideoButton") && shows(i, play, "OverRestartButton");
    });
    desktop.x("xdotool keyup Up");
    EXPECT_TRUE(shows(img, play, "OverRestartButton")) << "no game-over panel";
    EXPECT_TRUE(shows(img, play, "WatchVideoButton")) << "the game-over panel has no video offer";
    quit();
}

// P pauses and resumes through the scene's buttons; on the game-over panel, which has neither,
// P and Esc do nothing: no pause panel, no loading cover over the panel.
TEST_F(PlayedInAWindow, PauseKeyWorksThePauseButtonsAndNothingOnTheGameOverPanel) {
    launch({"--level", "1"});
    const std::string play = "game-play.json";
    Image img = desktop.waitFor(work / "level.png", 90s, [&](const Image& i) { return shows(i, play, "PauseButton"); });
    ASSERT_TRUE(shows(img, play, "PauseButton")) << "level 1 did not start";
    desktop.x("xdotool key p");
    img = desktop.waitFor(work / "key-paused.png", 10s, [&](const Image& i) { return shows(i, play, "ResumeButton"); });
    ASSERT_TRUE(shows(img, play, "ResumeButton")) << "P did not pause";
    std::this_thread::sleep_for(2500ms);  // past the pause's loading cover
    desktop.x("xdotool key p");
    img = desktop.waitFor(work / "key-resumed.png", 10s, [&](const Image& i) { return shows(i, play, "PauseButton"); });
    ASSERT_TRUE(shows(img, play, "PauseButton")) << "P did not resume";
    EXPECT_FALSE(shows(img, play, "ResumeButton"));

    // Into the river to the bike's right; the throttle goes as soon as the crash hides the play
    // controls, so that the bike does not go on into more hazards.
    desktop.x("xdotool keydown Up keydown Right");
    std::this_thread::sleep_for(1200ms);
    desktop.x("xdotool keyup Right");
    desktop.waitFor(work / "crash.png", 60s, [&](const Image& i) { return !shows(i, play, "PauseButton"); });
    desktop.x("xdotool keyup Up");
    // Each new touch of a hazard starts another game-over sequence, with its own loading cover:
    // the keys are tried only once the panel has stood uncovered for three seconds.
    const auto settled = std::chrono::steady_clock::now() + 60s;
    auto uncoveredSince = std::chrono::steady_clock::now();
    bool standing = false;
    while (std::chrono::steady_clock::now() < settled) {
        img = desktop.shot(work / "over.png");
        const bool up = shows(img, play, "OverRestartButton") && shows(img, play, "WatchVideoButton");
        if (up && !standing) uncoveredSince = std::chrono::steady_clock::now();
        standing = up;
        if (standing && std::chrono::steady_clock::now() - uncoveredSince >= 3s) break;
        std::this_thread::sleep_for(300ms);
    }
    ASSERT_TRUE(standing) << "no game-over panel that stays uncovered";
    desktop.x("xdotool key p");
    for (int i = 0; i < 3; ++i) {
        if (i == 1) desktop.x("xdotool key p key Escape");
        img = desktop.shot(shots / ("screenshot-game-over-key-" + std::to_string(i) + ".png"));
        EXPECT_TRUE(shows(img, play, "OverRestartButton")) << "the game-over panel went or was covered, shot " << i;
        // The pause panel's grey menu button would lie over the video offer.
        EXPECT_TRUE(shows(img, play, "WatchVideoButton")) << "a pause panel over the game-over panel, shot " << i;
        std::this_thread::sleep_for(700ms);
    }
    quit();
}

TEST_F(PlayedInAWindow, LevelOneCompletesUnderTheAutopilot) {
    if (capture(bikechase() + " --help 2>&1").find("--autopilot") == std::string::npos)
        GTEST_SKIP() << bikechase() << " has no --autopilot for the window yet";
    // A fixed frame time makes the ride the one the autopilot rides headless.
    launch({"--level", "1", "--autopilot", "--frame-dt", "0.0166667"});
    const std::string play = "game-play.json";
    // About two minutes of game time; a slow software renderer stretches them.
    const Image img = desktop.waitFor(shots / "screenshot-level-complete.png", 600s, [&](const Image& i) {
        return shows(i, play, "NextLevelButton") && shows(i, play, "DoneMenuButton");
    });
    EXPECT_TRUE(shows(img, play, "NextLevelButton")) << "no level-complete panel";
    EXPECT_FALSE(shows(img, play, "WatchVideoButton")) << "that is the game-over panel";
    quit();
}

}  // namespace
}  // namespace bc
