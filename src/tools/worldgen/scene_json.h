#pragma once
// Small builders for scene JSON: objects, components, references. Key order is kept as
// written so that the generated files read naturally and diff cleanly.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace worldgen {

using J = nlohmann::ordered_json;

struct V3 {
    float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

// Numbers are kept to three decimals: millimetres, and colours to 1/1000.
J num(float v);
J vec(V3 v);
J color(Rgba c);
J refTo(const std::string& id);

// A scene object. Components and children are appended in order.
class Obj {
public:
    explicit Obj(const std::string& name);
    Obj& id(const std::string& id);
    Obj& tag(const std::string& tag);
    Obj& active(bool on);
    Obj& pos(V3 p);
    Obj& rot(V3 euler);
    Obj& scale(V3 s);
    Obj& templ(const std::string& name);
    Obj& comp(J component);
    Obj& child(const Obj& o);
    Obj& child(J o);
    const J& json() const { return j_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    J j_;
};

J component(const std::string& type);

// Engine components.
J mesh(const std::string& meshName, std::initializer_list<Rgba> materials, bool shadows = true);
J meshGlow(const std::string& meshName, Rgba c, float emission);
J boxCollider(V3 center, V3 size, bool trigger = false);
J sphereCollider(V3 center, float radius, bool enabled = true);
// `group` is the volume group the player's mix puts it in: "engine", "effects", "siren", "music".
J audio(const std::string& clip, const std::string& group, float volume, bool loop, bool playOnAwake = false,
        float spatial = 0);
J light(float intensity, Rgba c, float range);
J animator(const std::string& controller, bool enabled);
J particles(const std::string& kind, bool emitting, float rate, Rgba c, float size, float life, float speed);

// A visual part: an object with a scaled primitive and one material.
Obj part(const std::string& name, const std::string& meshName, V3 pos, V3 size, Rgba c, V3 euler = {});

// UI. Rectangles are in the 1280 x 720 reference screen.
struct Rect {
    float x, y, w, h;
    const char* anchor = "center";
};
J uiPanel(Rect r, Rgba c, int layer = 0, const std::string& text = "");
J uiText(Rect r, const std::string& text, float scale = 1.0f, Rgba c = {1, 1, 1, 1}, int layer = 1);
J uiButton(Rect r, const std::string& text, J onClick, Rgba c, int layer = 2);
inline constexpr Rgba kButton{0.16f, 0.18f, 0.24f, 0.95f};
inline constexpr Rgba kAccent{0.85f, 0.55f, 0.08f, 0.95f};

// An object carrying one button.
Obj button(const std::string& name, Rect r, const std::string& text, J onClick, Rgba c = kButton);
// A button that Esc and a pad's B press: the way back out of its panel.
Obj backButton(const std::string& name, Rect r, const std::string& text, J onClick, Rgba c = kButton);
// A call that shows or hides a UI panel's object.
J show(const std::string& panel, bool on);
// One call of an on-screen event list.
J call(const std::string& target, const std::string& componentType, const std::string& op);
J call(const std::string& target, const std::string& componentType, const std::string& op, J arg);

// Objects one key a line, lists of numbers on one line.
std::string pretty(const J& doc);

// A scene document.
J scene(const std::string& name, const std::vector<Obj>& roots);

// Deterministic generator for layout variety (SplitMix64).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next();
    float uniform(float lo, float hi);
    int pick(int n);  // 0 .. n-1

private:
    std::uint64_t s_;
};

}  // namespace worldgen
