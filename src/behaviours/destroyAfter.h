#pragma once
// Removes its whole object once its game-time lifetime has passed.
#include "platform/reflect.h"

namespace bc {

class destroyAfter : public Component {
public:
    float destroyTime = 5.0f;
    float elapsed() const { return timer; }
    void update() override;
    static void describe(Fields<destroyAfter>& f) { f.field("destroyTime", &destroyAfter::destroyTime); }

private:
    float timer = 0.0f;
};

}  // namespace bc
