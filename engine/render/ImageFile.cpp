/*
 * Writes RGBA images as PNG files and cuts square, round-cornered icons out of them. Both
 * functions take tightly packed rows of four bytes per pixel.
 */
#include "engine/render/ImageFile.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace Engine {

bool WritePng(const std::string& path, const RgbaImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        Log::Error("Image \"" + path + "\": nothing to write");
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        Log::Error("Image \"" + path + "\": could not write the PNG");
        return false;
    }
    return true;
}

// cornerFraction must not exceed 0.5, or the clamp bounds for the corner centres would cross. A
// source or target without size gives an empty image, which WritePng refuses.
RgbaImage SquareIcon(const RgbaImage& image, int size, float cornerFraction) {
    RgbaImage out;
    const int side = std::min(image.width, image.height);
    if (side <= 0 || size <= 0) return out;
    out.width = out.height = size;
    out.pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
    const int x0 = (image.width - side) / 2, y0 = (image.height - side) / 2;
    // Source pixels per icon pixel: a side of 100 cut to 40 gives 2.5, so column 0 averages source
    // columns 0 and 1, and column 1 averages 2 to 4. When enlarging, the max below still leaves
    // one source pixel to read.
    const double scale = static_cast<double>(side) / size;
    const double radius = cornerFraction * size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Average the source pixels this one covers.
            const int sx0 = x0 + static_cast<int>(x * scale), sx1 = x0 + std::max(static_cast<int>((x + 1) * scale), static_cast<int>(x * scale) + 1);
            const int sy0 = y0 + static_cast<int>(y * scale), sy1 = y0 + std::max(static_cast<int>((y + 1) * scale), static_cast<int>(y * scale) + 1);
            double sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int sy = sy0; sy < sy1 && sy < image.height; ++sy)
                for (int sx = sx0; sx < sx1 && sx < image.width; ++sx) {
                    const uint8_t* p = &image.pixels[(static_cast<size_t>(sy) * image.width + sx) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                    ++n;
                }
            // Rounded corners, softened over one pixel.
            const double cx = std::clamp(x + 0.5, radius, size - radius), cy = std::clamp(y + 0.5, radius, size - radius);
            // The distance to the nearest corner circle's centre; it is zero along the straight
            // edges and in the middle, where the clamp changes nothing.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // With a radius of 8, a distance of 8 gives half coverage and 8.5 or more gives none.
            const double coverage = std::clamp(radius - d + 0.5, 0.0, 1.0);
            uint8_t* q = &out.pixels[(static_cast<size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(n ? sum[c] / n + 0.5 : 0);
            // Only alpha takes the coverage; the colour stays unmultiplied, as PNG stores it.
            q[3] = static_cast<uint8_t>((n ? sum[3] / n : 0) * coverage + 0.5);
        }
    return out;
}

}  // namespace Engine
