#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/ui/UiTypes.h"

namespace Engine {

// One corner of an interface quad. Every interface shape is a quad: glyphs
// sample the font atlas, panels compute a rounded rectangle's signed distance
// in the shader from `local` and `halfSize`, so one shader and one draw call
// cover a whole canvas.
struct UiVertex {
    glm::vec2 position{0.0f};  // canvas units, y up (local units while in a graphic's mesh)
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
    glm::vec2 local{0.0f};                     // position relative to the shape's centre, element units
    glm::vec2 halfSize{0.0f};                  // half extent of the shape
    glm::vec4 shape{0.0f};                     // corner radius, ring width, softness, mode flags
    glm::vec4 fill{0.0f};                      // fill method, amount, origin, clockwise
    glm::vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};  // canvas-space clip rectangle
};

// Flags in UiVertex::shape.w.
enum UiShapeMode : int {
    kShapeTextured = 1,  // multiply by the bound texture
    kShapeRounded = 2,   // cover by the rounded rectangle's distance
    kShapeRing = 4,      // only a band of `shape.y` inside the edge (outlines)
    kShapeSoft = 8,      // soft edge of `shape.z` (shadows)
};

enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial360 = 3 };

// Quads of one graphic in its own space (origin at its pivot, y up).
class UiMesh {
public:
    struct Quad {
        UiRect rect;                         // where it is drawn
        glm::vec2 uvMin{0.0f}, uvMax{1.0f};  // uv at rect.min.x/max.y (top left) and rect.max.x/min.y
        glm::vec4 color{1.0f};
        int mode = 0;
        float radius = 0, ring = 0, softness = 0;
        // The rounded shape the distance is measured to; by default the rect itself.
        bool hasShape = false;
        UiRect shapeRect;
        FillMethod fill = FillMethod::None;
        float fillAmount = 1, fillOrigin = 0;
        bool fillClockwise = true;
    };

    void Clear() { vertices_.clear(); }
    void AddQuad(const Quad& q);
    // A plain textured quad (glyphs, raw images).
    void AddTextured(const UiRect& rect, glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color);

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    size_t quadCount() const { return vertices_.size() / 4; }

private:
    std::vector<UiVertex> vertices_;
};

}  // namespace Engine
