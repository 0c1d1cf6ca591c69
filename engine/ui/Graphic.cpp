/*
 * Setters here only raise flags for the canvas: a colour change marks the mesh for rebuilding,
 * while a tint change sets just emitDirty_.
 */
#include "engine/ui/Graphic.h"

namespace Engine {

void Graphic::SetColor(const glm::vec4& color) {
    if (color == color_) return;
    color_ = color;
    SetMeshDirty();
}

void Graphic::SetAlpha(float alpha) {
    glm::vec4 c = color_;
    c.a = alpha;
    SetColor(c);
}

void Graphic::SetTint(const glm::vec4& tint) {
    if (tint == tint_) return;
    tint_ = tint;
    emitDirty_ = true;
    MarkGeometryDirty();
}

void Graphic::SetMeshDirty() {
    meshDirty_ = true;
    MarkGeometryDirty();
}

}  // namespace Engine
