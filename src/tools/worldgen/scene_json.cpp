/*
 * Builds scene documents as ordered JSON values and turns them into text. The component builders
 * start from a typed object and add keys, Obj gathers components and children into a tree, scene()
 * collects the root objects, and pretty() writes the result. Keys appear in the order they are
 * first set, so the order of statements in a builder is the order in the file. Several builders
 * leave out a key that would hold its usual value, which keeps the files short. The random
 * generator at the end is separate and depends only on its seed.
 */
#include "tools/worldgen/scene_json.h"

#include <cmath>

namespace worldgen {

J num(float v) {
    // In thousandths, so that output does not depend on the last bits of float arithmetic.
    const long long k = std::llround(static_cast<double>(v) * 1000.0);
    // Whole values are stored as integers and print without a decimal point: 2.0 gives 2, while
    // 0.25 stays 0.25. Tiny values, such as -0.0002, become a plain 0 without a sign. The input
    // must be finite.
    if (k % 1000 == 0) return k / 1000;
    return static_cast<double>(k) / 1000.0;
}

namespace {
// An empty array counts as not scalar, so write() sends it to its last branch, where it prints as
// [].
bool scalarArray(const J& j) {
    if (!j.is_array() || j.empty()) return false;
    for (auto& e : j)
        if (e.is_structured()) return false;
    return true;
}

// The caller has already placed the cursor after the key or indentation, so a value starts where
// it stands and pad serves only the lines that follow. Each depth adds two spaces.
void write(const J& j, int depth, std::string& out) {
    const std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
    if (j.is_object() && !j.empty()) {
        out += "{\n";
        std::size_t i = 0;
        for (auto it = j.begin(); it != j.end(); ++it, ++i) {
            // Dumping the key as a JSON string gives it its quotes and escapes.
            out += pad + "  " + J(it.key()).dump() + ": ";
            write(it.value(), depth + 1, out);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        out += pad + "}";
    } else if (j.is_array() && !j.empty() && !scalarArray(j)) {
        out += "[\n";
        for (std::size_t i = 0; i < j.size(); ++i) {
            out += pad + "  ";
            write(j[i], depth + 1, out);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        out += pad + "]";
    } else if (scalarArray(j)) {
        // Vectors and colours end up here and stay on one line, such as [1, 0, 2.5].
        out += "[";
        for (std::size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + j[i].dump();
        out += "]";
    } else {
        out += j.dump();
    }
}
}  // namespace

std::string pretty(const J& doc) {
    std::string out;
    write(doc, 0, out);
    return out + "\n";
}

J vec(V3 v) { return J::array({num(v.x), num(v.y), num(v.z)}); }
J color(Rgba c) { return J::array({num(c.r), num(c.g), num(c.b), num(c.a)}); }
J refTo(const std::string& id) { return J{{"ref", id}}; }

// The name is set first, so it leads the object's keys in the output.
Obj::Obj(const std::string& name) : name_(name) { j_["name"] = name; }
Obj& Obj::id(const std::string& v) { j_["id"] = v; return *this; }
Obj& Obj::tag(const std::string& v) { j_["tag"] = v; return *this; }
Obj& Obj::active(bool on) { j_["active"] = on; return *this; }
Obj& Obj::pos(V3 p) { j_["position"] = vec(p); return *this; }
// A zero rotation writes nothing, which also means it does not clear a rotation set earlier on the
// same object.
Obj& Obj::rot(V3 e) {
    if (e.x != 0 || e.y != 0 || e.z != 0) j_["rotation"] = vec(e);
    return *this;
}
Obj& Obj::scale(V3 s) { j_["scale"] = vec(s); return *this; }
Obj& Obj::templ(const std::string& name) { j_["template"] = name; return *this; }
// The first push turns the missing key into an array, so an object without components has no
// "components" key. The same holds for children below.
Obj& Obj::comp(J c) {
    j_["components"].push_back(std::move(c));
    return *this;
}
// Copies the child's JSON as it is now; later changes to `o` do not reach the parent.
Obj& Obj::child(const Obj& o) { return child(o.json()); }
Obj& Obj::child(J o) {
    j_["children"].push_back(std::move(o));
    return *this;
}

J component(const std::string& type) { return J{{"type", type}}; }

// Each colour becomes one material, in the order given. Shadows are mentioned only when switched
// off.
J mesh(const std::string& meshName, std::initializer_list<Rgba> materials, bool shadows) {
    J m = component("MeshRenderer");
    m["mesh"] = meshName;
    J mats = J::array();
    for (const Rgba& c : materials) mats.push_back(J{{"color", color(c)}});
    m["materials"] = mats;
    if (!shadows) m["castShadows"] = false;
    return m;
}

// Unlike mesh(), this takes a single material and turns shadow casting off in every case.
J meshGlow(const std::string& meshName, Rgba c, float emission) {
    J m = component("MeshRenderer");
    m["mesh"] = meshName;
    m["materials"] = J::array({J{{"color", color(c)}, {"emission", num(emission)}}});
    m["castShadows"] = false;
    return m;
}

// The centre is left out when it is the origin, and isTrigger unless it is true; the size is
// written even when zero.
J boxCollider(V3 center, V3 size, bool trigger) {
    J c = component("BoxCollider");
    if (trigger) c["isTrigger"] = true;
    if (center.x != 0 || center.y != 0 || center.z != 0) c["center"] = vec(center);
    c["size"] = vec(size);
    return c;
}

J sphereCollider(V3 center, float radius, bool enabled) {
    J c = component("SphereCollider");
    if (!enabled) c["enabled"] = false;
    if (center.x != 0 || center.y != 0 || center.z != 0) c["center"] = vec(center);
    c["radius"] = num(radius);
    return c;
}

// Volume is written in every case, while looping, playing on awake and spatial blend appear only
// when they differ from off or 0.
J audio(const std::string& clip, const std::string& group, float volume, bool loop, bool playOnAwake, float spatial) {
    J a = component("AudioSource");
    a["clip"] = clip;
    a["group"] = group;
    a["volume"] = num(volume);
    if (loop) a["loop"] = true;
    if (playOnAwake) a["playOnAwake"] = true;
    if (spatial != 0) a["spatialBlend"] = num(spatial);
    return a;
}

J light(float intensity, Rgba c, float range) {
    J l = component("Light");
    l["intensity"] = num(intensity);
    l["color"] = color(c);
    l["range"] = num(range);
    return l;
}

J animator(const std::string& controller, bool enabled) {
    J a = component("Animator");
    if (!enabled) a["enabled"] = false;
    a["controller"] = controller;
    return a;
}

J particles(const std::string& kind, bool emitting, float rate, Rgba c, float size, float life, float speed) {
    J p = component("ParticleSystem");
    p["kind"] = kind;
    p["emissionEnabled"] = emitting;
    p["rateOverTime"] = num(rate);
    p["startColor"] = color(c);
    p["startSize"] = num(size);
    p["startLifetime"] = num(life);
    p["startSpeed"] = num(speed);
    return p;
}

// The size is carried by the object's scale, not by the mesh component. With the default euler no
// rotation key is written.
Obj part(const std::string& name, const std::string& meshName, V3 pos, V3 size, Rgba c, V3 euler) {
    Obj o(name);
    o.pos(pos).rot(euler).scale(size).comp(mesh(meshName, {c}));
    return o;
}

namespace {
// Holds the keys shared by panels, texts and buttons, so they come out in the same order for each
// of them; callers append their own after these.
J uiRect(const std::string& type, Rect r, Rgba c, int layer) {
    J u = component(type);
    u["x"] = num(r.x);
    u["y"] = num(r.y);
    u["width"] = num(r.w);
    u["height"] = num(r.h);
    u["anchor"] = r.anchor;
    u["color"] = color(c);
    u["layer"] = layer;
    return u;
}
}  // namespace

J uiPanel(Rect r, Rgba c, int layer, const std::string& text) {
    J u = uiRect("UIPanel", r, c, layer);
    if (!text.empty()) u["text"] = text;
    return u;
}

J uiText(Rect r, const std::string& text, float scale, Rgba c, int layer) {
    J u = uiRect("UIText", r, c, layer);
    u["text"] = text;
    // An exact comparison is enough, as it only has to recognise the default argument.
    if (scale != 1.0f) u["textScale"] = num(scale);
    return u;
}

J uiButton(Rect r, const std::string& text, J onClick, Rgba c, int layer) {
    J u = uiRect("UIButton", r, c, layer);
    u["text"] = text;
    u["onClick"] = std::move(onClick);
    return u;
}

Obj button(const std::string& name, Rect r, const std::string& text, J onClick, Rgba c) {
    Obj b(name);
    b.comp(uiButton(r, text, std::move(onClick), c));
    return b;
}

Obj backButton(const std::string& name, Rect r, const std::string& text, J onClick, Rgba c) {
    // The component is finished before comp() takes it, since Obj offers no way to change one
    // already added.
    J u = uiButton(r, text, std::move(onClick), c);
    u["cancel"] = true;
    Obj b(name);
    b.comp(u);
    return b;
}

// The flag travels as the call's argument, so this produces op "SetActive" with arg true or false.
J show(const std::string& panel, bool on) { return call(panel, "UIPanel", "SetActive", on); }

J call(const std::string& target, const std::string& componentType, const std::string& op) {
    return J{{"target", refTo(target)}, {"component", componentType}, {"op", op}};
}

J call(const std::string& target, const std::string& componentType, const std::string& op, J arg) {
    J c = call(target, componentType, op);
    c["arg"] = std::move(arg);
    return c;
}

// "objects" is made an array up front, so a scene without roots still writes an empty list instead
// of lacking the key.
J scene(const std::string& name, const std::vector<Obj>& roots) {
    J s;
    s["name"] = name;
    s["objects"] = J::array();
    for (const Obj& o : roots) s["objects"].push_back(o.json());
    return s;
}

// The state advances by a fixed odd step and wraps modulo 2^64, so it visits each 64-bit value
// once before repeating. The mixing works on a copy and leaves the state alone.
std::uint64_t Rng::next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Rng::uniform(float lo, float hi) {
    // The top 53 bits fit a double exactly and give a value from 0 up to just below 1. The later
    // cast to float can round that up to 1, so hi itself can come out.
    const double u = static_cast<double>(next() >> 11) / static_cast<double>(1ull << 53);
    return lo + static_cast<float>(u) * (hi - lo);
}

// n must be above 0, as it is the divisor. Each call takes one draw, so adding a call changes what
// later calls return for the same seed.
int Rng::pick(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

}  // namespace worldgen
