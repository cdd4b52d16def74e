#pragma once
// One lamp of a police car's light bar: its Light and the glowing lenses of the objects below
// it are lit in every other span of `period` seconds of game time, `phase` choosing which, so
// that two lamps with phases 0 and 1 flash in turn.
#include <utility>
#include <vector>

#include "platform/presentation.h"
#include "platform/reflect.h"

namespace bc {

class BeaconFlash : public Component {
public:
    int phase = 0;
    float period = 0.25f;

    void start() override;
    void update() override;
    bool lit() const;

    static void describe(Fields<BeaconFlash>& f) {
        f.field("phase", &BeaconFlash::phase).field("period", &BeaconFlash::period);
    }

private:
    std::vector<std::pair<MeshRenderer*, Color>> lenses_;  // with their lit colour
};

}  // namespace bc
