#pragma once
#include <string>

namespace bc {
// Writes the current OpenGL framebuffer (w x h) to a PNG file; false when it cannot.
bool writeScreenshot(const std::string& file, int w, int h);
}  // namespace bc
