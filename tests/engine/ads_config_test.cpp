/*
 * Checks how the ad and store settings are read, validated and put to use. Values from a JSON text
 * are laid over built-in defaults, an absent file gives the defaults alone, and bad input ends in
 * a ConfigError that names the file and, where there is one, the field. The store links are then
 * built from such settings, with their values percent-encoded. Installing a config changes state
 * shared by the whole process, so the test that does so puts the defaults back at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ads/ads_config.h"
#include "settings_fixture.h"

using namespace bc;

namespace {

TEST(AdsConfig, TheShippedFileLoads) {
    const AdsConfig c = loadAdsConfig(adsConfigPath(BC_ASSET_DIR));
    EXPECT_EQ(c.store.host, "play.google.com");
    // The identifiers are only required to be present, so they can be changed in the shipped file
    // without touching this test.
    EXPECT_FALSE(c.ids.BannerID.empty());
    EXPECT_FALSE(c.ids.InterstitialID.empty());
    EXPECT_FALSE(c.ids.RewardedVideoID.empty());
    EXPECT_FALSE(c.ids.VexaID.empty());
    EXPECT_GE(c.simulation.fillRate, 0.0);
}

TEST(AdsConfig, AnAbsentFileGivesTheDefaults) {
    bc::test::TempDir dir;
    // Nothing is written to the folder, so the path names a file that doesn't exist.
    const AdsConfig c = loadAdsConfig((dir / "ads.json").string());
    const AdsConfig d;
    EXPECT_EQ(c.ids.BannerID, d.ids.BannerID);
    EXPECT_EQ(c.store.package, d.store.package);
    EXPECT_EQ(c.simulation.loadDelay, d.simulation.loadDelay);
}

TEST(AdsConfig, AFileThatCannotBeReadAsTextIsAConfigError) {
    bc::test::TempDir dir;
    struct Case { std::string path; const char* says; };
    // Both paths exist but aren't regular files. Reading /dev/zero would never reach an end, so it
    // has to be refused by its kind before any reading starts.
    const Case cases[] = {
        {dir.path.string(), "expected a regular file, found a folder"},
        {"/dev/zero", "/dev/zero: expected a regular file, found a character device"},
    };
    for (const Case& c : cases) {
        try {
            loadAdsConfig(c.path);
            ADD_FAILURE() << "read " << c.path;
        } catch (const ConfigError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.path << " -> " << e.what();
        }
    }
}

TEST(AdsConfig, FileValuesReplaceDefaultsFieldByField) {
    // The seed is 2^32 - 1, the largest that fits in 32 bits, and a showSeconds of 0 is a valid
    // lower bound.
    const AdsConfig c = parseAdsConfig(R"({"VexaID": "42", "store": {"developer": "Me & You"},
        "simulation": {"fillRate": 0.25, "videoResult": "skipped", "seed": 4294967295, "showSeconds": 0}})",
                                       "ads.json");
    EXPECT_EQ(c.ids.VexaID, "42");
    EXPECT_EQ(c.ids.BannerID, AdIdentifiers{}.BannerID);
    EXPECT_EQ(c.store.developer, "Me & You");
    // The text has a store object but no host in it, so the default host must survive: merging
    // goes field by field, not record by record.
    EXPECT_EQ(c.store.host, "play.google.com");
    EXPECT_EQ(c.simulation.fillRate, 0.25);
    EXPECT_EQ(c.simulation.videoResult, ShowResult::Skipped);
    EXPECT_EQ(c.simulation.seed, 4294967295u);
    EXPECT_EQ(c.simulation.showSeconds, 0.0);
}

TEST(AdsConfig, BadValuesNameTheFileAndTheField) {
    struct Case {
        const char* json;
        const char* says;
    };
    // Nested fields are reported with a dotted path. Keys are case-sensitive, so BannerId is
    // unknown beside BannerID, and the seed 4294967296 is one past the largest accepted.
    const Case cases[] = {
        {"{", "cfg.json: not valid JSON"},
        {"[]", "cfg.json: expected a JSON object"},
        {R"({"BannerId": "x"})", R"(cfg.json: field "BannerId": unknown field)"},
        {R"({"BannerID": 5})", R"(cfg.json: field "BannerID": expected a non-empty text)"},
        {R"({"VexaID": ""})", R"(cfg.json: field "VexaID": expected a non-empty text)"},
        {R"({"store": "x"})", R"(cfg.json: field "store": expected an object)"},
        {R"({"store": {"hots": "x"}})", R"(cfg.json: field "store.hots": unknown field)"},
        {R"({"store": {"host": "evil.test/path?"}})", R"(cfg.json: field "store.host": expected a bare host name)"},
        {R"({"simulation": {"fillRate": 1.5}})", R"(cfg.json: field "simulation.fillRate": expected a number from 0 to 1)"},
        {R"({"simulation": {"fillRate": "all"}})", R"(cfg.json: field "simulation.fillRate")"},
        {R"({"simulation": {"loadDelay": -1}})", R"(cfg.json: field "simulation.loadDelay")"},
        {R"({"simulation": {"showSeconds": 1e9}})", R"(cfg.json: field "simulation.showSeconds")"},
        {R"({"simulation": {"videoResult": "maybe"}})", R"(cfg.json: field "simulation.videoResult": expected "finished")"},
        {R"({"simulation": {"seed": -1}})", R"(cfg.json: field "simulation.seed")"},
        {R"({"simulation": {"seed": 1.5}})", R"(cfg.json: field "simulation.seed")"},
        {R"({"simulation": {"seed": 4294967296}})", R"(cfg.json: field "simulation.seed")"},
        {R"({"simulation": {"fill": 1}})", R"(cfg.json: field "simulation.fill": unknown field)"},
    };
    for (const Case& c : cases) {
        try {
            parseAdsConfig(c.json, "cfg.json");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const ConfigError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.json << " -> " << e.what();
        }
    }
}

TEST(StoreLinks, AreBuiltOnTheHostWithTheValuePercentEncoded) {
    StoreLinks links;
    links.host = "play.google.com";
    links.package = "com.example.bikechase";
    // The percent sign in the name must itself be encoded, so 100% ends up as 100%25.
    links.developer = "Example Games & Co/100%";
    EXPECT_EQ(storeAppUrl(links), "https://play.google.com/store/apps/details?id=com.example.bikechase");
    EXPECT_EQ(storeDeveloperUrl(links), "https://play.google.com/store/apps/developer?id=Example%20Games%20%26%20Co%2F100%25");
    // Encoding works byte by byte: the two UTF-8 bytes of the accented letter become %C3%A9, while
    // letters, hyphen, underscore, dot and tilde pass unchanged.
    EXPECT_EQ(percentEncode("a-b_c.d~e\xc3\xa9#?="), "a-b_c.d~e%C3%A9%23%3F%3D");
}

TEST(StoreLinks, TheInstalledConfigIsTheOneInForce) {
    AdsConfig c;
    c.store.developer = "Someone Else";
    c.ids.VexaID = "7654321";
    installAppConfig(c);
    EXPECT_EQ(storeLinks().developer, "Someone Else");
    EXPECT_EQ(adIdentifiers().VexaID, "7654321");
    // Restores the defaults so that later tests in the same process don't see these values.
    installAppConfig(AdsConfig{});
    EXPECT_EQ(storeLinks().developer, StoreLinks{}.developer);
}

}  // namespace
