/*
 * Stores an element's anchors, pivot, position and size, and answers geometry questions about the
 * result. Setters mark the layout dirty on a real change; nothing is laid out until someone asks.
 * Queries first let the canvas bring its layout up to date and use the rectangle and matrix it
 * wrote here. An element the canvas has not laid out is computed on demand by walking up its
 * parents. Point conversions all build on localToCanvas.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace Engine {

namespace {
bool Same(glm::vec2 a, glm::vec2 b) {
    return a.x == b.x && a.y == b.y;
}
}  // namespace

void RectTransform::Changed() {
    // Setters call this only when a value differs, so writing the same value every frame costs no
    // new layout.
    MarkLayoutDirty();
}

RectTransform& RectTransform::SetAnchorMin(glm::vec2 v) {
    if (!Same(v, anchorMin_)) {
        anchorMin_ = v;
        Changed();
    }
    return *this;
}

RectTransform& RectTransform::SetAnchorMax(glm::vec2 v) {
    if (!Same(v, anchorMax_)) {
        anchorMax_ = v;
        Changed();
    }
    return *this;
}

RectTransform& RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    SetAnchorMin(min);
    return SetAnchorMax(max);
}

RectTransform& RectTransform::SetPivot(glm::vec2 v) {
    if (!Same(v, pivot_)) {
        pivot_ = v;
        Changed();
    }
    return *this;
}

RectTransform& RectTransform::SetAnchoredPosition(glm::vec2 v) {
    if (!Same(v, anchoredPosition_)) {
        anchoredPosition_ = v;
        Changed();
    }
    return *this;
}

RectTransform& RectTransform::SetSizeDelta(glm::vec2 v) {
    if (!Same(v, sizeDelta_)) {
        sizeDelta_ = v;
        Changed();
    }
    return *this;
}

RectTransform& RectTransform::SetOffsetMin(glm::vec2 v) {
    // Moves the lower-left corner and leaves the upper-right one in place. With size 100, pivot
    // 0.5 and position 0 the corner is at -50; asking for -30 gives offset 20, size 80 and
    // position 10, so the other corner stays at 50.
    glm::vec2 offset = v - offsetMin();
    SetSizeDelta(sizeDelta_ - offset);
    return SetAnchoredPosition(anchoredPosition_ + offset * (glm::vec2(1.0f) - pivot_));
}

RectTransform& RectTransform::SetOffsetMax(glm::vec2 v) {
    // The mirror case: the lower-left corner stays, so the position moves by the pivot's share of
    // the growth.
    glm::vec2 offset = v - offsetMax();
    SetSizeDelta(sizeDelta_ + offset);
    return SetAnchoredPosition(anchoredPosition_ + offset * pivot_);
}

RectTransform& RectTransform::SetAnchorPreset(AnchorPreset preset) {
    // The arithmetic depends on the order of the AnchorPreset values: nine points, three
    // horizontal stretches, three vertical ones, then StretchAll. BottomLeft is 6, which gives
    // column 0, row 2 and the anchor (0, 0).
    int p = static_cast<int>(preset);
    if (p < 9) {
        // Rows top to bottom, columns left to right; y up in anchor space.
        glm::vec2 a(static_cast<float>(p % 3) * 0.5f, 1.0f - static_cast<float>(p / 3) * 0.5f);
        SetAnchors(a, a);
        return SetPivot(a);
    }
    if (p < 12) {
        float y = 1.0f - static_cast<float>(p - 9) * 0.5f;
        SetAnchors({0.0f, y}, {1.0f, y});
        return SetPivot({0.5f, y});
    }
    if (p < 15) {
        float x = static_cast<float>(p - 12) * 0.5f;
        SetAnchors({x, 0.0f}, {x, 1.0f});
        return SetPivot({x, 0.5f});
    }
    SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    return SetPivot({0.5f, 0.5f});
}

RectTransform& RectTransform::Stretch(const Padding& insets) {
    SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    SetOffsetMin({insets.left, insets.bottom});
    // Offsets are measured from the parent's upper-right corner with y up, so positive insets turn
    // negative here.
    return SetOffsetMax({-insets.right, -insets.top});
}

RectTransform& RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    // Any axis other than 0 counts as 1, which keeps the indexing in range.
    axis = axis == 0 ? 0 : 1;
    RectTransform* parent = parentRect();
    float parentSize = parent ? parent->rect().size()[axis] : 0.0f;
    glm::vec2 delta = sizeDelta_;
    // Anchors add their share of the parent, so it is subtracted: 600 wide in a parent of 800 with
    // anchors 0 and 1 needs a delta of -200.
    delta[axis] = size - parentSize * (anchorMax_[axis] - anchorMin_[axis]);
    return SetSizeDelta(delta);
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

UiRect RectTransform::StandaloneRect(glm::mat3* toParentSpace) const {
    // Off any canvas: lay this element out against its parents on demand.
    RectTransform* parent = parentRect();
    UiRect pr = parent ? parent->rect() : UiRect{};
    glm::vec2 psize = pr.size();
    glm::vec2 aMin = pr.min + anchorMin_ * psize;
    glm::vec2 aMax = pr.min + anchorMax_ * psize;
    glm::vec2 size = (anchorMax_ - anchorMin_) * psize + sizeDelta_;
    // The pivot's place in the parent's space: the same fraction between the anchors as within the
    // element, then the anchored offset.
    glm::vec2 pos = aMin + (aMax - aMin) * pivot_ + anchoredPosition_;
    if (toParentSpace) *toParentSpace = Canvas::ElementMatrix(pos, transform());
    return {-size * pivot_, -size * pivot_ + size};
}

UiRect RectTransform::rect() const {
    if (Canvas* c = canvas()) {
        // This has to come before the IsLaidOut check and the read of rect_, which may be stale
        // until then.
        c->EnsureLayout();
        if (c->IsLaidOut(*this)) return rect_;
    }
    return StandaloneRect(nullptr);
}

glm::mat3 RectTransform::localToCanvas() const {
    if (Canvas* c = canvas()) {
        c->EnsureLayout();
        if (c->IsLaidOut(*this)) return toCanvas_;
    }
    glm::mat3 local(1.0f);
    StandaloneRect(&local);
    RectTransform* parent = parentRect();
    // The rightmost matrix applies first: into the parent's space, then on up through its own
    // parents.
    return parent ? parent->localToCanvas() * local : local;
}

glm::vec2 RectTransform::LocalToCanvas(glm::vec2 local) const {
    return glm::vec2(localToCanvas() * glm::vec3(local, 1.0f));
}

glm::vec2 RectTransform::CanvasToLocal(glm::vec2 canvasPoint) const {
    glm::mat3 m = localToCanvas();
    float det = glm::determinant(m);
    if (det == 0.0f || !std::isfinite(det)) return glm::vec2(0.0f);  // scaled to nothing
    return glm::vec2(glm::inverse(m) * glm::vec3(canvasPoint, 1.0f));
}

UiRect RectTransform::canvasRect() const {
    UiRect r = rect();
    glm::mat3 m = localToCanvas();
    glm::vec2 c[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    // Starts inside out, so the first corner replaces both bounds.
    UiRect out{glm::vec2(1e30f), glm::vec2(-1e30f)};
    for (auto& p : c) {
        glm::vec2 q(m * glm::vec3(p, 1.0f));
        out.min = glm::min(out.min, q);
        out.max = glm::max(out.max, q);
    }
    return out;
}

bool RectTransform::ScreenToLocal(glm::vec2 windowPixels, glm::vec2& local) const {
    Canvas* c = canvas();
    if (!c) return false;
    local = CanvasToLocal(c->ScreenToCanvas(windowPixels));
    return true;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 windowPixels) const {
    glm::vec2 local;
    // Both the point and the rectangle have their origin at the pivot, so rotation and scale are
    // already accounted for.
    return ScreenToLocal(windowPixels, local) && rect().Contains(local);
}

glm::vec2 RectTransform::LocalToScreen(glm::vec2 local) const {
    Canvas* c = canvas();
    glm::vec2 p = LocalToCanvas(local);
    // Without a canvas the point is returned before any conversion to window pixels.
    return c ? c->CanvasToScreen(p) : p;
}

}  // namespace Engine
