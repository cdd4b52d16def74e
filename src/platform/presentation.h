#pragma once
// Presentation state that the game sets and the backends draw and play: sound sources,
// lights, particle systems, meshes with materials, gates, tints and trails, animation
// controllers, cameras and UI.
// Headless, the same state is kept so that tests can read what a player would see or hear.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/object.h"

namespace bc {

class AudioSource final : public Component {
public:
    std::string clip;        // name of a clip in the engine's clip library
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    float spatialBlend = 0.0f;  // 0: heard everywhere alike, 1: fades with distance
    // The player's volume slider it follows: "engine", "effects", "siren", "music" or "ui".
    std::string group = "effects";

    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    float playbackTime() const { return time_; }
    long playCount() const { return playCount_; }  // how often play() started it

    void awake() override { if (playOnAwake) play(); }

    // Advanced by the audio system each frame; ends a clip that does not loop.
    void advance(float dt, float clipLength);

private:
    bool playing_ = false;
    float time_ = 0;
    long playCount_ = 0;
};

class Light final : public Component {
public:
    float intensity = 1.0f;
    Color color{1, 1, 1, 1};
    float range = 10.0f;
    bool directional = false;
};

class ParticleSystem final : public Component {
public:
    std::string kind = "dust";  // dust, skid, exhaust, explosion, sparks: how it is drawn
    bool emissionEnabled = true;
    float rateOverTime = 10.0f;
    Color startColor{1, 1, 1, 1};
    float startSize = 0.3f;
    float startLifetime = 1.0f;
    float startSpeed = 1.0f;
};

struct Material {
    Color color{1, 1, 1, 1};  // the main colour
    float emission = 0.0f;    // glow, 0 .. 1
    // What the surface is made of, for the detail a renderer paints on it ("asphalt",
    // "facade", "water", ...); empty for a plain colour. A renderer draws a kind it does
    // not know as plain.
    std::string surface;
};

class MeshRenderer final : public Component {
public:
    std::string mesh = "box";  // a mesh of the engine's mesh library, or a named asset
    std::vector<Material> materials{Material{}};
    bool castShadows = true;
};

// Draws the object as a gate: a translucent glowing volume over its box collider (or over
// `center` and `size` when it has none), framed by two posts and a bar unless meshes of its own
// stand below it.
class GateOutline final : public Component {
public:
    Vec3 center{0, 2, 0}, size{6, 4, 1};
    Color color{0.2f, 1.0f, 0.45f, 0.3f};
    float emission = 0.8f;
    Color frameColor{0.95f, 0.9f, 0.2f, 1};
    float frameEmission = 0.5f;
};

// A translucent glowing column standing on the object's position, upright whatever the
// object's rotation: a landmark seen over the roofs from far off.
class Beacon final : public Component {
public:
    float height = 120;  // metres above the object
    float radius = 2.5f;
    Color color{0.3f, 1.0f, 0.5f, 0.35f};
    float emission = 1.0f;
};

// The object as a mark on the minimap: a "dot", a "square" or an "arrow" that points along the
// object's forward axis when `rotates`. `size` is in units of a 1280 x 720 screen. Hidden while
// disabled or while its object is inactive. A pinned mark that lies off the map is drawn at the
// map's edge, in its direction, so it is never lost.
class MapMarker final : public Component {
public:
    std::string shape = "dot";
    Color color{1, 1, 1, 1};
    float size = 12;
    bool rotates = false;
    bool pinned = false;
    int layer = 0;  // drawn in ascending order
};

// The colour its object's footprints take on the minimap, in place of its mesh's main colour:
// so that the map can tell streets from blocks whatever the walls and pavements look like.
class MapColor final : public Component {
public:
    Color color{1, 1, 1, 1};
};

// A way drawn on the minimap as a line through world `points`, in order, under the map
// markers and cut to the map's edges; `width` is in units of a 1280 x 720 screen. Hidden while
// disabled, while its object is inactive or while it has fewer than two points.
class MapRoute final : public Component {
public:
    std::vector<Vec3> points;
    Color color{1, 1, 1, 1};
    float width = 5;

    // A front end calls this each time it draws the route, so that whoever lays it can leave
    // the work undone while nothing shows it (headless, or with the map hidden).
    void drawn() const { ++drawCount_; }
    unsigned long drawCount() const { return drawCount_; }

private:
    mutable unsigned long drawCount_ = 0;
};

// While enabled, the meshes of its object and of everything below it are drawn in this colour
// and glow, whatever their materials and lights say.
class MaterialTint final : public Component {
public:
    Color color{1, 1, 1, 1};
    float emission = 0;
};

// A strip of quads in world space (tyre marks, trails), kept in a ring of fixed size: the
// oldest make room. Each quad is drawn in `color`, its alpha scaled by the quad's strength.
// Drawn while its object lives, active or not.
struct TrailQuad {
    Vec3 corners[4];      // a quad's outline, in order
    float strength = 0;   // 0 .. 1
};

class TrailMesh final : public Component {
public:
    Color color{0, 0, 0, 1};

    // Empties the ring and sizes it for `capacity` quads (at least one); a ring never sized
    // holds one.
    void reserve(std::size_t capacity);
    void add(const TrailQuad& q);
    std::size_t size() const { return count_; }
    std::size_t capacity() const { return ring_.size(); }
    // Quad i, oldest first.
    const TrailQuad& at(std::size_t i) const { return ring_[(head_ + ring_.size() - count_ + i) % ring_.size()]; }
    // Rises by one with every quad added, so a renderer can tell when to refresh.
    std::size_t laidCount() const { return laid_; }

private:
    std::vector<TrailQuad> ring_;
    std::size_t head_ = 0;  // where the next quad goes
    std::size_t count_ = 0;
    std::size_t laid_ = 0;
};

class Animator : public Component {
public:
    std::string controller;  // which animation the backend plays
    std::map<std::string, bool> bools;
    void setBool(const std::string& name, bool v) { bools[name] = v; }
    bool getBool(const std::string& name) const {
        auto it = bools.find(name);
        return it != bools.end() && it->second;
    }
};

class Camera final : public Component {
public:
    float fieldOfView = 60.0f;
    float nearClip = 0.1f;
    float farClip = 800.0f;
    int depth = 0;  // of the active cameras, the one with the highest depth is drawn
};

// UI elements live on objects; the rectangle is in units of a 1280 x 720 screen, anchored
// to one of its corners or its centre so that layouts keep their place at other sizes.
// (x, y) is the offset of the element's centre from the anchor point, measured towards the
// middle of the screen (along a centred row or column: x right, y down), as in the table of
// on-screen controls. "stretch" covers the screen, inset by x and y. Sizes scale with
// min(width / 1280, height / 720). Children draw over their parents: an element's layer
// counts as at least its parent's.
class UIElement : public Component {
public:
    float x = 0, y = 0, width = 100, height = 40;
    std::string anchor = "center";  // center, top-left, top, top-right, left, right, bottom-left, bottom, bottom-right, stretch
    Color color{0, 0, 0, 0.6f};
    std::string text;
    float textScale = 1.0f;
    int layer = 0;  // drawn in ascending order

    // Shows or hides the element's object; buttons use it to switch pages and panels.
    void SetActive(bool on) { gameObject().setActive(on); }
};

class UIPanel : public UIElement {};
class UIText : public UIElement {};

// A top view of the level round `follow`, north (+z) up: the footprints of the solid colliders
// below `world` (in their map colours), then the map routes, then the map markers. `range` is
// the distance in metres from the centre to the nearer edges.
class UIMinimap : public UIElement {
public:
    GameObject* world = nullptr;
    GameObject* follow = nullptr;
    float range = 160;
    // Up on the map is the way the drawn camera looks (else north): what lies ahead on the
    // screen lies ahead on the map, and a turn on the map is the same turn on the street.
    bool turnsWithView = false;
};

// An arrow that shows where `direction`'s forward axis runs, seen from above and turned by the
// heading of the camera that is drawn: up on the screen when it runs the way the camera looks.
// It stays an arrow at every angle; hidden while `direction` is unset or gone.
class UIPointer : public UIElement {
public:
    GameObject* direction = nullptr;
};

class UIButton : public UIElement {
public:
    EventList onClick;
    bool interactable = true;
    // The way back out of its panel: Esc or a pad's B presses it while its panel is the
    // front-most one with buttons.
    bool cancel = false;
    void press();  // what a click does: runs onClick
};

}  // namespace bc
