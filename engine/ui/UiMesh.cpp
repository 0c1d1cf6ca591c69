/*
 * Turns each Quad into four UiVertex entries appended to vertices_, in the order top left, top
 * right, bottom right, bottom left. The index pattern in UiRenderer depends on that order and on
 * four vertices per quad.
 */
#include "engine/ui/UiMesh.h"

namespace Engine {

void UiMesh::AddQuad(const Quad& q) {
    const UiRect& shape = q.hasShape ? q.shapeRect : q.rect;
    glm::vec2 centre = shape.center();
    glm::vec2 half = shape.size() * 0.5f;
    // The radius is held to half the shorter side: a 560 x 150 shape asking for 200 gets 75, which
    // makes its short ends half circles.
    float radius = std::clamp(q.radius, 0.0f, std::min(half.x, half.y));
    glm::vec4 shapeParams(radius, q.ring, q.softness, static_cast<float>(q.mode));
    glm::vec4 fillParams(static_cast<float>(q.fill), std::clamp(q.fillAmount, 0.0f, 1.0f), q.fillOrigin,
                         q.fillClockwise ? 1.0f : 0.0f);
    const glm::vec2 corners[4] = {{q.rect.min.x, q.rect.max.y},
                                  {q.rect.max.x, q.rect.max.y},
                                  {q.rect.max.x, q.rect.min.y},
                                  {q.rect.min.x, q.rect.min.y}};
    glm::vec2 size = q.rect.size();
    for (const glm::vec2& p : corners) {
        UiVertex v;
        v.position = p;
        // uv runs with the rect: uvMin at the top left, uvMax at the bottom right.
        glm::vec2 t(size.x != 0 ? (p.x - q.rect.min.x) / size.x : 0.0f,
                    size.y != 0 ? (q.rect.max.y - p.y) / size.y : 0.0f);
        v.uv = q.uvMin + (q.uvMax - q.uvMin) * t;
        v.color = q.color;
        // Measured from the shape's centre, not the drawn rect's, so a rect larger than its shape
        // gives the shader positions outside the edge, where a soft shadow fades out.
        v.local = p - centre;
        v.halfSize = half;
        v.shape = shapeParams;
        v.fill = fillParams;
        vertices_.push_back(v);
    }
}

void UiMesh::AddTextured(const UiRect& rect, glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color) {
    Quad q;
    q.rect = rect;
    q.uvMin = uvMin;
    q.uvMax = uvMax;
    q.color = color;
    q.mode = kShapeTextured;
    AddQuad(q);
}

}  // namespace Engine
