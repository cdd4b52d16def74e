/*
 * Checks how loud a sound ends up and how stored volumes become a mix. A Mix holds a master and
 * one volume per group, and its gain multiplies them with the game's volume and the source's own.
 * readStoredMix builds such a mix from a settings store and collects a warning for a value it
 * can't use as it stands, while storeVolume writes the values that it reads. Each case starts from
 * a fresh Mix or store, so defaults show through wherever nothing was set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/audio/audio_mix.h"
#include "engine/audio/volume_settings.h"
#include "engine/headless/memory_settings.h"

namespace bc {
namespace {

using audio::Mix;
using audio::VolumeGroup;

// Master, group and game volume are held to 0 to 1. The source's own is cut off only below, so it
// may lift a sound above its group's level.
TEST(AudioMix, GainIsMasterTimesGroupTimesGameVolumeTimesSource) {
    struct Case {
        const char* what;
        std::optional<float> master, group;  // none: left at its default
        VolumeGroup g;
        float source, game, gain;
    };
    // For example, 0.5 * 0.8 * 0.5 * 1 gives 0.2, and a source of 1.2 in a group at 0.5 gives 0.6,
    // where a source held to 1 would give 0.5.
    const Case cases[] = {
        {"all at their defaults", {}, {}, VolumeGroup::Engine, 1, 1, 1},
        {"music sits under the rest by default", {}, {}, VolumeGroup::Music, 1, 1, 0.6f},
        {"each factor counts", 0.5f, 0.8f, VolumeGroup::Effects, 0.5f, 1, 0.2f},
        {"the sound switch off silences every group", 1, 1, VolumeGroup::Ui, 1, 0, 0},
        {"master 0 silences", 0, 1, VolumeGroup::Siren, 1, 1, 0},
        {"a group at 0 silences", 1, 0, VolumeGroup::Engine, 1, 1, 0},
        {"a master above 1 is held to 1", 3, 1, VolumeGroup::Engine, 1, 1, 1},
        {"a group below 0 is held to 0", 1, -0.5f, VolumeGroup::Effects, 1, 1, 0},
        {"a game volume above 1 is held to 1", 1, 1, VolumeGroup::Engine, 0.5f, 2, 0.5f},
        {"a source below 0 is silent", 1, 1, VolumeGroup::Engine, -1, 1, 0},
        {"a source above 1 stands as set", 1, 0.5f, VolumeGroup::Engine, 1.2f, 1, 0.6f},
        {"not a number is silent", NAN, 1, VolumeGroup::Engine, 1, 1, 0},
    };
    for (const Case& c : cases) {
        Mix mix;
        // An unset value is skipped rather than set to 1, because the music's default is 0.6.
        if (c.master) mix.setMaster(*c.master);
        if (c.group) mix.setGroup(c.g, *c.group);
        EXPECT_NEAR(mix.gain(c.g, c.source, c.game), c.gain, 1e-6f) << c.what;
    }
}

TEST(AudioMix, MusicComesInGentlyAndTheRestAtOnce) {
    struct Case {
        VolumeGroup g;
        float seconds, share;
    };
    // Music rises evenly over 1.5 s, so 0.75 s gives 0.75 / 1.5 = 0.5, and it stays at 1 from then
    // on. The other groups are at full share from second 0.
    const Case cases[] = {
        {VolumeGroup::Music, 0, 0},     {VolumeGroup::Music, 0.75f, 0.5f}, {VolumeGroup::Music, 1.5f, 1},
        {VolumeGroup::Music, 60, 1},    {VolumeGroup::Engine, 0, 1},       {VolumeGroup::Ui, 0, 1},
        {VolumeGroup::Effects, 0, 1},   {VolumeGroup::Siren, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(audio::fadeIn(c.g, c.seconds), c.share) << audio::volumeGroupName(c.g) << " after " << c.seconds << " s";
}

// Names go to a group and back unchanged. Case counts and spaces are not trimmed, so a near miss
// is no group at all.
TEST(AudioMix, GroupsAreKnownByTheirNamesOnly) {
    for (const char* name : {"engine", "effects", "siren", "music", "ui"}) {
        const auto g = audio::parseVolumeGroup(name);
        ASSERT_TRUE(g) << name;
        EXPECT_STREQ(audio::volumeGroupName(*g), name);
    }
    for (const char* name : {"", "Music", "music ", "sfx"}) EXPECT_FALSE(audio::parseVolumeGroup(name)) << "'" << name << "'";
}

TEST(StoredVolumes, GoodValuesAreReadAndBadOnesFallBackWithoutLosingWhatIsStored) {
    struct Case {
        const char* key;
        const char* stored;  // null: a whole number is stored instead
        float expected;
        bool warns;
    };
    // Text that is not wholly a number falls back to the default, as "0.3x" gives 0.6 and not 0.3.
    // A negative value does so too: -0.1 gives the engine's default of 1, where setGroup would
    // hold it to 0.
    const Case cases[] = {
        {"MasterVolume", "0.25", 0.25f, false},
        {"EngineVolume", "0", 0, false},
        {"EffectsVolume", "1", 1, false},
        {"SirenVolume", "1.5", 1, true},
        {"MusicVolume", "loud", 0.6f, true},
        {"MusicVolume", "0.3x", 0.6f, true},
        {"MusicVolume", "nan", 0.6f, true},
        {"EngineVolume", "-0.1", 1, true},
        {"EffectsVolume", nullptr, 1, true},
        {"MusicVolume", "", 0.6f, true},
    };
    for (const Case& c : cases) {
        MemorySettings store;
        if (c.stored) store.setString(c.key, c.stored);
        else store.setInt(c.key, 1);
        std::vector<std::string> warnings;
        const Mix mix = audio::readStoredMix(store, warnings);
        const float got = std::string(c.key) == "MasterVolume" ? mix.master()
                          : std::string(c.key) == "EngineVolume" ? mix.group(VolumeGroup::Engine)
                          : std::string(c.key) == "EffectsVolume" ? mix.group(VolumeGroup::Effects)
                          : std::string(c.key) == "SirenVolume" ? mix.group(VolumeGroup::Siren)
                                                                 : mix.group(VolumeGroup::Music);
        const std::string what = std::string(c.key) + " = " + (c.stored ? c.stored : "(a number)");
        EXPECT_FLOAT_EQ(got, c.expected) << what;
        // Stops the test here on a wrong count, since the first warning is indexed next. Keys that
        // are not stored must bring no warning.
        ASSERT_EQ(warnings.size(), c.warns ? 1u : 0u) << what;
        if (c.warns) {
            EXPECT_NE(warnings[0].find(std::string("'") + c.key + "'"), std::string::npos) << warnings[0];
        }
        // Nothing is written over, so a later version that reads the value better still has it.
        EXPECT_EQ(store.getString(c.key), c.stored ? std::optional<std::string>(c.stored) : std::nullopt) << what;
    }
}

TEST(StoredVolumes, AStoredVolumeIsReadBackAndTheUiHasNoKey) {
    MemorySettings store;
    // No group stands for the master volume.
    EXPECT_TRUE(audio::storeVolume(store, std::nullopt, 0.4f));
    // Reads back as 1 and without a warning, though a stored 1.5 does warn above: the value is
    // held to the range before it is written.
    EXPECT_TRUE(audio::storeVolume(store, VolumeGroup::Music, 2.0f));
    EXPECT_TRUE(audio::storeVolume(store, VolumeGroup::Siren, 0.125f));
    // The refusal is told by the return value, and the interface group then keeps its default of
    // 1.
    EXPECT_FALSE(audio::storeVolume(store, VolumeGroup::Ui, 0.5f));
    std::vector<std::string> warnings;
    const Mix mix = audio::readStoredMix(store, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_FLOAT_EQ(mix.master(), 0.4f);
    EXPECT_FLOAT_EQ(mix.group(VolumeGroup::Music), 1.0f);
    EXPECT_FLOAT_EQ(mix.group(VolumeGroup::Siren), 0.125f);
    EXPECT_FLOAT_EQ(mix.group(VolumeGroup::Engine), 1.0f);
    EXPECT_FLOAT_EQ(mix.group(VolumeGroup::Ui), 1.0f);
}

}  // namespace
}  // namespace bc
