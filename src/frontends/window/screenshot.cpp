/*
 * Reads the framebuffer back as tightly packed RGB, turns it top-down and encodes it as a PNG. It
 * needs a current OpenGL context.
 */
#include "frontends/window/screenshot.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace bc {

std::vector<unsigned char> readFrame(int w, int h) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 3);
    // The default alignment of 4 would pad a row 5 pixels wide from 15 bytes to 16 and write past
    // the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows run bottom-up, a picture's top-down.
    const std::size_t row = static_cast<std::size_t>(w) * 3;
    // Stops at the middle: of 5 rows, 0 and 4 swap, then 1 and 3, and row 2 stays.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(pixels.begin() + y * row, pixels.begin() + (y + 1) * row, pixels.begin() + (h - 1 - y) * row);
    return pixels;
}

bool writeScreenshot(const std::string& file, int w, int h) {
    if (w <= 0 || h <= 0) return false;
    const auto pixels = readFrame(w, h);
    return stbi_write_png(file.c_str(), w, h, 3, pixels.data(), w * 3) != 0;
}

}  // namespace bc
