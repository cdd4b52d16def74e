/*
 * Enters the kit's component types in the one shared registry under text names. The names are
 * lookup keys: pressTouchControl finds the camera's type by the string "BikeCamera".
 */
#include "kit/register.h"

#include "kit/BikeCamera.h"
#include "kit/BikeSwitcher.h"
#include "kit/BikerAnimation.h"
#include "kit/Skidmarks.h"
#include "kit/WheelSkidmarks.h"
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
