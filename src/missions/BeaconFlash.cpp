/*
 * Works out from the level's clock whether the lamp is lit and writes that to its lights and lens
 * materials on each update. start() must collect the lenses first, because update() overwrites the
 * very material colours it remembers.
 */
#include "missions/BeaconFlash.h"

#include <cmath>
#include <string>

#include "platform/engine.h"

namespace bc {

namespace {
void collectLenses(GameObject& o, std::vector<std::pair<MeshRenderer*, Color>>& out) {
    for (GameObject* ch : o.transform().children()) {
        for (MeshRenderer* m : ch->getComponents<MeshRenderer>())
            if (!m->materials.empty()) out.emplace_back(m, m->materials[0].color);
        collectLenses(*ch, out);
    }
}
}  // namespace

void BeaconFlash::start() {
    // Written as a negation so that a NaN period is refused too, as well as zero, by which lit()
    // would divide.
    if (!(period > 0))
        throw SceneError("object '" + gameObject().name() + "': component 'BeaconFlash': field 'period' must be above 0");
    collectLenses(gameObject(), lenses_);
    update();
}

// With period 0.25 at 0.6 seconds the span is floor(2.4) = 2: phase 0 gives 2, even and lit, while
// phase 1 gives 3, odd and dark.
bool BeaconFlash::lit() const {
    const double span = std::floor(engine().time().timeSinceLevelLoad / static_cast<double>(period));
    return (static_cast<long long>(span) + phase) % 2 == 0;
}

void BeaconFlash::update() {
    const bool on = lit();
    gameObject().eachComponent<Light>([on](Light& l) { l.setEnabled(on); });
    for (auto& [mesh, colour] : lenses_) {
        // A dark lens keeps a trace of its colour, as unlit glass does.
        Material& m = mesh->materials[0];
        // Dimmed from the remembered colour; dimming the current one would darken it further on
        // every update.
        m.color = on ? colour : Color{colour.r * 0.25f, colour.g * 0.25f, colour.b * 0.25f, colour.a};
        m.emission = on ? 1.0f : 0.0f;
    }
}

}  // namespace bc
