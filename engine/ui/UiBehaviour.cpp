/*
 * Connects a component to its root canvas and passes on what kind of change happened. Canvas and
 * rectangle are looked up on demand and kept as weak references, so a destroyed one is searched
 * for again. Marks are dropped until the first enable.
 */
#include "engine/ui/UiBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

Canvas* UiBehaviour::canvas() const {
    if (Canvas* c = canvas_.Get()) return c;
    // A failed search is not remembered: without a canvas, each call searches again.
    canvas_ = Canvas::FindRootCanvas(transform());
    return canvas_.Get();
}

RectTransform* UiBehaviour::rectTransform() const {
    if (RectTransform* r = rect_.Get()) return r;
    rect_ = GetComponent<RectTransform>();
    return rect_.Get();
}

void UiBehaviour::MarkStructureDirty() const {
    if (!enabledOnce_) return;
    if (Canvas* c = canvas()) c->MarkDirty(Canvas::kDirtyStructure);
}
void UiBehaviour::MarkLayoutDirty() const {
    if (!enabledOnce_) return;
    if (Canvas* c = canvas()) c->MarkDirty(Canvas::kDirtyLayout);
}
void UiBehaviour::MarkGroupsDirty() const {
    if (!enabledOnce_) return;
    if (Canvas* c = canvas()) c->MarkDirty(Canvas::kDirtyGroups);
}
void UiBehaviour::MarkGeometryDirty() const {
    if (!enabledOnce_) return;
    if (Canvas* c = canvas()) c->MarkDirty(Canvas::kDirtyGeometry);
}

void UiBehaviour::OnEnable() {
    // Must come first, or MarkStructureDirty below would return without telling the canvas.
    enabledOnce_ = true;
    // Re-found each time: the element may have moved to another canvas while off.
    canvas_ = Canvas::FindRootCanvas(transform());
    MarkStructureDirty();
    OnUiEnable();
}

void UiBehaviour::OnDisable() {
    MarkStructureDirty();
    OnUiDisable();
}

}  // namespace Engine
