/*
 * Turns the ads JSON into an AdsConfig and keeps the one the program has installed. loadAdsConfig
 * reads the file and hands its text to parseAdsConfig, which starts from a default-constructed
 * struct and overwrites just the fields the JSON has, checking them through Reader. Parsing
 * installs nothing: adIdentifiers() and storeLinks() go on returning the defaults until
 * installAppConfig copies a config in. The URL builders use the StoreLinks they are given, not the
 * installed ones.
 */
#include "engine/ads/ads_config.h"

#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/assets/text_file.h"

namespace bc {
namespace {

using nlohmann::json;

// Holds the file name by reference, so a Reader must not outlive that string; parseAdsConfig keeps
// one just for the length of its call.
struct Reader {
    const std::string& file;
    [[noreturn]] void fail(const std::string& field, const std::string& what) const {
        throw ConfigError(file + ": field \"" + field + "\": " + what);
    }
    // Every key of `object` must be one of `known`: a misspelt field is an error, not a default.
    void onlyKnown(const json& object, const std::string& prefix, std::initializer_list<const char*> known) const {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool ok = false;
            for (const char* k : known) ok = ok || it.key() == k;
            if (!ok) fail(prefix + it.key(), "unknown field");
        }
    }
    // An absent key leaves `out` as it was, which is how the defaults survive. A key that is
    // present must hold a non-empty string, so null is an error and not a way to ask for the
    // default.
    void text(const json& o, const char* key, const std::string& field, std::string& out) const {
        if (!o.contains(key)) return;
        const json& v = o.at(key);
        if (!v.is_string() || v.get<std::string>().empty()) fail(field, "expected a non-empty text");
        out = v.get<std::string>();
    }
    void number(const json& o, const char* key, const std::string& field, double lo, double hi, const char* range, double& out) const {
        if (!o.contains(key)) return;
        const json& v = o.at(key);
        // The range test is negated as a whole so that a NaN, which fails both comparisons, would
        // be refused too. Both ends are allowed: a fillRate of 1 passes, 1.01 does not.
        if (!v.is_number() || !(v.get<double>() >= lo && v.get<double>() <= hi)) fail(field, std::string("expected a number ") + range);
        out = v.get<double>();
    }
};

}  // namespace

// Works byte by byte, so a UTF-8 character of two bytes becomes two escapes. A space becomes %20,
// not '+'.
std::string percentEncode(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: from 0x80 up a signed char would be negative, and c >> 4 would
    // index before the start of the table.
    for (unsigned char c : value) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                                c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first, then the low one: '&' is 0x26, so it comes out as %26.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The host goes in unescaped, so it has to be a bare name already. The package is escaped so that
// an '&' or '#' in it stays part of the id.
std::string storeAppUrl(const StoreLinks& links) {
    return "https://" + links.host + "/store/apps/details?id=" + percentEncode(links.package);
}

std::string storeDeveloperUrl(const StoreLinks& links) {
    return "https://" + links.host + "/store/apps/developer?id=" + percentEncode(links.developer);
}

AdsConfig parseAdsConfig(const std::string& jsonText, const std::string& fileName) {
    json root;
    try {
        root = json::parse(jsonText);
    } catch (const json::exception& e) {  // also a number too large for a double
        throw ConfigError(fileName + ": not valid JSON: " + e.what());
    }
    if (!root.is_object()) throw ConfigError(fileName + ": expected a JSON object at the top");
    const Reader r{fileName};
    r.onlyKnown(root, "", {"BannerID", "InterstitialID", "RewardedVideoID", "VexaID", "store", "simulation"});

    AdsConfig c;
    r.text(root, "BannerID", "BannerID", c.ids.BannerID);
    r.text(root, "InterstitialID", "InterstitialID", c.ids.InterstitialID);
    r.text(root, "RewardedVideoID", "RewardedVideoID", c.ids.RewardedVideoID);
    r.text(root, "VexaID", "VexaID", c.ids.VexaID);

    if (root.contains("store")) {
        const json& s = root.at("store");
        if (!s.is_object()) r.fail("store", "expected an object");
        r.onlyKnown(s, "store.", {"host", "package", "developer"});
        r.text(s, "host", "store.host", c.store.host);
        r.text(s, "package", "store.package", c.store.package);
        r.text(s, "developer", "store.developer", c.store.developer);
        if (c.store.host.find_first_of("/?#@: \t") != std::string::npos) r.fail("store.host", "expected a bare host name");
    }

    if (root.contains("simulation")) {
        const json& s = root.at("simulation");
        if (!s.is_object()) r.fail("simulation", "expected an object");
        r.onlyKnown(s, "simulation.", {"loadDelay", "fillRate", "showSeconds", "videoResult", "seed"});
        auto& sim = c.simulation;
        r.number(s, "loadDelay", "simulation.loadDelay", 0, 3600, "of seconds from 0 to 3600", sim.loadDelay);
        r.number(s, "fillRate", "simulation.fillRate", 0, 1, "from 0 to 1", sim.fillRate);
        r.number(s, "showSeconds", "simulation.showSeconds", 0, 3600, "of seconds from 0 to 3600", sim.showSeconds);
        if (s.contains("videoResult")) {
            const json& v = s.at("videoResult");
            const std::string t = v.is_string() ? v.get<std::string>() : "";
            if (t == "finished") sim.videoResult = ShowResult::Finished;
            else if (t == "skipped") sim.videoResult = ShowResult::Skipped;
            else if (t == "failed") sim.videoResult = ShowResult::Failed;
            else r.fail("simulation.videoResult", "expected \"finished\", \"skipped\" or \"failed\"");
        }
        if (s.contains("seed")) {
            const json& v = s.at("seed");
            // A negative number, a fraction or 1.0 is not stored as unsigned and is refused. The
            // value is compared at 64 bits before it is narrowed, so 4294967296 is reported
            // instead of wrapping to 0.
            if (!v.is_number_unsigned() || v.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
                r.fail("simulation.seed", "expected a whole number from 0 to 4294967295");
            sim.seed = static_cast<std::uint32_t>(v.get<std::uint64_t>());
        }
    }
    return c;
}

AdsConfig loadAdsConfig(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return AdsConfig{};
    std::string text;
    try {
        text = readTextFile(path);
    } catch (const FileError& e) {
        // The message already starts with the path, so it is passed on unchanged; only the type
        // changes, to the one that callers expect for a bad config.
        throw ConfigError(e.what());
    }
    return parseAdsConfig(text, path);
}

std::string adsConfigPath(const std::string& assetDir) { return assetDir + "/config/ads.json"; }

namespace {
// Built with the defaults on first use, so a getter called before installAppConfig still has an
// object to refer to.
AdsConfig& current() {
    static AdsConfig config;
    return config;
}
}  // namespace

// Assigns into the same object, so references handed out earlier by the two getters stay valid and
// show the new values.
void installAppConfig(const AdsConfig& config) { current() = config; }
const AdIdentifiers& adIdentifiers() { return current().ids; }
const StoreLinks& storeLinks() { return current().store; }

}  // namespace bc
