#pragma once
#include <cstdint>
#include <vector>

namespace Engine {

// An RGBA8 image in CPU memory, uploaded to GL on demand. Rows run top to
// bottom. Safe to create and edit headless; GlHandle() answers 0 when no GL
// context is current (never calls GL then).
class Texture {
public:
    Texture(int width, int height);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Call after editing pixels(); the next GlHandle() uploads again.
    void MarkDirty() { ++version_; }
    // Grows the image (keeping the top-left content), for atlases.
    void Resize(int width, int height);
    unsigned version() const { return version_; }

    bool linearFilter = true;

    // The GL texture name, uploading first when needed; 0 without GL.
    unsigned GlHandle();

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    unsigned version_ = 1;
    unsigned uploaded_ = 0;
    unsigned handle_ = 0;
    int glWidth_ = 0, glHeight_ = 0;
    uint64_t contextGeneration_ = 0;
};

}  // namespace Engine
