#include "bike/register.h"

#include "bike/bike_control.h"
#include "platform/reflect.h"

namespace bc {

void registerBikeComponents() { ComponentRegistry::instance().add<BikeControl>("BikeControl"); }

}  // namespace bc
