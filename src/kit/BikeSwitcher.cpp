/*
 * Hands control from bike to bike: a selection stores the index, then one pass rewrites the
 * control flag of every listed bike and points the optional camera at the chosen one.
 */
#include "kit/BikeSwitcher.h"

#include <string>

namespace bc {

void BikeSwitcher::describe(Fields<BikeSwitcher>& f) {
    f.required("bikes", &BikeSwitcher::bikes, 1).field("current", &BikeSwitcher::current).field("camera", &BikeSwitcher::camera)
        .op("SelectBike", &BikeSwitcher::SelectBike).op("NextBike", &BikeSwitcher::NextBike);
}

// apply() indexes the list with `current` unchecked, so a bad index stops here; an empty list
// fails too, since 0 >= 0.
void BikeSwitcher::awake() {
    const std::string where = "object '" + gameObject().name() + "': component 'BikeSwitcher': field '";
    if (current < 0 || current >= static_cast<int>(bikes.size()))
        throw SceneError(where + "current' is not an index of 'bikes'");
}

void BikeSwitcher::SelectBike(int index) {
    if (index < 0 || index >= static_cast<int>(bikes.size())) return;
    current = index;
    apply();
}

// With three bikes, index 2 wraps to (2 + 1) % 3 = 0.
void BikeSwitcher::NextBike() { SelectBike((current + 1) % static_cast<int>(bikes.size())); }

void BikeSwitcher::apply() {
    for (std::size_t i = 0; i < bikes.size(); ++i) bikes[i]->activeControl = static_cast<int>(i) == current;
    if (camera) camera->bike = bikes[current];
}

}  // namespace bc
