/*
 * Makes the bike component available to the registry under its name.
 */
#include "bike/register.h"

#include "bike/BikeControl.h"
#include "platform/reflect.h"

namespace bc {

void registerBikeComponents() { ComponentRegistry::instance().add<BikeControl>("BikeControl"); }

}  // namespace bc
