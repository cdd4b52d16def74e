#pragma once
// The platform's services used by the menu.
#include <string>
#include <string_view>

#include "platform/geometry.h"

namespace bc {

class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    // Opens a web address in the system browser. Only http and https addresses are opened,
    // and never through a shell; returns whether the opener was started.
    virtual bool openUrl(std::string_view url) = 0;
    virtual void keepScreenAwake() = 0;
    virtual bool screenKeptAwake() const = 0;
};

// "#RRGGBBAA" (or "#RRGGBB", alpha 255) into a colour of floats 0..1; false on bad text.
bool parseHtmlColor(std::string_view text, Color& out);

}  // namespace bc
