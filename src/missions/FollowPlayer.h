#pragma once
// A police car: holds for 5 seconds, sounds its siren, steers its navigation agent towards the
// bike, stands still in slow motion and stops for good once an outcome is announced.
#include "platform/presentation.h"
#include "platform/reflect.h"
#include "platform/routine.h"

namespace bc {

class FollowPlayer : public Component {
public:
    GameObject* player = nullptr;  // the bike; its position is the destination
    AudioSource* policeSiren = nullptr;

    static constexpr float kChaseSpeed = 25.0f;

    // The shared steering flag, for traces and tests.
    static bool steering() { return flag; }
    // Back to the default a fresh process has (steering on).
    static void resetSteering() { flag = true; }

    void start() override;
    void update() override;

    static void describe(Fields<FollowPlayer>& f);

private:
    Routine WaitforCar();

    static inline bool flag = true;  // every pursuer steers while true
};

}  // namespace bc
