#pragma once
// The privacy-policy panel's button: opens the address it is given.
#include <string>

#include "platform/reflect.h"

namespace bc {

class policypannel : public Component {
public:
    void openlink(std::string url);
    static void describe(Fields<policypannel>& f);
};

}  // namespace bc
