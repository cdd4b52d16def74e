#include "kit/register.h"

#include "kit/bike_camera.h"
#include "kit/bike_switcher.h"
#include "kit/biker_animation.h"
#include "kit/skidmarks.h"
#include "platform/reflect.h"

namespace bc {

void registerKitComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<BikeCamera>("BikeCamera");
    r.add<BikerAnimation>("BikerAnimation");
    r.add<BikeSwitcher>("BikeSwitcher");
    r.add<Skidmarks>("Skidmarks");
    r.add<WheelSkidmarks>("WheelSkidmarks");
}

}  // namespace bc
