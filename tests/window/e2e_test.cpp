// The game as a player meets it: the real binary in a window under Xvfb, clicked through the
// menu with the mouse, ridden with the keyboard, paused and resumed, looked at in screenshots.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/audio/spectrum.h"
#include "engine/render/ui_layout.h"
#include "engine/settings/sqlite_settings.h"
#include "wav_file.h"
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
    // The share of pixels in the rectangle of the ghost's pale cyan, unlike the sky, the river or a gate.
    double ghostShare(const ui::Rect& r) const {
        long hit = 0, all = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.y + r.h)); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.x + r.w)); ++x, ++all) {
                const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
                hit += p[1] > p[0] + 45 && p[2] > p[0] + 45 && std::abs(p[1] - p[2]) < 40;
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

// On a screen of w x h pixels.
Element element(const std::string& sceneFile, const std::string& name, int w = kW, int h = kH) {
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
                           c.value("height", 40.0f), float(w), float(h));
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

// The bar shown while a scene loads or its street map is built: the share of it filled, or -1
// when the frame shows something else.
double barFilled(const Image& img) {
    const float k = ui::scaleFor(float(kW), float(kH));
    const float barW = std::min(720 * k, kW * 0.8f), barH = 28 * k;
    const ui::Rect bar{kW * 0.5f - barW * 0.5f, kH * 0.55f, barW, barH};
    const ui::Rect corner{0, 0, 200, 150};
    if (img.share(corner, 14 / 255.0f, 16 / 255.0f, 22 / 255.0f, 6) < 0.99) return -1;
    const double orange = img.share({bar.x, bar.y + barH * 0.4f, barW, 2}, 1, 170 / 255.0f, 40 / 255.0f, 30);
    const double empty = img.share({bar.x, bar.y + barH * 0.4f, barW, 2}, 50 / 255.0f, 54 / 255.0f, 64 / 255.0f, 12);
    return orange + empty > 0.9 ? orange : -1;
}

// The Xvfb display with the tools a player's hands and eyes need: xdotool and import.
class Desktop : public test::XvfbDisplay {
public:
    bool start(std::string& why, int w = kW, int h = kH) {
        w_ = w;
        return test::XvfbDisplay::start(why, w, h);
    }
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
            if (img.w == w_ && ok(img)) return img;
            std::this_thread::sleep_for(300ms);
        } while (std::chrono::steady_clock::now() < until);
        return img;
    }

private:
    int w_ = kW;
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
        ASSERT_TRUE(desktop.start(why, screenW, screenH)) << why;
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
    void launch(std::vector<std::string> extra, std::vector<std::string> env = {}) {
        std::vector<std::string> args{bikechase(), "--data-dir", (work / "data").string(), "--ad-seconds", "0.5"};
        args.insert(args.end(), extra.begin(), extra.end());
        env.push_back("DISPLAY=" + desktop.display());
        game = spawn(args, (work / "game.log").string(), env);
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
        // The loading screen's dark shows no element, whatever the element's colour.
        if (barFilled(img) >= 0) return false;
        const Element e = element(scene, name);
        return img.share(inner(e.rect), e.r, e.g, e.b) >= share;
    }
    // The game with the software controller, worked by lines appended to a fresh file.
    void launchWithPad(std::vector<std::string> extra = {}) {
        padFile = work / "pad.txt";
        std::ofstream(padFile).close();
        extra.insert(extra.begin(), {"--virtual-pad", padFile.string()});
        launch(extra);
    }
    void pad(const std::string& lines) {
        std::ofstream(padFile, std::ios::app) << lines;
        std::this_thread::sleep_for(400ms);
    }
    // All the taps written at once: the controller reports one change of a button a frame.
    void tap(const std::string& button, int times = 1) {
        std::string lines;
        for (int i = 0; i < times; ++i) lines += button + " down\n" + button + " up\n";
        pad(lines);
        std::this_thread::sleep_for(std::chrono::milliseconds(30 * times));
    }
    // How much the world moves over 2.5 s of the right trigger held from a standstill; the
    // last screenshot goes to `file`.
    double rideOnTheTrigger(const fs::path& file) {
        const ui::Rect world{0, 120, float(kW), 360};
        const Image still = desktop.shot(work / "pad-still.png");
        pad("righttrigger 1\n");
        std::this_thread::sleep_for(2500ms);
        const Image img = desktop.shot(file);
        pad("righttrigger -1\n");
        return img.difference(still, world);
    }
    // `pause` shows the pause panel, then `toSettings` (down twice past resume and restart, and
    // choose) opens the settings screen over it.
    void openSettingsFromPause(const std::function<void()>& pause, const std::function<void()>& toSettings,
                               const std::string& tag) {
        const std::string play = "game-play.json";
        const ui::Rect panel{100, 60, 1080, 600};
        pause();
        Image img = desktop.waitFor(work / (tag + "-paused.png"), 10s, [&](const Image& i) { return shows(i, play, "ResumeButton"); });
        ASSERT_TRUE(shows(img, play, "PauseSettingsButton")) << "no settings button on the pause panel";
        std::this_thread::sleep_for(2500ms);  // past the pause's loading cover
        const Image paused = desktop.shot(work / (tag + "-paused-still.png"));
        toSettings();
        img = desktop.waitFor(work / (tag + "-settings.png"), 10s, [&](const Image& i) { return i.difference(paused, panel) > 10; });
        ASSERT_GT(img.difference(paused, panel), 10) << "the pause panel's settings button showed no settings screen";
    }
    // `back` (Esc, B) closes the settings screen onto the pause panel, and again resumes the ride.
    void backOutAndResume(const std::function<void()>& back, const std::string& how) {
        const std::string play = "game-play.json";
        back();
        Image img = desktop.waitFor(work / (how + "-closed.png"), 10s, [&](const Image& i) { return shows(i, play, "ResumeButton"); });
        ASSERT_TRUE(shows(img, play, "ResumeButton")) << how << " did not close the settings screen onto the pause panel";
        back();
        img = desktop.waitFor(work / (how + "-resumed.png"), 10s, [&](const Image& i) { return shows(i, play, "PauseButton"); });
        ASSERT_TRUE(shows(img, play, "PauseButton")) << how << " did not resume";
    }
    // From the menu's first page through play, career and level 1 to the ride, `choose` pressing
    // the focused button each time; the last screenshot.
    Image rideLevelOne(const std::function<void()>& choose, const std::string& tag) {
        const std::string menu = "main-menu.json";
        choose();
        desktop.waitFor(work / (tag + "-modes.png"), 10s, [&](const Image& i) { return shows(i, menu, "CareerButton"); });
        choose();
        desktop.waitFor(work / (tag + "-levels.png"), 10s, [&](const Image& i) { return shows(i, menu, "Level1Button"); });
        choose();
        return desktop.waitFor(work / (tag + "-level.png"), 90s, [&](const Image& i) { return shows(i, "game-play.json", "PauseButton"); });
    }

    Desktop desktop;
    int screenW = kW, screenH = kH;
    fs::path work, shots, padFile;
    pid_t game = -1;
};

// A screen larger than the window the game opens.
class PlayedFullScreen : public PlayedInAWindow {
protected:
    PlayedFullScreen() {
        screenW = 1920;
        screenH = 1080;
    }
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

// The settings screen by keys alone: F10 on the menu shows it and Esc closes it; over the pause
// panel (its settings button reached with the arrows) the master volume goes down and the
// throttle moves to I; resumed, I rides. A second run reads both, and a damaged stored value is
// told, left in the store and replaced by its default.
TEST_F(PlayedInAWindow, SettingsScreenChangesTheVolumeAndABindingThatSurviveARestart) {
    launch({});
    const std::string menu = "main-menu.json", play = "game-play.json";
    auto key = [&](const std::string& keys) {
        desktop.x("xdotool key --delay 150 " + keys);
        std::this_thread::sleep_for(300ms);
    };
    const ui::Rect panel{100, 60, 1080, 600};
    Image img = desktop.waitFor(work / "menu.png", 60s, [&](const Image& i) { return shows(i, menu, "AcceptButton"); });
    ASSERT_TRUE(shows(img, menu, "AcceptButton")) << "no privacy notice";
    key("Return");
    img = desktop.waitFor(work / "first.png", 10s, [&](const Image& i) { return shows(i, menu, "PlayButton"); });
    ASSERT_TRUE(shows(img, menu, "SettingsButton")) << "no settings button on the menu";
    const Image first = img;
    key("F10");
    img = desktop.waitFor(work / "menu-settings.png", 10s, [&](const Image& i) { return i.difference(first, panel) > 10; });
    ASSERT_GT(img.difference(first, panel), 10) << "F10 showed no settings screen on the menu";
    key("Escape");
    img = desktop.waitFor(work / "menu-again.png", 10s, [&](const Image& i) { return shows(i, menu, "PlayButton"); });
    ASSERT_TRUE(shows(img, menu, "PlayButton")) << "Esc did not close the settings screen";
    ASSERT_EQ(::waitpid(game, nullptr, WNOHANG), 0) << "Esc closing the settings screen reached the menu";
    key("Return");  // the focus is on play
    img = desktop.waitFor(work / "modes.png", 10s, [&](const Image& i) { return shows(i, menu, "CareerButton"); });
    ASSERT_TRUE(shows(img, menu, "CareerButton")) << "no mode page";
    key("Return");
    img = desktop.waitFor(work / "levels.png", 10s, [&](const Image& i) { return shows(i, menu, "Level1Button"); });
    ASSERT_TRUE(shows(img, menu, "Level1Button")) << "no level list";
    key("Return");
    img = desktop.waitFor(work / "level.png", 90s, [&](const Image& i) { return shows(i, play, "PauseButton"); });
    ASSERT_TRUE(shows(img, play, "PauseButton")) << "level 1 did not start";

    ASSERT_NO_FATAL_FAILURE(openSettingsFromPause([&] { key("p"); }, [&] { key("Down Down Return"); }, "keys"));
    // The master volume has the focus: five steps down. Thirteen rows down sits the throttle's
    // first key: Enter, then the new key.
    // Taps quicker than a frame under load: every one counts all the same.
    auto tap = [&](const std::string& k, int times) {
        std::string keys;
        for (int i = 0; i < times; ++i) keys += " " + k;
        desktop.x("xdotool key --delay 15" + keys);
        std::this_thread::sleep_for(300ms);
    };
    tap("Left", 5);
    tap("Down", 13);
    key("Return i");
    desktop.shot(shots / "screenshot-settings.png");
    ASSERT_NO_FATAL_FAILURE(backOutAndResume([&] { key("Escape"); }, "Esc"));

    const ui::Rect world{0, 120, float(kW), 360};
    auto ridesWith = [&](const std::string& key, const std::string& name) {
        desktop.x("xdotool keydown " + key);
        std::this_thread::sleep_for(2500ms);
        const Image before = desktop.shot(work / (name + "-before.png"));
        std::this_thread::sleep_for(1500ms);
        const Image after = desktop.shot(work / (name + "-after.png"));
        desktop.x("xdotool keyup " + key);
        return after.difference(before, world);
    };
    EXPECT_GT(ridesWith("i", "rebound"), 2) << "the new throttle key does not ride";
    quit();

    const fs::path data = work / "data";
    {
        auto store = SqliteSettings::open(data);
        EXPECT_EQ(store->getString("MasterVolume"), "0.75");
        EXPECT_EQ(store->getInt("Binding.throttle.Key1"), 12) << "the throttle's first key is not I by its place";
        store->setString("FrameCap", "fast");
    }
    launch({"--level", "1"});
    img = desktop.waitFor(work / "level-again.png", 90s, [&](const Image& i) { return shows(i, play, "PauseButton"); });
    ASSERT_TRUE(shows(img, play, "PauseButton")) << "level 1 did not start the second time";
    EXPECT_GT(ridesWith("i", "rebound-again"), 2) << "the second run did not read the new throttle key";
    quit();
    std::ifstream log(work / "game.log");
    std::stringstream ss;
    ss << log.rdbuf();
    EXPECT_NE(ss.str().find("bikechase: settings: FrameCap holds 'fast', not a number from 0 to 1000; using 60"), std::string::npos)
        << "no word of the damaged value";
    auto store = SqliteSettings::open(data);
    EXPECT_EQ(store->getString("FrameCap"), "fast") << "the damaged value was overwritten";
    EXPECT_EQ(store->getString("MasterVolume"), "0.75");
}

// A player with a game controller only: through the notice and the menu to level 1 with A,
// a ride on the trigger, Start to pause and to resume, B to resume, and back to the menu from
// the pause panel.
TEST_F(PlayedInAWindow, AGamepadAloneGoesFromTheMenuToARideAndBack) {
    launchWithPad();
    const std::string menu = "main-menu.json", play = "game-play.json";
    Image img = desktop.waitFor(work / "pad-menu.png", 60s, [&](const Image& i) { return shows(i, menu, "AcceptButton"); });
    ASSERT_TRUE(shows(img, menu, "AcceptButton")) << "no privacy notice";
    tap("a");  // the focus starts on the notice's accept button
    img = desktop.waitFor(work / "pad-first.png", 10s, [&](const Image& i) { return shows(i, menu, "PlayButton"); });
    ASSERT_TRUE(shows(img, menu, "PlayButton")) << "A did not accept the notice";
    tap("a");
    img = desktop.waitFor(shots / "screenshot-pad-modes.png", 10s, [&](const Image& i) { return shows(i, menu, "CareerButton"); });
    ASSERT_TRUE(shows(img, menu, "CareerButton")) << "A did not press play";
    tap("a");
    img = desktop.waitFor(shots / "screenshot-pad-levels.png", 10s, [&](const Image& i) { return shows(i, menu, "Level1Button"); });
    ASSERT_TRUE(shows(img, menu, "Level1Button")) << "A did not open the level list";
    EXPECT_FALSE(shows(img, menu, "CareerButton", 0.2)) << "the mode page shows through the level list";
    tap("a");
    img = desktop.waitFor(work / "pad-level.png", 90s, [&](const Image& i) { return shows(i, play, "PauseButton"); });
    ASSERT_TRUE(shows(img, play, "PauseButton")) << "level 1 did not start";

    EXPECT_GT(rideOnTheTrigger(shots / "screenshot-pad-riding.png"), 2) << "the trigger did not ride";
    // While riding, A is the hand brake and the d-pad is not the menus': the focused pause button
    // stays unpressed.
    tap("dpright");
    tap("a");
    img = desktop.shot(work / "pad-a-riding.png");
    EXPECT_TRUE(shows(img, play, "PauseButton")) << "A pressed a button while riding";
    EXPECT_FALSE(shows(img, play, "ResumeButton")) << "A paused the ride";

    tap("start");
    img = desktop.waitFor(work / "pad-paused.png", 10s, [&](const Image& i) { return shows(i, play, "ResumeButton"); });
    ASSERT_TRUE(shows(img, play, "ResumeButton")) << "Start did not pause";
    std::this_thread::sleep_for(2500ms);  // past the pause's loading cover
    tap("start");
    img = desktop.waitFor(work / "pad-resumed.png", 10s, [&](const Image& i) { return shows(i, play, "PauseButton"); });
    ASSERT_TRUE(shows(img, play, "PauseButton")) << "Start did not resume";
    tap("start");
    img = desktop.waitFor(work / "pad-paused-b.png", 10s, [&](const Image& i) { return shows(i, play, "ResumeButton"); });
    ASSERT_TRUE(shows(img, play, "ResumeButton")) << "Start did not pause the second time";
    std::this_thread::sleep_for(2500ms);
    tap("b");
    img = desktop.waitFor(work / "pad-resumed-b.png", 10s, [&](const Image& i) { return shows(i, play, "PauseButton"); });
    ASSERT_TRUE(shows(img, play, "PauseButton")) << "B did not resume";
    tap("start");
    img = desktop.waitFor(work / "pad-paused-again.png", 10s, [&](const Image& i) { return shows(i, play, "ResumeButton"); });
    ASSERT_TRUE(shows(img, play, "ResumeButton")) << "Start did not pause again";
    std::this_thread::sleep_for(2500ms);
    tap("dpdown");
    tap("dpdown");
    tap("dpdown");
    desktop.shot(shots / "screenshot-pad-pause-focus.png");
    tap("a");  // the pause panel's main-menu button
    img = desktop.waitFor(work / "pad-back.png", 90s, [&](const Image& i) { return shows(i, menu, "PlayButton"); });
    EXPECT_TRUE(shows(img, menu, "PlayButton")) << "not back on the menu";
    quit();
}

// The settings screen with a controller only: Start pauses a ride, the d-pad and A open the
// settings, the d-pad turns the master volume down and A then a new button rebinds the pause,
// B backs out and resumes, the trigger rides; a second run pauses with the new button.
TEST_F(PlayedInAWindow, AGamepadAloneChangesTheSettingsAndTheyLast) {
    launchWithPad();
    const std::string menu = "main-menu.json", play = "game-play.json";
    Image img = desktop.waitFor(work / "pads-menu.png", 60s, [&](const Image& i) { return shows(i, menu, "AcceptButton"); });
    ASSERT_TRUE(shows(img, menu, "AcceptButton")) << "no privacy notice";
    tap("a");
    desktop.waitFor(work / "pads-first.png", 10s, [&](const Image& i) { return shows(i, menu, "PlayButton"); });
    img = rideLevelOne([&] { tap("a"); }, "pads");
    ASSERT_TRUE(shows(img, play, "PauseButton")) << "level 1 did not start";

    ASSERT_NO_FATAL_FAILURE(openSettingsFromPause([&] { tap("start"); }, [&] {
        tap("dpdown", 2);
        tap("a");
    }, "pads"));
    // The master volume has the focus: five steps down. Twenty-three rows down sits the pause's
    // first key, three to the right its second controller input.
    tap("dpleft", 5);
    tap("dpdown", 23);
    tap("dpright", 3);
    tap("a");
    tap("rightstick");
    desktop.shot(shots / "screenshot-pad-settings.png");
    ASSERT_NO_FATAL_FAILURE(backOutAndResume([&] { tap("b"); }, "B"));
    EXPECT_GT(rideOnTheTrigger(work / "pads-riding.png"), 2) << "the trigger did not ride after the settings";
    quit();

    {
        auto store = SqliteSettings::open(work / "data");
        EXPECT_EQ(store->getString("MasterVolume"), "0.75");
        EXPECT_EQ(store->getString("Binding.pause.Pad2"), "rightstick");
        EXPECT_EQ(store->getString("Binding.pause.Pad1"), "start") << "the rebinding took the wrong slot";
    }
    launchWithPad({"--level", "1"});
    img = desktop.waitFor(work / "pads-level-again.png", 90s, [&](const Image& i) { return shows(i, play, "PauseButton"); });
    ASSERT_TRUE(shows(img, play, "PauseButton")) << "level 1 did not start the second time";
    tap("rightstick");
    img = desktop.waitFor(work / "pads-paused-again.png", 10s, [&](const Image& i) { return shows(i, play, "ResumeButton"); });
    EXPECT_TRUE(shows(img, play, "ResumeButton")) << "the second run did not pause with the new button";
    quit();
    EXPECT_EQ(SqliteSettings::open(work / "data")->getString("MasterVolume"), "0.75");
}

// The keyboard alone through every menu panel: Enter accepts the notice, arrows and Enter pick a
// colour (marked) and switch the sound off (OFF lit), Esc asks before quitting and Esc again
// stays, Esc backs out of the level list and the mode page, and Esc resumes from the pause panel.
TEST_F(PlayedInAWindow, TheKeyboardAloneWorksEveryMenuPanel) {
    launch({});
    const std::string menu = "main-menu.json", play = "game-play.json";
    auto key = [&](const std::string& keys) {
        desktop.x("xdotool key --delay 150 " + keys);
        std::this_thread::sleep_for(300ms);
    };
    Image img = desktop.waitFor(work / "keys-menu.png", 60s, [&](const Image& i) { return shows(i, menu, "AcceptButton"); });
    ASSERT_TRUE(shows(img, menu, "AcceptButton")) << "no privacy notice";
    key("Return");
    img = desktop.waitFor(work / "keys-first.png", 10s, [&](const Image& i) { return shows(i, menu, "PlayButton"); });
    ASSERT_TRUE(shows(img, menu, "PlayButton")) << "Enter did not accept the notice";

    // Down to the middle swatch, left to the blue one.
    key("Down Left Return");
    img = desktop.waitFor(work / "keys-blue.png", 10s, [&](const Image& i) { return shows(i, menu, "ColourMark3"); });
    EXPECT_TRUE(shows(img, menu, "ColourMark3")) << "the chosen colour is not marked";
    EXPECT_FALSE(shows(img, menu, "ColourMark4")) << "another colour is marked";
    // Up to play, up to the store buttons, left to the sound button.
    key("Up Up Left Return");
    img = desktop.waitFor(shots / "screenshot-keys-sound-off.png", 10s, [&](const Image& i) { return shows(i, menu, "SoundOffLit", 0.25); });
    EXPECT_TRUE(shows(img, menu, "SoundOffLit", 0.25)) << "the sound switch does not show OFF";
    EXPECT_FALSE(shows(img, menu, "SoundOnLit", 0.25)) << "the sound switch still shows ON";
    key("Return");
    img = desktop.waitFor(work / "keys-sound-on.png", 10s, [&](const Image& i) { return shows(i, menu, "SoundOnLit", 0.25); });
    EXPECT_TRUE(shows(img, menu, "SoundOnLit", 0.25)) << "the sound switch does not show ON again";

    // Esc on the first page asks; Esc again stays.
    key("Escape");
    img = desktop.shot(shots / "screenshot-keys-quit-prompt.png");
    const ui::Rect stay = ui::place("center", 120, 50, 200, 64, kW, kH);
    EXPECT_GT(img.share(inner(stay), 0.85f, 0.55f, 0.08f), 0.5) << "no question before quitting, STAY chosen";
    key("Escape");
    ASSERT_EQ(::waitpid(game, nullptr, WNOHANG), 0) << "Esc on the first page quit without asking";
    img = desktop.shot(work / "keys-stayed.png");
    EXPECT_LT(img.share(inner(stay), 0.85f, 0.55f, 0.08f), 0.2) << "the question stayed";

    // Right and Down from the sound button come back to play; then the mode page and the list.
    key("Right Down Up Return");
    img = desktop.waitFor(work / "keys-modes.png", 10s, [&](const Image& i) { return shows(i, menu, "CareerButton"); });
    ASSERT_TRUE(shows(img, menu, "CareerButton")) << "no mode page";
    key("Return");
    img = desktop.waitFor(shots / "screenshot-keys-levels.png", 10s, [&](const Image& i) { return shows(i, menu, "Level1Button"); });
    ASSERT_TRUE(shows(img, menu, "Level1Button")) << "no level list";
    key("Escape");
    img = desktop.waitFor(work / "keys-levels-back.png", 15s, [&](const Image& i) { return shows(i, menu, "CareerButton"); });
    ASSERT_TRUE(shows(img, menu, "CareerButton")) << "Esc did not go back to the mode page";
    std::this_thread::sleep_for(2500ms);  // past the back sequence's cover
    key("Escape");
    img = desktop.waitFor(work / "keys-modes-back.png", 15s, [&](const Image& i) { return shows(i, menu, "PlayButton"); });
    ASSERT_TRUE(shows(img, menu, "PlayButton")) << "Esc did not go back to the first page";
    std::this_thread::sleep_for(2500ms);
    img = rideLevelOne([&] { key("Return"); }, "keys-2");  // the focus is back on play
    ASSERT_TRUE(shows(img, play, "PauseButton")) << "Enter on level 1 did not start it";
    // Space brakes the bike; it presses no button while riding.
    key("space Right space");
    img = desktop.shot(work / "keys-space-riding.png");
    EXPECT_TRUE(shows(img, play, "PauseButton")) << "Space pressed the pause button while riding";

    key("Escape");
    img = desktop.waitFor(work / "keys-paused.png", 10s, [&](const Image& i) { return shows(i, play, "ResumeButton"); });
    ASSERT_TRUE(shows(img, play, "ResumeButton")) << "Esc did not pause";
    std::this_thread::sleep_for(2500ms);
    key("Escape");
    img = desktop.waitFor(work / "keys-resumed.png", 10s, [&](const Image& i) { return shows(i, play, "PauseButton"); });
    ASSERT_TRUE(shows(img, play, "PauseButton")) << "Esc did not resume";
    key("p");
    img = desktop.waitFor(work / "keys-paused-2.png", 10s, [&](const Image& i) { return shows(i, play, "ResumeButton"); });
    std::this_thread::sleep_for(2500ms);
    key("Down Down Down Return");  // restart, settings, main menu
    img = desktop.waitFor(work / "keys-back.png", 90s, [&](const Image& i) { return shows(i, menu, "PlayButton"); });
    EXPECT_TRUE(shows(img, menu, "PlayButton")) << "not back on the menu";
    quit();
}

// What the menu sounds like, recorded as the player hears it: its music from the start, and
// each press of a button heard over it. The press sound is bright, where the music has
// next to nothing, so a short stretch that is mostly bright is a press.
TEST_F(PlayedInAWindow, TheMenuPlaysMusicAndAPressOfAButtonIsHeard) {
    const fs::path recording = work / "menu.wav";
    launch({"--record-audio", recording.string()});
    const std::string menu = "main-menu.json";
    Image img = desktop.waitFor(work / "menu.png", 60s, [&](const Image& i) { return shows(i, menu, "AcceptButton"); });
    ASSERT_TRUE(shows(img, menu, "AcceptButton")) << "no privacy notice with its accept button";
    std::this_thread::sleep_for(2s);
    desktop.click(element(menu, "AcceptButton").rect);
    img = desktop.waitFor(work / "accepted.png", 10s, [&](const Image& i) { return shows(i, menu, "PlayButton"); });
    ASSERT_TRUE(shows(img, menu, "PlayButton")) << "the notice did not go";
    std::this_thread::sleep_for(1500ms);
    quit();

    const test::WavData wav = test::readWav(recording.string());
    ASSERT_TRUE(wav.error.empty()) << wav.error;
    // 20 ms windows, every 10 ms: how loud, and how much of it is bright.
    const std::size_t w = wav.sampleRate / 50, hop = wav.sampleRate / 100;
    std::vector<float> level, bright;
    for (std::size_t at = 0; at + w <= wav.mono.size(); at += hop) {
        level.push_back(audio::rms(wav.mono.data() + at, w));
        bright.push_back(audio::bandShare(wav.mono.data() + at, w, wav.sampleRate, 3000, 8000));
    }
    auto pressAt = [&](std::size_t i) { return level[i] > 0.01f && bright[i] > 0.3f; };
    std::size_t firstPress = level.size();
    for (std::size_t i = 0; i < level.size() && firstPress == level.size(); ++i)
        if (pressAt(i)) firstPress = i;
    ASSERT_LT(firstPress, level.size()) << "no press was heard in " << wav.seconds() << " s";
    // The two seconds before the press: the music plays, with nothing of the press in it.
    ASSERT_GE(firstPress, 200u) << "a press was heard before the button was pressed";
    std::size_t sounding = 0;
    for (std::size_t i = firstPress - 200; i < firstPress - 10; ++i) sounding += level[i] > 0.01f;
    EXPECT_GT(sounding, 180u) << "the menu's music was not playing before the press";
    // And it plays on after the press.
    std::size_t after = 0, count = 0;
    for (std::size_t i = firstPress + 30; i < std::min(level.size(), firstPress + 130); ++i, ++count) after += level[i] > 0.01f;
    EXPECT_GT(after, count * 9 / 10) << "the music stopped after the press";
}

// The way shows on the play screen: the minimap in its corner with the bike in the middle, the
// next checkpoint on it and the line of the way there, and the pointer to that checkpoint at
// the top.
TEST_F(PlayedInAWindow, TheMinimapAndThePointerShowTheWay) {
    launch({"--level", "1", "--no-touch-controls"});
    const std::string play = "game-play.json";
    Image img = desktop.waitFor(work / "level.png", 90s, [&](const Image& i) { return shows(i, play, "PauseButton"); });
    ASSERT_TRUE(shows(img, play, "PauseButton")) << "level 1 did not start";
    const ui::Rect map = element(play, "Minimap").rect;
    const ui::Rect middle{map.x + map.w / 2 - 20, map.y + map.h / 2 - 20, 40, 40};
    auto wayShown = [&](const Image& i) {
        return i.share(middle, 1, 0.85f, 0.1f, 50) > 0.03 && i.share(map, 0.2f, 1, 0.45f, 50) > 0.002 &&
               i.share(map, 0.2f, 0.9f, 1, 50) > 0.004 && i.share(element(play, "Pointer").rect, 0.2f, 1, 0.45f, 50) > 0.1;
    };
    img = desktop.waitFor(shots / "screenshot-wayfinding.png", 20s, wayShown);
    EXPECT_GT(img.share(middle, 1, 0.85f, 0.1f, 50), 0.03) << "no bike mark in the middle of the map";
    EXPECT_GT(img.share(map, 0.2f, 1, 0.45f, 50), 0.002) << "no checkpoint on the map";
    EXPECT_GT(img.share(map, 0.2f, 0.9f, 1, 50), 0.004) << "no way to the checkpoint on the map";
    EXPECT_GT(img.share(element(play, "Pointer").rect, 0.2f, 1, 0.45f, 50), 0.1) << "no pointer";
    EXPECT_GT(img.spread(map), 15) << "the map shows no streets";
    quit();
}

std::vector<std::string> lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The ride is recorded as it goes; played again headless, it ends where it ended in the window:
// the same outcome, level time and bike position, to the bit, and the same trace step by step.
TEST_F(PlayedInAWindow, LevelOneCompletesUnderTheAutopilotAndReplaysHeadlessToTheBit) {
    if (capture(bikechase() + " --help 2>&1").find("--autopilot") == std::string::npos)
        GTEST_SKIP() << bikechase() << " has no --autopilot for the window yet";
    // A fixed frame time makes the ride the one the autopilot rides headless.
    launch({"--level", "1", "--autopilot", "--frame-dt", "0.0166667", "--trace", (work / "window.jsonl").string()});
    const std::string play = "game-play.json";
    // About two minutes of game time; a slow software renderer stretches them.
    Image img = desktop.waitFor(shots / "screenshot-level-complete.png", 600s, [&](const Image& i) {
        return shows(i, play, "NextLevelButton") && shows(i, play, "DoneMenuButton");
    });
    EXPECT_TRUE(shows(img, play, "NextLevelButton")) << "no level-complete panel";
    EXPECT_FALSE(shows(img, play, "WatchVideoButton")) << "that is the game-over panel";

    // Watch it again from the panel: the ride plays in the window with its caption band over the
    // top; Esc comes back to the panel.
    const ui::Rect watchButton{640 - 160, 360 + 182 - 20, 320, 40};
    desktop.click(watchButton);
    const ui::Rect band{0, 72, float(kW), 28};
    Image watching = desktop.waitFor(work / "watching.png", 20s, [&](const Image& i) {
        return !shows(i, play, "NextLevelButton") && i.share(band, 0, 0, 0, 30) > 0.5;
    });
    ASSERT_FALSE(shows(watching, play, "NextLevelButton")) << "Watch replay did not start the replay";
    std::this_thread::sleep_for(2s);
    watching = desktop.shot(shots / "screenshot-watch-replay.png");
    // A loaded machine draws the replay slowly: it has some seconds to show the ride moving on.
    const Image later = desktop.waitFor(work / "watching-later.png", 15s, [&](const Image& i) {
        return i.difference(watching, {0, 150, float(kW), 400}) > 1.0;
    });
    EXPECT_GT(later.difference(watching, {0, 150, float(kW), 400}), 1.0) << "the replay does not move";
    desktop.x("xdotool key Escape");
    img = desktop.waitFor(work / "back-to-panel.png", 30s, [&](const Image& i) { return shows(i, play, "NextLevelButton"); });
    EXPECT_TRUE(shows(img, play, "NextLevelButton")) << "Esc did not come back to the level-complete panel";
    quit();

    const fs::path last = work / "data/replays/level-1-last.json";
    ASSERT_TRUE(fs::exists(last)) << "the ride was not recorded";
    EXPECT_TRUE(fs::exists(work / "data/replays/level-1-best.json")) << "the first completed ride is the best";
    std::ifstream in(last);
    const Json recorded = Json::parse(in)["ride"];
    ASSERT_EQ(recorded.value("outcome", ""), "complete");
    ASSERT_TRUE(recorded["levelTime"].is_number());

    const std::string out = capture("'" + bikechase() + "' sim --replay '" + last.string() + "' --trace '" +
                                    (work / "replay.jsonl").string() + "' 2>'" + (work / "replay.err").string() + "'");
    Json replayed;
    ASSERT_NO_THROW(replayed = Json::parse(out)) << out;
    EXPECT_EQ(replayed["outcome"], "complete");
    EXPECT_EQ(replayed["levelTime"], recorded["levelTime"]);
    EXPECT_EQ(replayed["bike"], recorded["bike"]) << "the bike ended elsewhere";
    EXPECT_EQ(replayed, recorded);

    // The window's trace goes on after the outcome, until the window closes.
    const auto window = lines(work / "window.jsonl"), replay = lines(work / "replay.jsonl");
    ASSERT_EQ(static_cast<long>(replay.size()), recorded["physicsSteps"].get<long>());
    ASSERT_GE(window.size(), replay.size());
    for (std::size_t i = 0; i < replay.size(); ++i) ASSERT_EQ(replay[i], window[i]) << "step " << i;

    // A second ride, on the keyboard: the first one's ghost rides beside it, glowing pale cyan.
    launch({"--level", "1"});
    Image img2 = desktop.waitFor(work / "second.png", 90s, [&](const Image& i) { return shows(i, play, "PauseButton"); });
    ASSERT_TRUE(shows(img2, play, "PauseButton")) << "level 1 did not start again";
    desktop.x("xdotool keydown Up");
    std::this_thread::sleep_for(2500ms);
    img2 = desktop.shot(shots / "screenshot-ghost.png");
    desktop.x("xdotool keyup Up");
    // Without a ghost about 0.00005 of the view reads as its colour; a far ghost covers 0.0008.
    EXPECT_GT(img2.ghostShare({0, 100, float(kW), 460}), 0.0003) << "no ghost to be seen";
    quit();
}

// Full screen takes the whole screen at its own size: the frame fills it and a click lands on
// the button drawn under it. F11 goes back to the window's size and place.
TEST_F(PlayedFullScreen, FullScreenFillsTheScreenAndClicksLandWhereTheButtonsShow) {
    launch({"--fullscreen"});
    const std::string menu = "main-menu.json";
    auto big = [&](const std::string& name) { return element(menu, name, screenW, screenH); };
    auto showsBig = [&](const Image& i, const std::string& name) {
        const Element e = big(name);
        return i.share(inner(e.rect), e.r, e.g, e.b) >= 0.5;
    };
    Image img = desktop.waitFor(work / "full.png", 60s, [&](const Image& i) { return showsBig(i, "AcceptButton"); });
    ASSERT_EQ(img.w, screenW);
    ASSERT_TRUE(showsBig(img, "AcceptButton")) << "the privacy notice is not where a full-screen frame has it";
    EXPECT_GT(img.share(big("Title").rect, 1, 0.8f, 0.2f, 60), 0.05) << "no title where a full-screen frame has it";
    EXPECT_GT(img.spread({0, float(screenH) * 0.8f, float(screenW), float(screenH) * 0.2f}), 3)
        << "the bottom of the screen is empty: the frame does not fill it";
    const ui::Rect accept = big("AcceptButton").rect;
    desktop.x("xdotool mousemove " + std::to_string(int(accept.x + accept.w / 2)) + " " +
              std::to_string(int(accept.y + accept.h / 2)) + " click 1");
    desktop.x("xdotool mousemove 960 1070");
    img = desktop.waitFor(work / "full-accepted.png", 10s, [&](const Image& i) { return showsBig(i, "PlayButton"); });
    EXPECT_TRUE(showsBig(img, "PlayButton")) << "the click on the accept button did not land on it";
    auto geometry = [&] {
        return capture("DISPLAY=" + desktop.display() + " xdotool search --name 'Bike Chase' getwindowgeometry");
    };
    EXPECT_NE(geometry().find("Geometry: 1920x1080"), std::string::npos) << geometry();
    desktop.x("xdotool key F11");
    std::this_thread::sleep_for(1s);
    EXPECT_NE(geometry().find("Geometry: 1280x720"), std::string::npos) << "F11 did not go back to the window: " << geometry();
    quit();
}


// The level's files read slowly on the loading thread: the window draws on meanwhile (the bar
// shows, and no frame waits for the read), then the level starts.
TEST_F(PlayedInAWindow, ASlowSceneReadLeavesTheWindowDrawingThenTheLevelStarts) {
    constexpr int kReadMs = 4000;
    const fs::path times = work / "frame-times.txt";
    launch({"--level", "1", "--memory-settings", "--frame-times", times.string()},
           {"BC_SLOW_SCENE_READ_MS=" + std::to_string(kReadMs)});
    Image img = desktop.waitFor(shots / "screenshot-loading.png", 10s, [&](const Image& i) { return barFilled(i) >= 0; });
    EXPECT_GE(barFilled(img), 0) << "no bar while the level's files were read";
    img = desktop.waitFor(work / "loaded.png", 90s, [&](const Image& i) { return shows(i, "game-play.json", "PauseButton"); });
    EXPECT_TRUE(shows(img, "game-play.json", "PauseButton")) << "the level did not start after the read";
    quit();
    std::ifstream in(times);
    std::vector<double> frames;
    for (std::string line; std::getline(in, line);) frames.push_back(std::stod(line));
    ASSERT_FALSE(frames.empty());
    EXPECT_LT(*std::max_element(frames.begin(), frames.end()), kReadMs / 2) << "a frame waited for the read";
}

TEST_F(PlayedInAWindow, AStreetMapBuiltAtTheStartShowsAFillingBarAndThenTheLevel) {
    // No map shipped and none cached: the level's map has to be built.
    const fs::path assets = work / "assets";
    fs::create_directories(assets);
    for (const char* folder : {"scenes", "templates", "config"})
        fs::copy(kSource / "assets" / folder, assets / folder, fs::copy_options::recursive);
    launch({"--level", "1", "--memory-settings"},
           {"BIKECHASE_ASSETS=" + assets.string(), "BC_CACHE_DIR=" + (work / "cache").string()});
    const std::string play = "game-play.json";
    std::vector<double> fills;
    double kept = 1;
    Image img;
    for (auto until = std::chrono::steady_clock::now() + 120s; std::chrono::steady_clock::now() < until;) {
        const Image next = desktop.shot(work / "shot.png");
        if (next.w != kW) continue;
        const double filled = barFilled(next);
        if (filled < 0 && !fills.empty()) break;
        if (filled >= 0) {
            // The picture kept is the one with the bar nearest half full.
            if (fills.empty() || std::fabs(filled - 0.5) < kept) {
                kept = std::fabs(filled - 0.5);
                fs::copy_file(work / "shot.png", shots / "screenshot-street-map.png", fs::copy_options::overwrite_existing);
            }
            fills.push_back(filled);
            // Keys pressed well before the level starts are not taken: no pause panel later.
            if (filled <= 0.5) desktop.x("xdotool key p");
        }
        img = next;
    }
    ASSERT_FALSE(fills.empty()) << "no bar while the map was built";
    // The bar fills for the level's scene, then again for its map: the window drew on while the
    // map was built, the bar moved, and each time only forward.
    std::vector<std::vector<double>> phases{{}};
    for (const double f : fills) {
        if (!phases.back().empty() && f < phases.back().back()) phases.emplace_back();
        phases.back().push_back(f);
    }
    EXPECT_LE(phases.size(), 2u) << "the bar went back more than once";
    EXPECT_GT(phases.back().back(), phases.back().front()) << "the bar stood still";
    img = desktop.waitFor(shots / "screenshot-street-map-done.png", 30s, [&](const Image& i) { return shows(i, play, "PauseButton"); });
    EXPECT_TRUE(shows(img, play, "PauseButton")) << "the level did not follow the bar, or a key pressed before it paused it";
    EXPECT_TRUE(fs::exists(work / "cache")) << "the map built was not kept";
    quit();
}

}  // namespace
}  // namespace bc
