/*
 * Turns #RRGGBB or #RRGGBBAA text into a colour with channels from 0 to 1, and leaves the output
 * untouched when it refuses the text.
 */
#include <cctype>

#include "platform/services.h"

namespace bc {
namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool parseHtmlColor(std::string_view text, Color& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    int v[4] = {0, 0, 0, 255};
    const int n = text.size() == 9 ? 4 : 3;
    for (int i = 0; i < n; ++i) {
        const int hi = hexDigit(text[1 + 2 * i]), lo = hexDigit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return false;
        // The first digit is the high one: "80" gives 8 * 16 + 0 = 128, stored as about 0.502.
        v[i] = hi * 16 + lo;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

}  // namespace bc
