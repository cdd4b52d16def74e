// The window's settings in the store: read at start, a damaged value told and left alone with
// the default used, each choice written under its own key and read back (the volumes as the
// sound's mix reads them).
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "engine/headless/memory_settings.h"
#include "engine/audio/volume_settings.h"
#include "frontends/window/settings_apply.h"
#include "frontends/window/window_settings.h"

namespace bc {
namespace {

TEST(WindowSettings, ReadsStoredChoicesAndKeepsTheDefaultForADamagedOne) {
    MemorySettings store;
    store.setInt("FullScreen", 1);
    store.setInt("TextSize", 130);
    // One stored value that can't be used, and the exact warning expected for it. The variant lets
    // a row store either a number or text, as FrameCap's "fast" needs.
    struct Damaged {
        const char* key;
        std::variant<int, const char*> value;
        const char* warning;
    };
    // Each row breaks its setting's rule in its own way: below the range, not a number, not a
    // flag, past the last quality. The texts spell out the defaults, so changing a default means
    // changing them here too.
    const Damaged damaged[] = {
        {"ResolutionScale", 20, "settings: ResolutionScale holds 20, not a number from 50 to 100; using 100"},
        {"FrameCap", "fast", "settings: FrameCap holds 'fast', not a number from 0 to 1000; using 60"},
        {"VSync", 2, "settings: VSync holds 2, not 0 or 1; using 1"},
        {"GraphicsQuality", 3, "settings: GraphicsQuality holds 3, not low, medium or high; using medium"},
    };
    for (const Damaged& d : damaged) {
        if (std::holds_alternative<int>(d.value)) store.setInt(d.key, std::get<int>(d.value));
        else store.setString(d.key, std::get<const char*>(d.value));
    }
    std::vector<std::string> warnings;
    const WindowSettings s = loadWindowSettings(store, warnings);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.textSize, 130);
    // Compared with a default-constructed WindowSettings, so these checks follow the defaults by
    // themselves.
    const WindowSettings defaults;
    EXPECT_EQ(s.resolutionScale, defaults.resolutionScale);
    EXPECT_EQ(s.frameCap, defaults.frameCap);
    EXPECT_EQ(s.vsync, defaults.vsync);
    EXPECT_EQ(s.quality, defaults.quality);
    EXPECT_TRUE(s.qualityChosen) << "a damaged quality is told and kept, not measured over";
    // This read shares the warnings vector, so an empty store must add nothing to it, or the
    // comparison below fails.
    EXPECT_FALSE(loadWindowSettings(MemorySettings{}, warnings).qualityChosen) << "a first run measures";
    std::vector<std::string> expected;
    for (const Damaged& d : damaged) expected.emplace_back(d.warning);
    // Both lists are sorted because the order in which the settings are read is not part of the
    // test.
    std::sort(warnings.begin(), warnings.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(warnings, expected);
    EXPECT_EQ(store.getString("FrameCap"), "fast") << "nothing saved is overwritten by reading";
}

TEST(WindowSettings, EachChoiceIsWrittenUnderItsKeyAndReadBack) {
    // The values differ from the defaults where the test above shows those, such as 70 against 100
    // for the scale, so a choice that was lost would show. The zeros for the siren and the frame
    // cap must come back as real choices, not as missing ones.
    WindowSettings s;
    s.masterVolume = 35;
    s.sirenVolume = 0;
    s.fullscreen = true;
    s.resolutionScale = 70;
    s.frameCap = 0;
    s.vsync = false;
    s.quality = Quality::Low;
    s.touchControls = false;
    s.textSize = 125;
    MemorySettings store;
    store.setString("EngineVolume", "1.4");  // damaged, and no choice of the player's touches it
    // Going through the tables covers a setting added to them later. EngineVolume is skipped
    // because saving it would replace the damaged text that the checks below need.
    for (const IntSetting& i : intSettings())
        if (i.key != "EngineVolume") saveWindowSetting(s, i.key, store);
    for (const FlagSetting& f : flagSettings()) saveWindowSetting(s, f.key, store);
    // The quality has its own key and is saved by a call of its own, apart from the two loops.
    saveWindowSetting(s, kQualityKey, store);
    std::vector<std::string> warnings;
    WindowSettings back = loadWindowSettings(store, warnings);
    // The volumes are taken from the mix the audio code reads, after the other settings are
    // loaded. Both reads add to the same warnings, so the damaged volume must be told once in all,
    // not once by each.
    takeVolumes(audio::readStoredMix(store, warnings), back);
    EXPECT_EQ(warnings.size(), 1u) << "the damaged engine volume";
    EXPECT_EQ(store.getString("EngineVolume"), "1.4");
    EXPECT_EQ(back.masterVolume, 35);
    EXPECT_EQ(back.sirenVolume, 0);
    EXPECT_EQ(back.engineVolume, 100) << "the damaged one at its default";
    EXPECT_EQ(back.musicVolume, 60) << "music's default sits under the rest";
    // Percentages become gains from 0 to 1: 35 gives 0.35 and music's default of 60 gives 0.6.
    const audio::Mix mix = mixOf(back, audio::Mix{});
    EXPECT_FLOAT_EQ(mix.master(), 0.35f);
    EXPECT_FLOAT_EQ(mix.group(audio::VolumeGroup::Siren), 0);
    EXPECT_FLOAT_EQ(mix.group(audio::VolumeGroup::Music), 0.6f);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_EQ(back.resolutionScale, 70);
    EXPECT_EQ(back.frameCap, 0);
    EXPECT_FALSE(back.vsync);
    EXPECT_EQ(back.quality, Quality::Low);
    EXPECT_TRUE(back.qualityChosen);
    EXPECT_FALSE(back.touchControls);
    EXPECT_EQ(back.textSize, 125);
}

// The command line's choices hold over the stored ones for the run; a quality asked for is not
// measured over.
TEST(WindowSettings, TheCommandLineHoldsOverTheStoreForTheRun) {
    MemorySettings store;
    store.setInt("FrameCap", 30);
    store.setInt("ResolutionScale", 80);
    store.setInt("VSync", 1);
    WindowOptions o;
    o.maxFps = 0;
    // The given flag is what makes the 0 count as asked for, so it replaces the stored 30.
    o.given.maxFps = true;
    // Its given flag is not set, so the stored 1 holds and vsync stays on.
    o.vsync = false;
    o.resolutionScale = 50;  // not given: the stored one holds
    // The quality is set here without a given flag and still has to win; the store holds none, so
    // qualityChosen can only come from this option.
    o.quality = Quality::High;
    std::vector<std::string> warnings;
    const WindowSettings s = runSettings(o, store, nullptr, warnings);
    EXPECT_EQ(s.frameCap, 0);
    EXPECT_TRUE(s.vsync);
    EXPECT_EQ(s.resolutionScale, 80);
    EXPECT_EQ(s.quality, Quality::High);
    EXPECT_TRUE(s.qualityChosen);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(store.getInt("FrameCap"), 30) << "a choice for the run is not stored";
}

}  // namespace
}  // namespace bc
