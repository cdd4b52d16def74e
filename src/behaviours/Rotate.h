#pragma once
// Orbits its object about the player by one degree a frame, whatever the frame's length.
#include "platform/reflect.h"

namespace bc {

class Rotate : public Component {
public:
    GameObject* player = nullptr;
    void update() override;
    static void describe(Fields<Rotate>& f) { f.required("player", &Rotate::player); }
};

}  // namespace bc
