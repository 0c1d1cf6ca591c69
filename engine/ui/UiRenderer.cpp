/*
 * Draws the vertices that canvases have already built, using one shader program, one index buffer
 * shared by all canvases and one vertex buffer per canvas. Draw first has Ensure create the GL
 * objects, or recreate them when the context generation has changed. For each canvas it then grows
 * the indices, finds or makes the buffer, uploads vertices if the geometry version moved, and
 * issues one draw call per batch.
 */
#include "engine/ui/UiRenderer.h"

#include "engine/render/GlProgram.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"

namespace Engine {

namespace {

// Canvas units start at the lower left corner, so on a canvas 1000 wide x = 250 lands at -0.5 in
// clip space. The attribute locations must agree with the attrib calls in BufferFor, and the bits
// 1, 2, 4 and 8 tested by the fragment shader are the UiShapeMode values. A horizontal fill of
// 0.25 from origin 0 on a half width of 50 keeps what lies left of local x = -25.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec4 aShape;
layout(location = 6) in vec4 aFill;
layout(location = 7) in vec4 aClip;
uniform vec2 uCanvasSize;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vPos;
flat out vec2 vHalf;
flat out vec4 vShape;
flat out vec4 vFill;
flat out vec4 vClip;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vPos = aPos;
    vHalf = aHalf;
    vShape = aShape;
    vFill = aFill;
    vClip = aClip;
    gl_Position = vec4(aPos / uCanvasSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes are covered by their signed distance, so edges stay one pixel soft
// at any size, rotation or scale.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vPos;
flat in vec2 vHalf;
flat in vec4 vShape;
flat in vec4 vFill;
flat in vec4 vClip;
uniform sampler2D uTexture;
uniform float uPixelsPerUnit;
out vec4 fragColor;

float RoundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    int mode = int(vShape.w + 0.5);
    vec4 c = vColor;
    if ((mode & 1) != 0) c *= texture(uTexture, vUv);
    float cover = 1.0;
    if ((mode & 2) != 0) {
        float d = RoundBox(vLocal, vHalf, vShape.x);
        float aa = max(fwidth(d), 1e-4);
        if ((mode & 8) != 0) {
            float s = max(vShape.z, aa);
            cover = 1.0 - smoothstep(-s, s, d);
        } else {
            cover = clamp(0.5 - d / aa, 0.0, 1.0);
            if ((mode & 4) != 0) cover -= clamp(0.5 - (d + vShape.y) / aa, 0.0, 1.0);
        }
    }
    int method = int(vFill.x + 0.5);
    if (method != 0 && vFill.y < 1.0) {
        vec2 h = max(vHalf, vec2(1e-4));
        float t;
        float w;
        if (method == 1 || method == 2) {
            t = method == 1 ? (vLocal.x + h.x) / (2.0 * h.x) : (vLocal.y + h.y) / (2.0 * h.y);
            if (vFill.z > 0.5) t = 1.0 - t;
            w = fwidth(t);
        } else {
            float theta = atan(vLocal.y, vLocal.x);
            float o = vFill.z;
            float start = o < 0.5 ? -1.5707963 : (o < 1.5 ? 0.0 : (o < 2.5 ? 1.5707963 : 3.1415927));
            float sweep = vFill.w > 0.5 ? start - theta : theta - start;
            t = mod(sweep, 6.2831853) / 6.2831853;
            w = 1.0 / (6.2831853 * max(length(vLocal), 1e-3) * uPixelsPerUnit);
        }
        cover *= clamp((vFill.y - t) / max(w, 1e-5) + 0.5, 0.0, 1.0);
    }
    vec2 lo = (vPos - vClip.xy) * uPixelsPerUnit;
    vec2 hi = (vClip.zw - vPos) * uPixelsPerUnit;
    cover *= clamp(min(min(lo.x, lo.y), min(hi.x, hi.y)) + 0.5, 0.0, 1.0);
    c.a *= max(cover, 0.0);
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

}  // namespace

UiRenderer::UiRenderer() = default;

// Names are deleted only while the context that made them is current; in a newer context the same
// numbers could belong to other objects.
UiRenderer::~UiRenderer() {
    if (Graphics::Available() && generation_ == Graphics::ContextGeneration()) Release();
}

// Needs the context that created the names. With program_ back at zero, Ensure no longer takes the
// GL objects as present.
void UiRenderer::Release() {
    for (Buffer& b : buffers_) {
        if (b.vbo) glDeleteBuffers(1, &b.vbo);
        if (b.vao) glDeleteVertexArrays(1, &b.vao);
    }
    buffers_.clear();
    if (ebo_) glDeleteBuffers(1, &ebo_);
    if (white_) glDeleteTextures(1, &white_);
    if (program_) glDeleteProgram(program_);
    ebo_ = white_ = program_ = 0;
    indexQuads_ = 0;
}

bool UiRenderer::Ensure() {
    if (generation_ != Graphics::ContextGeneration()) {
        // Names from a context that is gone died with it.
        buffers_.clear();
        program_ = ebo_ = white_ = 0;
        indexQuads_ = 0;
        failed_ = false;
        generation_ = Graphics::ContextGeneration();
    }
    if (program_) return true;
    if (failed_) return false;
    GLuint p = BuildGlProgram(kVertex, kFragment, "interface");
    if (!p) {
        // Remembered so that a shader that does not build is not compiled again on every Draw; a
        // new context generation clears it.
        failed_ = true;
        return false;
    }
    program_ = p;
    uCanvasSize_ = glGetUniformLocation(p, "uCanvasSize");
    uPixelsPerUnit_ = glGetUniformLocation(p, "uPixelsPerUnit");
    uTexture_ = glGetUniformLocation(p, "uTexture");

    // One white texel stands in for batches without a texture: multiplying by it leaves the vertex
    // colour as it is.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenBuffers(1, &ebo_);
    return true;
}

// Only ever grows, to at least double the old size and never below 256 quads: from 256, a request
// for 300 gives 512 and a request for 600 gives 600.
void UiRenderer::EnsureIndices(size_t quads) {
    if (quads <= indexQuads_) return;
    size_t n = std::max<size_t>(quads, indexQuads_ * 2);
    n = std::max<size_t>(n, 256);
    indices_.resize(n * 6);
    for (size_t q = 0; q < n; ++q) {
        // Quad 1 starts at vertex 4 and gets 4, 5, 6 and 6, 7, 4: two triangles sharing the
        // diagonal from top left to bottom right.
        uint32_t v = static_cast<uint32_t>(q * 4);
        uint32_t* i = &indices_[q * 6];
        i[0] = v;
        i[1] = v + 1;
        i[2] = v + 2;
        i[3] = v + 2;
        i[4] = v + 3;
        i[5] = v;
    }
    // The previous canvas's VAO is still bound when Draw comes here for the next one.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    // The buffer keeps its name when its storage is replaced, so VAOs that already refer to ebo_
    // use the larger one without being set up again.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)), indices_.data(),
                 GL_STATIC_DRAW);
    indexQuads_ = n;
}

// The reference points into buffers_ and may dangle once another entry is added or erased, so it
// should be used only until the next such change.
UiRenderer::Buffer& UiRenderer::BufferFor(Canvas* canvas) {
    for (Buffer& b : buffers_)
        if (b.canvas.Get() == canvas) return b;
    Buffer b;
    b.canvas = canvas;
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    // Bound while the VAO is, so the VAO records it and Draw needs no separate index buffer
    // binding.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    auto attrib = [](GLuint index, GLint size, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(offset));
    };
    attrib(0, 2, offsetof(UiVertex, position));
    attrib(1, 2, offsetof(UiVertex, uv));
    attrib(2, 4, offsetof(UiVertex, color));
    attrib(3, 2, offsetof(UiVertex, local));
    attrib(4, 2, offsetof(UiVertex, halfSize));
    attrib(5, 4, offsetof(UiVertex, shape));
    attrib(6, 4, offsetof(UiVertex, fill));
    attrib(7, 4, offsetof(UiVertex, clip));
    glBindVertexArray(0);
    buffers_.push_back(b);
    return buffers_.back();
}

// Returns the number of draw calls issued, or 0 when there is no graphics or the program cannot be
// built. Depth testing is off, so canvases later in the list cover earlier ones. The pointers must
// not be null. Blending stays on and depth testing off afterwards.
int UiRenderer::Draw(const std::vector<Canvas*>& canvases, int w, int h) {
    if (!Graphics::Available() || !Ensure()) return 0;
    // Buffers of canvases that are gone.
    for (size_t i = buffers_.size(); i-- > 0;)
        if (!buffers_[i].canvas) {
            // The walk runs from the back, so erasing entry i moves only entries that were already
            // checked.
            glDeleteBuffers(1, &buffers_[i].vbo);
            glDeleteVertexArrays(1, &buffers_[i].vao);
            buffers_.erase(buffers_.begin() + static_cast<std::ptrdiff_t>(i));
        }

    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that coverage adds up in the target: 0.5 over 0.5 gives
    // 0.75, where GL_SRC_ALPHA would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);

    int calls = 0;
    for (Canvas* canvas : canvases) {
        const auto& verts = canvas->vertices();
        if (verts.empty() || canvas->batches().empty()) continue;
        // Buffers first: a resize of the index buffer must not land in a canvas's VAO.
        EnsureIndices(verts.size() / 4);
        Buffer& b = BufferFor(canvas);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
        // A canvas whose geometry version is unchanged is drawn from the vertices uploaded
        // earlier.
        if (b.version != canvas->geometryVersion()) {
            size_t bytes = verts.size() * sizeof(UiVertex);
            if (bytes > b.capacity) {
                // Half as much again is reserved so that small growth needs no new storage: at 96
                // bytes a vertex, 10 quads take 3840 bytes and reserve 5760, enough for 15.
                b.capacity = bytes + bytes / 2;
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.capacity), nullptr, GL_DYNAMIC_DRAW);
            }
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts.data());
            b.version = canvas->geometryVersion();
        }
        glUniform2f(uCanvasSize_, canvas->size().x, canvas->size().y);
        // Lets the shader soften clip edges and radial fills over about one screen pixel whatever
        // the canvas scale.
        glUniform1f(uPixelsPerUnit_, canvas->scaleFactor());
        for (const Canvas::Batch& batch : canvas->batches()) {
            // A texture whose handle is zero also falls back to the white texel.
            GLuint tex = batch.texture ? batch.texture->GlHandle() : white_;
            glBindTexture(GL_TEXTURE_2D, tex ? tex : white_);
            // The last argument is a byte offset into the index buffer: a batch starting at quad 3
            // begins at 3 * 6 * 4 = 72.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<size_t>(batch.firstQuad) * 6 * sizeof(uint32_t)));
            ++calls;
        }
    }
    glBindVertexArray(0);
    glUseProgram(0);
    return calls;
}

}  // namespace Engine
