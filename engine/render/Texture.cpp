/*
 * Keeps an RGBA image in memory and mirrors it to a GL texture when the handle is asked for. Edits
 * only raise version_; GlHandle compares it with uploaded_ and sends the pixels when they differ.
 * The GL name is tied to a context generation, so a new context leads to a new name and a full
 * upload.
 */
#include "engine/render/Texture.h"

#include <epoxy/gl.h>
#include <algorithm>

#include "engine/render/Graphics.h"

namespace Engine {

Texture::Texture(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), pixels_(static_cast<size_t>(width_) * height_ * 4, 0) {}

Texture::~Texture() {
    // A name from an older context is already gone with that context.
    if (handle_ && Graphics::Available() && contextGeneration_ == Graphics::ContextGeneration())
        glDeleteTextures(1, &handle_);
}

void Texture::Resize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == width_ && height == height_) return;
    std::vector<uint8_t> next(static_cast<size_t>(width) * height * 4, 0);
    int cw = std::min(width, width_), ch = std::min(height, height_);
    // Copied row by row because the stride changes: going from 2 to 4 pixels wide, row 1 moves
    // from byte 8 to byte 16. Whatever the old image does not cover stays zero.
    for (int y = 0; y < ch; ++y)
        std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ * 4, cw * 4,
                    next.begin() + static_cast<std::ptrdiff_t>(y) * width * 4);
    pixels_ = std::move(next);
    width_ = width;
    height_ = height;
    ++version_;
}

unsigned Texture::GlHandle() {
    if (!Graphics::Available()) return 0;
    if (handle_ && contextGeneration_ != Graphics::ContextGeneration()) {
        handle_ = 0;  // made under a context that no longer exists
        uploaded_ = 0;
    }
    if (!handle_) {
        glGenTextures(1, &handle_);
        contextGeneration_ = Graphics::ContextGeneration();
        // No storage exists yet. Image sides are at least 1, so zero sizes force the glTexImage2D
        // branch, which allocates it.
        glWidth_ = glHeight_ = 0;
    }
    if (uploaded_ != version_) {
        glBindTexture(GL_TEXTURE_2D, handle_);
        // Unpack settings are context-wide state; the pixels are tightly packed, so a row length
        // left by other code would skew the image.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        GLint filter = linearFilter ? GL_LINEAR : GL_NEAREST;
        // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps. A changed
        // linearFilter takes effect at the next upload.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (glWidth_ == width_ && glHeight_ == height_) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
            glWidth_ = width_;
            glHeight_ = height_;
        }
        uploaded_ = version_;
    }
    return handle_;
}

}  // namespace Engine
