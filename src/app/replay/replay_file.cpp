/*
 * Converts a recorded ride to and from JSON text, and puts a fresh engine into the state the
 * recording began in. Writing and reading mirror each other, so a field changed in one must change
 * in the other. The reader checks the fields in turn and throws at the first bad one, so a caller
 * gets a whole Replay or none. Events are checked by the input script's reader but kept as JSON.
 */
#include "app/replay/replay_file.h"

#include <cmath>

#include "app/input_script.h"
#include "engine/assets/text_file.h"
#include "engine/files/atomic_write.h"
#include "platform/settings.h"

namespace bc {
namespace {

constexpr const char* kFormat = "bikechase replay";
constexpr int kVersion = 1;

[[noreturn]] void fail(const std::string& file, const std::string& what) { throw ReplayError(file + ": " + what); }

// The result refers into doc and is valid only as long as doc is. A field that is present but null
// counts as present, which "adSeconds" relies on.
const Json& need(const Json& doc, const char* key, const std::string& file) {
    if (!doc.contains(key)) fail(file, std::string("field '") + key + "' is missing");
    return doc[key];
}

double finiteNumber(const Json& v, const std::string& file, const std::string& field) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) fail(file, "field '" + field + "': expected a number");
    return v.get<double>();
}

}  // namespace

// Frames of 0.5, 0.25 and 0.25 seconds give 0, 0.5 and 0.75: the length of the last frame does not
// show. The sum is kept in double so that rounding stays small over a long ride.
std::vector<double> Replay::frameStarts() const {
    std::vector<double> starts;
    starts.reserve(dt.size());
    double t = 0;
    for (float d : dt) {
        starts.push_back(t);
        t += d;
    }
    return starts;
}

std::string serializeReplay(const Replay& r) {
    Json doc;
    doc["format"] = kFormat;
    doc["version"] = kVersion;
    doc["level"] = r.level;
    // A level start wins over a scene, and just one of them is written, as the reader accepts an
    // object with a single key.
    doc["start"] = r.startLevel > 0 ? Json{{"level", r.startLevel}} : Json{{"scene", r.startScene}};
    // A negative value is written as null; the reader then leaves the default of -1, so "as
    // configured" survives the round trip.
    doc["adSeconds"] = r.adSeconds >= 0 ? Json(r.adSeconds) : Json();
    doc["settings"] = r.settings;
    doc["dt"] = r.dt;
    doc["events"] = r.events;
    doc["ride"] = r.ride;
    Json poses = Json::array();
    // Eight numbers in a fixed order, with the rotation's w ahead of x, y and z. parseReplay reads
    // them by position.
    for (const GhostPose& p : r.poses)
        poses.push_back({p.t, p.position.x, p.position.y, p.position.z, p.rotation.w, p.rotation.x, p.rotation.y, p.rotation.z});
    doc["poses"] = std::move(poses);
    // With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
    // default would throw and lose the ride.
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

Replay parseReplay(const std::string& text, const std::string& file) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::exception& e) {
        fail(file, std::string("not a whole replay (cut short or damaged): ") + e.what());
    }
    // A missing "format" reads as null, which is unequal to the expected text, so it fails the
    // same way as a wrong one.
    if (!doc.is_object() || doc.value("format", Json()) != kFormat)
        fail(file, std::string("not a replay: expected \"format\": \"") + kFormat + "\"");
    const Json& version = need(doc, "version", file);
    if (version != kVersion) fail(file, "field 'version': " + version.dump() + " is not a version this game reads (" + std::to_string(kVersion) + ")");

    Replay r;
    const Json& level = need(doc, "level", file);
    // Compared as 64 bits before the narrowing to int below, so a number such as 4294967297 cannot
    // wrap round to level 1.
    if (!level.is_number_integer() || level.get<long long>() < 1 || level.get<long long>() > 100000)
        fail(file, "field 'level': expected a level number");
    r.level = level.get<int>();

    const Json& start = need(doc, "start", file);
    // The size test refuses an object with both "level" and "scene", or with an extra key.
    if (start.is_object() && start.size() == 1 && start.contains("level") && start["level"].is_number_integer() &&
        start["level"].get<long long>() >= 1 && start["level"].get<long long>() <= 100000)
        r.startLevel = start["level"].get<int>();
    else if (start.is_object() && start.size() == 1 && start.contains("scene") && start["scene"].is_string() &&
             !start["scene"].get<std::string>().empty())
        r.startScene = start["scene"].get<std::string>();
    else
        fail(file, "field 'start': expected {\"level\": N} or {\"scene\": NAME}");

    // null: as the game's configuration says.
    const Json& ads = need(doc, "adSeconds", file);
    if (!ads.is_null()) {
        r.adSeconds = finiteNumber(ads, file, "adSeconds");
        if (r.adSeconds < 0) fail(file, "field 'adSeconds': expected 0 seconds or more, or null");
    }

    const Json& settings = need(doc, "settings", file);
    if (!settings.is_object()) fail(file, "field 'settings': expected an object of keys");
    for (auto& [k, v] : settings.items()) {
        // Whole numbers must fit 32 bits because startLikeTheRecording hands them to setInt as
        // int.
        const bool number = v.is_number_integer() && v.get<long long>() >= INT32_MIN && v.get<long long>() <= INT32_MAX;
        if (!number && !v.is_string()) fail(file, "field 'settings." + k + "': expected a whole number or a text");
    }
    r.settings = settings;

    const Json& dt = need(doc, "dt", file);
    if (!dt.is_array()) fail(file, "field 'dt': expected a list of frame times");
    r.dt.reserve(dt.size());
    for (std::size_t i = 0; i < dt.size(); ++i) {
        const std::string field = "dt[" + std::to_string(i) + "]";
        // Narrowed first, so the limits apply to the very value that is kept.
        const float d = static_cast<float>(finiteNumber(dt[i], file, field));
        // Frames the window can run: no shorter than a microsecond, no longer than a second.
        if (!(d >= 1e-6f && d <= 1.0f)) fail(file, "field '" + field + "': expected a frame time from 0.000001 to 1 second");
        r.dt.push_back(d);
    }

    // The events are an input script's; its reader says what is wrong with one.
    r.events = need(doc, "events", file);
    try {
        // The parsed script is thrown away; only its checks matter. The message already names the
        // file, so it is passed on as it is, with the type changed to the one callers of this
        // reader expect.
        InputScript::parse(Json{{"events", r.events}}.dump(), file);
    } catch (const std::runtime_error& e) {
        throw ReplayError(e.what());
    }

    const Json& ride = need(doc, "ride", file);
    if (!ride.is_object()) fail(file, "field 'ride': expected the ride's summary");
    r.ride = ride;

    const Json& poses = need(doc, "poses", file);
    if (!poses.is_array()) fail(file, "field 'poses': expected a list");
    float last = -1;
    for (std::size_t i = 0; i < poses.size(); ++i) {
        const std::string field = "poses[" + std::to_string(i) + "]";
        const Json& p = poses[i];
        if (!p.is_array() || p.size() != 8) fail(file, "field '" + field + "': expected [t, x, y, z, qw, qx, qy, qz]");
        float v[8];
        for (std::size_t k = 0; k < 8; ++k) v[k] = static_cast<float>(finiteNumber(p[k], file, field));
        // Equal times are accepted and only a step back is refused: 0, 0.1, 0.1 passes, while 0,
        // 0.1, 0.05 fails at poses[2].
        if (v[0] < last) fail(file, "field '" + field + "': its time is before the pose ahead of it");
        last = v[0];
        r.poses.push_back({v[0], {v[1], v[2], v[3]}, Quat(v[4], v[5], v[6], v[7])});
    }
    return r;
}

// The settings go in before the start, so that loading finds them. The order also protects the
// level: a starter like gameEntry's writes LevelNumber itself, and a recorded older value written
// afterwards would replace it.
void startLikeTheRecording(const Replay& r, EngineLoop& engine, const std::function<void(int)>& startLevel) {
    for (auto& [key, value] : r.settings.items()) {
        if (value.is_string()) engine.settings().setString(key, value.get<std::string>());
        else engine.settings().setInt(key, value.get<int>());
    }
    if (r.startLevel > 0) startLevel(r.startLevel);
    else engine.loadSceneNow(r.startScene);
}

Replay loadReplay(const std::filesystem::path& file) { return parseReplay(readTextFile(file.string()), file.string()); }

// The text is complete in memory before the write begins, so a failure while serializing leaves
// the file untouched.
void saveReplay(const std::filesystem::path& file, const Replay& replay) { writeFileAtomically(file, serializeReplay(replay)); }

}  // namespace bc
