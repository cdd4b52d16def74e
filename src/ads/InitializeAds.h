#pragma once
// Makes sure the advertising controller exists once this object's scene starts.
#include "ads/AdsController.h"

namespace bc {

class InitializeAds : public Component {
public:
    void awake() override { AdsController::Instance(engine())->Initialize(); }
};

}  // namespace bc
