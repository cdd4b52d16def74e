#pragma once
// Chooses which bike takes the player's input: `activeControl` is set on the selected bike
// and cleared on the others.
#include <vector>

#include "kit/BikeCamera.h"

namespace bc {

class BikeSwitcher : public Component {
public:
    std::vector<BikeControl*> bikes;
    int current = 0;
    BikeCamera* camera = nullptr;  // optional: follows the selected bike

    // Indexes outside the list are ignored.
    void SelectBike(int index);
    void NextBike();

    static void describe(Fields<BikeSwitcher>& f);

private:
    void awake() override;
    void start() override { apply(); }
    void apply();
};

}  // namespace bc
