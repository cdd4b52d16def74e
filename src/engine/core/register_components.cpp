/*
 * Gives the engine's components their JSON field names and callable operations, and enters them in
 * the registry under their type names. registerEngineComponents passes one describe function per
 * type, and that function fills a Fields list with member pointers, through which the readers
 * later set the members. A value limited to certain words gets a hand-written reader that checks
 * it after reading. The strings are what the data must spell, so renaming one here breaks data
 * that uses it, whatever the C++ member is called.
 */
#include "engine/core/register_components.h"

#include "engine/assets/asset_name.h"
#include "engine/audio/audio_mix.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "platform/reflect.h"

namespace bc {

// Lets a Material be read as an object with any of three keys, the others keeping their values. An
// explicit specialisation has to be declared before anything instantiates FieldCodec<Material>, so
// it stays above the describe functions.
template <>
struct FieldCodec<Material> {
    static void read(Material& m, const Json& v, LoadContext& ctx) {
        // Built once, on the first read, and shared by later ones; it is made from member pointers
        // and tied to no single Material.
        static const std::vector<FieldInfo> fields = [] {
            Fields<Material> f;
            f.field("color", &Material::color).field("emission", &Material::emission).field("surface", &Material::surface);
            return f.list;
        }();
        readDescribed(&m, fields, v, ctx);
    }
};

namespace {

void describeAudio(Fields<AudioSource>& f) {
    assetNameField(f, "clip", &AudioSource::clip);
    f.field("volume", &AudioSource::volume).field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop).field("playOnAwake", &AudioSource::playOnAwake)
        .field("spatialBlend", &AudioSource::spatialBlend);
    // Written by hand because the text has to name a volume group. It is already stored in the
    // component when it is tested, so only the throw from fail keeps a bad group from being
    // accepted.
    f.list.push_back({"group", [](void* owner, const Json& v, LoadContext& ctx) {
                          // A static_cast from void* neither checks nor adjusts, so `owner` must
                          // be the address of the AudioSource itself.
                          std::string& group = static_cast<AudioSource*>(owner)->group;
                          readField(group, v, ctx);
                          if (!audio::parseVolumeGroup(group))
                              ctx.fail("'" + group + "' is no volume group (one of " + audio::volumeGroupNames() + ")");
                      }});
    // Play on a source that is already playing starts it again from 0.
    f.op("Play", &AudioSource::play).op("Stop", &AudioSource::stop);
}
void describeLight(Fields<Light>& f) {
    f.field("intensity", &Light::intensity).field("color", &Light::color).field("range", &Light::range)
        .field("directional", &Light::directional);
}
void describeParticles(Fields<ParticleSystem>& f) {
    f.field("kind", &ParticleSystem::kind).field("emissionEnabled", &ParticleSystem::emissionEnabled)
        .field("rateOverTime", &ParticleSystem::rateOverTime).field("startColor", &ParticleSystem::startColor)
        .field("startSize", &ParticleSystem::startSize).field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed);
}
void describeMesh(Fields<MeshRenderer>& f) {
    assetNameField(f, "mesh", &MeshRenderer::mesh);
    f.field("materials", &MeshRenderer::materials)
        .field("castShadows", &MeshRenderer::castShadows);
}
void describeGate(Fields<GateOutline>& f) {
    f.field("center", &GateOutline::center).field("size", &GateOutline::size).field("color", &GateOutline::color)
        .field("emission", &GateOutline::emission).field("frameColor", &GateOutline::frameColor)
        .field("frameEmission", &GateOutline::frameEmission);
}
void describeBeacon(Fields<Beacon>& f) {
    f.field("height", &Beacon::height).field("radius", &Beacon::radius).field("color", &Beacon::color)
        .field("emission", &Beacon::emission);
}
void describeMarker(Fields<MapMarker>& f) {
    // A shape the map cannot draw would leave the mark out without a word.
    f.list.push_back({"shape", [](void* owner, const Json& v, LoadContext& ctx) {
                          std::string& shape = static_cast<MapMarker*>(owner)->shape;
                          readField(shape, v, ctx);
                          // The match is exact, so "Dot" is refused.
                          if (shape != "dot" && shape != "square" && shape != "arrow")
                              ctx.fail("unknown map marker shape '" + shape + "' (dot, square or arrow)");
                      }});
    f.field("color", &MapMarker::color).field("size", &MapMarker::size)
        .field("rotates", &MapMarker::rotates).field("pinned", &MapMarker::pinned).field("layer", &MapMarker::layer);
}
void describeMapColor(Fields<MapColor>& f) { f.field("color", &MapColor::color); }
void describeRoute(Fields<MapRoute>& f) { f.field("color", &MapRoute::color).field("width", &MapRoute::width); }
void describeTint(Fields<MaterialTint>& f) { f.field("color", &MaterialTint::color).field("emission", &MaterialTint::emission); }
void describeTrail(Fields<TrailMesh>& f) { f.field("color", &TrailMesh::color); }
void describeAnimator(Fields<Animator>& f) { f.field("controller", &Animator::controller).field("bools", &Animator::bools); }
void describeCamera(Fields<Camera>& f) {
    f.field("fieldOfView", &Camera::fieldOfView).field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip).field("depth", &Camera::depth);
}
// The fields shared by the UI types. T is the concrete type being registered, so one template
// fills the Fields<T> of each of them, and the types with more to describe call it first and then
// add their own.
template <class T>
void describeUI(Fields<T>& f) {
    f.field("x", &T::x).field("y", &T::y).field("width", &T::width).field("height", &T::height)
        .field("anchor", &T::anchor).field("color", &T::color).field("text", &T::text)
        .field("textScale", &T::textScale).field("layer", &T::layer).op("SetActive", &T::SetActive);
}
// Offering press as an operation lets an event call work a button, and it still passes the
// interactable and active test in UIButton::press.
void describeButton(Fields<UIButton>& f) {
    describeUI(f);
    f.field("onClick", &UIButton::onClick).field("interactable", &UIButton::interactable)
        .field("cancel", &UIButton::cancel).op("press", &UIButton::press);
}
void describeMinimap(Fields<UIMinimap>& f) {
    describeUI(f);
    f.field("world", &UIMinimap::world).field("follow", &UIMinimap::follow).field("range", &UIMinimap::range)
        .field("turnsWithView", &UIMinimap::turnsWithView);
}
void describePointer(Fields<UIPointer>& f) {
    describeUI(f);
    f.field("direction", &UIPointer::direction);
}
void describeRig(Fields<ControlRig>& f) { f.field("switches", &ControlRig::switches); }

}  // namespace

// Has to run before scene data is read: the EventList reader rejects a component name that the
// registry does not know. A new component type needs a describe function and a line here.
void registerEngineComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<AudioSource>("AudioSource", describeAudio);
    r.add<Light>("Light", describeLight);
    r.add<ParticleSystem>("ParticleSystem", describeParticles);
    r.add<MeshRenderer>("MeshRenderer", describeMesh);
    r.add<GateOutline>("GateOutline", describeGate);
    r.add<Beacon>("Beacon", describeBeacon);
    r.add<MapMarker>("MapMarker", describeMarker);
    r.add<MapColor>("MapColor", describeMapColor);
    r.add<MapRoute>("MapRoute", describeRoute);
    r.add<MaterialTint>("MaterialTint", describeTint);
    r.add<TrailMesh>("TrailMesh", describeTrail);
    r.add<Animator>("Animator", describeAnimator);
    r.add<Camera>("Camera", describeCamera);
    // Panels and texts describe nothing beyond the shared fields, so the template is registered
    // directly.
    r.add<UIPanel>("UIPanel", describeUI<UIPanel>);
    r.add<UIText>("UIText", describeUI<UIText>);
    r.add<UIButton>("UIButton", describeButton);
    r.add<UIMinimap>("UIMinimap", describeMinimap);
    r.add<UIPointer>("UIPointer", describePointer);
    r.add<ControlRig>("ControlRig", describeRig);
}

}  // namespace bc
