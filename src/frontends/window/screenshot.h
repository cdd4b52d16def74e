#pragma once
#include <string>
#include <vector>

namespace bc {
// The bound framebuffer's pixels (w x h), RGB, rows from the top down.
std::vector<unsigned char> readFrame(int w, int h);
// Writes the current OpenGL framebuffer (w x h) to a PNG file; false when it cannot.
bool writeScreenshot(const std::string& file, int w, int h);
}  // namespace bc
