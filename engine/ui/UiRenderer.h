#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class Canvas;

// Draws canvases with one small GL pass: one shader for glyphs, textures and
// rounded shapes, one vertex buffer per canvas re-uploaded only when its
// geometry changed, and a draw call per texture run. Used only while a GL
// context is current; GL objects of an older context are dropped, not freed.
class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Returns the number of draw calls made.
    int Draw(const std::vector<Canvas*>& canvases, int drawableWidth, int drawableHeight);

private:
    struct Buffer {
        Weak<Canvas> canvas;
        unsigned vao = 0, vbo = 0;
        size_t capacity = 0;  // bytes
        uint64_t version = UINT64_MAX;
    };
    bool Ensure();
    void Release();
    Buffer& BufferFor(Canvas* canvas);
    void EnsureIndices(size_t quads);

    uint64_t generation_ = 0;
    unsigned program_ = 0;
    int uCanvasSize_ = -1, uPixelsPerUnit_ = -1, uTexture_ = -1;
    unsigned ebo_ = 0;
    size_t indexQuads_ = 0;
    unsigned white_ = 0;
    std::vector<Buffer> buffers_;
    std::vector<uint32_t> indices_;
    bool failed_ = false;
};

}  // namespace Engine
