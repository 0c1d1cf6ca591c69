#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// An RGBA image, rows top to bottom.
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// Writes a PNG; false (with a log line) when it cannot.
bool WritePng(const std::string& path, const RgbaImage& image);
// The middle square of an image, scaled down to `size` pixels by averaging, with its
// corners rounded off to transparent (a radius of `cornerFraction` of the side).
RgbaImage SquareIcon(const RgbaImage& image, int size, float cornerFraction);

}  // namespace Engine
