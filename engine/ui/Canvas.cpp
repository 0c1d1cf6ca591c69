/*
 * Flattens the hierarchy below a canvas into a depth-first node array and derives layout, group
 * state, matrices, clips, vertices and batches from it. Update runs these stages in a fixed order,
 * each gated by a bit in dirty_, and earlier stages raise the bits of later ones. Parents precede
 * their children in the array, so a forward loop can read finished parent values, and a node's
 * `end` index lets a loop step over its subtree. Raycast walks the same nodes backwards and so
 * answers for the last update.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeAreaFitter.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

namespace {
const UiRect kNoClip{glm::vec2(-1e9f), glm::vec2(1e9f)};

// Axis-aligned box around the four transformed corners. A rotated rectangle grows: 100 x 100
// turned by 45 degrees gives a box about 141 wide, so a rotated mask clips to that box and not to
// its own edges.
UiRect Bounds(const glm::mat3& m, const UiRect& r) {
    glm::vec2 c[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    UiRect out{glm::vec2(1e30f), glm::vec2(-1e30f)};
    for (auto& p : c) {
        glm::vec2 q(m * glm::vec3(p, 1.0f));
        out.min = glm::min(out.min, q);
        out.max = glm::max(out.max, q);
    }
    return out;
}

// Puts the pivot at the origin: size (200, 100) with pivot (0.5, 0) spans (-100, 0) to (100, 100).
UiRect LocalRect(glm::vec2 size, glm::vec2 pivot) {
    glm::vec2 min = -size * pivot;
    return {min, min + size};
}
}  // namespace

// The canvas's view of one layout group's children.
class CanvasLayoutContext final : public LayoutContext {
public:
    CanvasLayoutContext(Canvas& canvas, uint32_t node) : canvas_(canvas), node_(node) {}

    int childCount() const override { return static_cast<int>(canvas_.nodes_[node_].layoutChildCount); }
    RectTransform& child(int i) const override { return *canvas_.nodes_[Child(i)].rect; }
    float MinSize(int i, int axis) const override { return Sizes(i, axis).x; }
    float PreferredSize(int i, int axis) const override { return Sizes(i, axis).y; }
    float FlexibleSize(int i, int axis) const override { return Sizes(i, axis).z; }
    // While axis 0 is laid out, the y component still holds the previous layout's value, or 0
    // after a rebuild.
    glm::vec2 size() const override { return canvas_.nodes_[node_].size; }
    // Writes the child's fields directly; LayoutAxis reads them when it reaches the child, after
    // the group's SetLayout. A negative size keeps the child's current one.
    void SetChild(int i, int axis, float position, float size) override {
        RectTransform& rt = child(i);
        // Anchored to the group's top-left corner along this axis, like the usual layout groups.
        rt.anchorMin_[axis] = rt.anchorMax_[axis] = axis == 0 ? 0.0f : 1.0f;
        if (size >= 0) rt.sizeDelta_[axis] = size;
        float s = rt.sizeDelta_[axis];
        // Position counts from the left or top edge, canvas y points up. With position 10, size 50
        // and pivot 0.5, the x result is 35 and the y result is -35.
        rt.anchoredPosition_[axis] = axis == 0 ? position + s * rt.pivot_.x : -position - s * (1.0f - rt.pivot_.y);
    }

private:
    uint32_t Child(int i) const {
        return canvas_.layoutChildren_[canvas_.nodes_[node_].layoutChildFirst + static_cast<uint32_t>(i)];
    }
    // Measured afresh on each call, so asking for min, preferred and flexible size runs NodeSizes
    // three times.
    glm::vec3 Sizes(int i, int axis) const {
        glm::vec3 s;
        canvas_.NodeSizes(Child(i), axis, s.x, s.y, s.z);
        return s;
    }
    Canvas& canvas_;
    uint32_t node_;
};

// Zero, negative and NaN resolutions fail the test and leave the current one in place.
Canvas& Canvas::SetReferenceResolution(glm::vec2 resolution) {
    if (resolution.x > 0 && resolution.y > 0 && resolution != reference_) {
        reference_ = resolution;
        screen_.drawable = glm::vec2(-1.0f);  // recompute the scale at the next update
        dirty_ |= kDirtyLayout | kDirtyGeometry;
    }
    return *this;
}

Canvas& Canvas::SetMatchWidthOrHeight(float match) {
    // NaN or infinity keeps the current value.
    match = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : match_;
    if (match != match_) {
        match_ = match;
        screen_.drawable = glm::vec2(-1.0f);
        dirty_ |= kDirtyLayout | kDirtyGeometry;
    }
    return *this;
}

Canvas& Canvas::SetSortingOrder(int order) {
    if (order != sortingOrder_) {
        sortingOrder_ = order;
        // Before the first enable there is no system to sort; the stored order is all that is
        // kept.
        if (system_) system_->SortCanvases();
    }
    return *this;
}

float Canvas::ScaleFor(glm::vec2 drawable, glm::vec2 reference, float match) {
    if (drawable.x <= 0 || drawable.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    // Blended in log space, so a screen twice as wide and half as tall keeps scale 1.
    float lw = std::log2(drawable.x / reference.x);
    float lh = std::log2(drawable.y / reference.y);
    // At match 0.5, a 1080 x 960 drawable against 1080 x 1920 has logs 0 and -1, giving 2^-0.5,
    // about 0.71.
    return std::exp2(lw + (lh - lw) * match);
}

// Goes from window to drawable pixels, then to units, and flips y. With a 540 x 960 window, a 1080
// x 1920 drawable and scale 1, window point (270, 240) becomes pixel (540, 480) and canvas point
// (540, 1440).
glm::vec2 Canvas::ScreenToCanvas(glm::vec2 w) const {
    glm::vec2 ratio(1.0f);
    if (screen_.window.x > 0 && screen_.window.y > 0) ratio = screen_.drawable / screen_.window;
    glm::vec2 px = w * ratio;
    return {px.x / scale_, size_.y - px.y / scale_};
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 p) const {
    glm::vec2 ratio(1.0f);
    if (screen_.drawable.x > 0 && screen_.drawable.y > 0) ratio = screen_.window / screen_.drawable;
    glm::vec2 px(p.x * scale_, (size_.y - p.y) * scale_);
    return px * ratio;
}

Canvas* Canvas::FindRootCanvas(const Transform& t) {
    Canvas* found = nullptr;
    // Climbs to the top without stopping at a hit, so a canvas further out replaces the one found
    // before; the break leaves only the component loop.
    for (const Transform* p = &t; p; p = p->parent())
        for (const auto& c : p->gameObject().components())
            if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->enabled()) {
                found = canvas;
                break;
            }
    return found;
}

bool Canvas::isRootCanvas() const {
    return FindRootCanvas(transform()) == this;
}

// Packs a 2D affine transform into a mat3: two scaled, rotated axes and a translation. Depth is
// dropped, so a turn of 60 degrees about y shows as the width shrinking to half.
glm::mat3 Canvas::ElementMatrix(glm::vec2 pivotPosition, const Transform& t) {
    glm::mat3 r = glm::mat3_cast(t.localRotation());
    glm::vec3 s = t.localScale();
    glm::vec3 lp = t.localPosition();
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(r[0][0] * s.x, r[0][1] * s.x, 0.0f);
    m[1] = glm::vec3(r[1][0] * s.y, r[1][1] * s.y, 0.0f);
    m[2] = glm::vec3(pivotPosition.x + lp.x, pivotPosition.y + lp.y, 1.0f);
    return m;
}

void Canvas::Awake() {
    // Gives the canvas a rectangle of its own, into which LayoutAxis writes the screen size.
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Canvas::OnUiEnable() {
    system_ = &UiSystem::Of(scene());
    dirty_ = kDirtyAll;
    // A canvas below another is not registered, because its elements are already nodes of the
    // outer one.
    if (isRootCanvas()) system_->Register(this);
}

void Canvas::OnUiDisable() {
    if (system_) system_->Unregister(this);
}

// Both tests are needed: stamps of different canvases can coincide, and an element left out of the
// latest Layout keeps an older stamp.
bool Canvas::IsLaidOut(const RectTransform& rect) const {
    return rect.laidOutBy_ == this && rect.layoutStamp_ == layoutStamp_;
}

void Canvas::EnsureLayout() {
    // A rect read from within a running update gets the values reached so far instead of
    // recursing.
    if (inUpdate_) return;
    // Stale geometry alone is no reason to run, since it does not affect rectangles.
    if (!(dirty_ & (kDirtyStructure | kDirtyLayout | kDirtyMatrices | kDirtyGroups))) return;
    // With the hierarchy check: a plain object destroyed since the last frame tells nobody.
    Update(system_ ? system_->screen() : screen_, true, false);
}

void Canvas::Update(const UiScreen& screen, bool scan, bool geometry) {
    if (inUpdate_) return;
    inUpdate_ = true;
    // Also true after a setter has put -1 into screen_.drawable, which is how a new reference or
    // match reaches scale_.
    if (!(screen == screen_)) {
        screen_ = screen;
        scale_ = ScaleFor(screen.drawable, reference_, match_);
        size_ = screen.drawable.x > 0 && screen.drawable.y > 0 ? screen.drawable / scale_ : reference_;
        dirty_ |= kDirtyLayout | kDirtyGeometry;
    }
    // A pending rebuild walks the hierarchy anyway, so checking it first would be wasted.
    if (scan && !(dirty_ & kDirtyStructure)) {
        size_t cursor = 0;
        if (!Matches(transform(), cursor) || cursor != nodes_.size()) dirty_ |= kDirtyStructure;
    }
    if (dirty_ & kDirtyStructure) {
        Rebuild();
        // Fresh nodes hold default sizes, matrices and group state, so each later stage has to
        // run.
        dirty_ = kDirtyAll & ~kDirtyStructure;
    }
    if (dirty_ & kDirtyLayout) {
        Layout();
        // Layout moves pivots, and the matrices are built from those positions.
        dirty_ = (dirty_ & ~kDirtyLayout) | kDirtyMatrices;
    }
    if (dirty_ & kDirtyGroups) {
        UpdateGroups();
        dirty_ &= ~kDirtyGroups;
    }
    if (dirty_ & kDirtyMatrices) {
        UpdateMatrices();
        dirty_ &= ~kDirtyMatrices;
    }
    // Comes last because groups and matrices can raise the geometry bit. Without `geometry` the
    // bit stays set for the next update that draws.
    if (geometry && (dirty_ & kDirtyGeometry)) {
        UpdateGeometry();
        dirty_ &= ~kDirtyGeometry;
    }
    inUpdate_ = false;
    // inUpdate_ is already false, so a callback may run a nested Update that extends, delivers and
    // clears this list. Indexing and rereading the size survive that, where iterators would
    // dangle.
    if (!groupChanged_.empty()) {
        // Told after the update: a selectable may start a tint routine or read rects.
        for (size_t i = 0; i < groupChanged_.size(); ++i) groupChanged_[i]->OnCanvasGroupChanged();
        groupChanged_.clear();
    }
}

// ---- structure ----

void Canvas::Rebuild() {
    nodes_.clear();
    layoutChildren_.clear();
    AddNode(transform(), -1);
    // Layout children lists, in one flat array so a group reads them without allocating.
    for (uint32_t i = 0; i < nodes_.size(); ++i) {
        Node& n = nodes_[i];
        n.layoutChildFirst = static_cast<uint32_t>(layoutChildren_.size());
        n.layoutChildCount = 0;
        if (!n.layoutGroup) continue;
        // Jumping to `end` visits direct children only: if node 0 ends at 5 and node 1 ends at 4,
        // the loop sees 1 and then 4.
        for (uint32_t c = i + 1; c < n.end; c = nodes_[c].end) {
            const Node& child = nodes_[c];
            // Inactive children and plain objects take no slot in the group.
            if (!child.activeSelf || !child.rect) continue;
            if (child.layoutElement && child.layoutElement->ignoreLayout()) continue;
            layoutChildren_.push_back(c);
            ++nodes_[i].layoutChildCount;
        }
    }
    // New nodes have no vertex ranges yet, so the vertex array must be laid out again.
    repack_ = true;
}

// Appends the object, then its children recursively. An inactive object gets a node but its
// children do not, so switching it on later shows up as a mismatch in Matches.
void Canvas::AddNode(Transform& t, int parent) {
    uint32_t index = static_cast<uint32_t>(nodes_.size());
    nodes_.emplace_back();
    {
        // This reference must not outlive the block: the recursion below appends to nodes_ and may
        // reallocate it. Afterwards the node is reached by index.
        Node& n = nodes_.back();
        n.transform = &t;
        n.parent = parent;
        n.activeSelf = t.gameObject().activeSelf();
        n.transformVersion = t.version();
        n.emit = true;
        if (n.activeSelf) {
            for (const auto& owned : t.gameObject().components()) {
                Component* c = owned.get();
                auto* ui = dynamic_cast<UiBehaviour*>(c);
                if (!ui) continue;
                // Set before the enabled check, so disabled components know their canvas too.
                ui->canvas_ = this;
                if (!c->enabled()) continue;
                // The first enabled component of a kind takes the slot. The tests are independent,
                // so a component of several kinds fills several slots.
                if (!n.rect)
                    if (auto* r = dynamic_cast<RectTransform*>(c)) n.rect = r;
                if (!n.graphic)
                    if (auto* g = dynamic_cast<Graphic*>(c)) {
                        n.graphic = g;
                        n.text = dynamic_cast<Text*>(c);
                        // A new place on the canvas: emit again even if the mesh is current.
                        g->emitDirty_ = true;
                    }
                if (!n.group)
                    if (auto* g = dynamic_cast<CanvasGroup*>(c)) n.group = g;
                if (!n.layoutGroup)
                    if (auto* g = dynamic_cast<LayoutGroup*>(c)) n.layoutGroup = g;
                if (!n.layoutElement)
                    if (auto* e = dynamic_cast<LayoutElement*>(c)) n.layoutElement = e;
                if (!n.fitter)
                    if (auto* f = dynamic_cast<ContentSizeFitter*>(c)) n.fitter = f;
                if (!n.mask)
                    if (auto* m = dynamic_cast<RectMask*>(c)) n.mask = m;
                if (!n.safeArea)
                    if (auto* s = dynamic_cast<SafeAreaFitter*>(c)) n.safeArea = s;
                if (!n.selectable)
                    if (auto* s = dynamic_cast<Selectable*>(c)) n.selectable = s;
            }
        }
    }
    if (nodes_[index].activeSelf)
        for (Transform* child : t.children()) AddNode(*child, static_cast<int>(index));
    nodes_[index].end = static_cast<uint32_t>(nodes_.size());
}

// Walks the hierarchy in AddNode's order and compares it with the recorded nodes, which catches
// added, removed, reordered and switched objects. Components are not compared, so adding or
// removing one has to raise kDirtyStructure separately.
bool Canvas::Matches(Transform& t, size_t& cursor) {
    if (cursor >= nodes_.size()) return false;
    Node& n = nodes_[cursor];
    // Only the address is compared; the recorded object may no longer exist, so its pointer must
    // not be followed.
    if (n.transform != &t) return false;
    bool active = t.gameObject().activeSelf();
    if (active != n.activeSelf) return false;
    if (t.version() != n.transformVersion) {
        n.transformVersion = t.version();
        // Local position, rotation and scale are applied on top of the layout, so sizes stay
        // valid.
        dirty_ |= kDirtyMatrices;
    }
    if (n.graphic && n.graphic->MeshOutdated()) {
        n.graphic->meshDirty_ = true;
        dirty_ |= kDirtyGeometry;
    }
    ++cursor;
    if (active)
        for (Transform* child : t.children())
            if (!Matches(*child, cursor)) return false;
    // Falls short of `end` when children at the tail have gone, for example two left of three.
    return cursor == n.end;
}

// ---- layout ----

void Canvas::NodeSizes(uint32_t index, int axis, float& min, float& preferred, float& flexible) const {
    const Node& n = nodes_[index];
    min = preferred = flexible = 0;
    if (n.layoutGroup) {
        CanvasLayoutContext ctx(const_cast<Canvas&>(*this), index);
        n.layoutGroup->CalculateLayout(axis, ctx, min, preferred, flexible);
    } else if (n.text) {
        // Text height depends on the wrapped width, so size.x must be final before axis 1 is
        // measured.
        preferred = axis == 0 ? n.text->preferredWidth() : n.text->PreferredHeightForWidth(n.size.x);
    }
    if (const LayoutElement* e = n.layoutElement) {
        if (e->min(axis) >= 0) min = e->min(axis);
        if (e->preferred(axis) >= 0) preferred = e->preferred(axis);
        if (e->flexible(axis) >= 0) flexible = e->flexible(axis);
    }
    // Preferred never falls below min: min 80 with preferred 50 yields 80.
    preferred = std::max(preferred, min);
}

void Canvas::Layout() {
    ++layoutStamp_;
    if (nodes_.empty()) return;
    // The whole tree gets its widths before any height, as wrapped text requires.
    for (int axis = 0; axis < 2; ++axis) LayoutAxis(0, axis);
    for (Node& n : nodes_) {
        if (!n.activeSelf || !n.rect) continue;
        n.rect->rect_ = LocalRect(n.size, n.pivot);
        n.rect->laidOutBy_ = this;
        n.rect->layoutStamp_ = layoutStamp_;
    }
}

// Resolves one axis of a node from its parent's finished size, then descends. Order matters: the
// fitter sets sizeDelta before the anchors are resolved, and the group places its children before
// they are visited.
void Canvas::LayoutAxis(uint32_t index, int axis) {
    Node& n = nodes_[index];
    if (!n.activeSelf) return;
    if (index == 0) {
        // The canvas itself covers the screen; its own anchors are not read.
        n.size[axis] = size_[axis];
        n.pivot[axis] = 0.5f;
        n.localPos[axis] = size_[axis] * 0.5f;
        if (RectTransform* rt = n.rect) {
            rt->anchorMin_[axis] = rt->anchorMax_[axis] = 0.0f;
            rt->pivot_[axis] = 0.5f;
            rt->sizeDelta_[axis] = size_[axis];
            rt->anchoredPosition_[axis] = size_[axis] * 0.5f;
        }
    } else {
        const Node& p = nodes_[static_cast<uint32_t>(n.parent)];
        const float psize = p.size[axis];
        // The parent's lower edge in its own space, where the pivot is 0: size 200 with pivot 0.5
        // gives -100.
        const float pmin = -psize * p.pivot[axis];
        if (RectTransform* rt = n.rect) {
            if (n.safeArea && n.safeArea->enabled() && n.safeArea->enabledFit()) {
                // The safe area is a fraction of the screen and so serves directly as anchors;
                // zero offsets make the element fill it.
                rt->anchorMin_[axis] = screen_.safeArea.min[axis];
                rt->anchorMax_[axis] = screen_.safeArea.max[axis];
                rt->sizeDelta_[axis] = 0.0f;
                rt->anchoredPosition_[axis] = 0.0f;
            }
            if (n.fitter && n.fitter->enabled() && n.fitter->fit(axis) != ContentSizeFitter::Fit::Unconstrained) {
                float mn, pf, fx;
                NodeSizes(index, axis, mn, pf, fx);
                float want = n.fitter->fit(axis) == ContentSizeFitter::Fit::MinSize ? mn : pf;
                // Solves the size formula below for sizeDelta. With a parent of 400, anchors 0 and
                // 1 and a wanted 250 it is -150, and 400 - 150 gives 250 back.
                rt->sizeDelta_[axis] = want - psize * (rt->anchorMax_[axis] - rt->anchorMin_[axis]);
            }
            float aMin = pmin + rt->anchorMin_[axis] * psize;
            float aMax = pmin + rt->anchorMax_[axis] * psize;
            // Anchors 0.25 and 0.75 in a parent of 1000 span 500; a sizeDelta of -20 leaves 480.
            n.size[axis] = aMax - aMin + rt->sizeDelta_[axis];
            n.pivot[axis] = rt->pivot_[axis];
            // The pivot sits at its own fraction of the anchor span, then moves by
            // anchoredPosition.
            n.localPos[axis] = aMin + (aMax - aMin) * n.pivot[axis] + rt->anchoredPosition_[axis];
        } else {
            // A plain object below a canvas passes its parent's rectangle on.
            n.size[axis] = psize;
            n.pivot[axis] = 0.5f;
            n.localPos[axis] = pmin + 0.5f * psize;
        }
    }
    if (n.layoutGroup && n.layoutGroup->enabled()) {
        CanvasLayoutContext ctx(*this, index);
        // Must precede the recursion, which reads the anchors and sizes written here.
        n.layoutGroup->SetLayout(axis, ctx);
    }
    const uint32_t end = n.end;
    for (uint32_t c = index + 1; c < end; c = nodes_[c].end) LayoutAxis(c, axis);
}

// ---- groups, matrices ----

void Canvas::UpdateGroups() {
    bool emit = false;
    for (uint32_t i = 0; i < nodes_.size(); ++i) {
        Node& n = nodes_[i];
        if (!n.activeSelf) continue;
        float alpha = 1.0f;
        bool interactable = true, blocks = true;
        if (i > 0) {
            const Node& p = nodes_[static_cast<uint32_t>(n.parent)];
            alpha = p.alpha;
            interactable = p.interactable;
            blocks = p.blocks;
        }
        if (const CanvasGroup* g = n.group) {
            // Drops what was inherited but still applies the group's own values: under a parent at
            // 0.5, a group at 0.5 gives 0.25, or 0.5 when it ignores parents.
            if (g->ignoreParentGroups()) {
                alpha = 1.0f;
                interactable = blocks = true;
            }
            alpha *= g->alpha();
            interactable = interactable && g->interactable();
            blocks = blocks && g->blocksRaycasts();
        }
        // Alpha is multiplied in by EmitNode, so a fade rewrites vertices without rebuilding the
        // mesh.
        if (alpha != n.alpha && n.graphic) {
            n.emit = true;
            emit = true;
        }
        // Only queued here; Update delivers once its stages are done. A rebuilt node starts as
        // interactable, so a selectable in a switched-off group is told again after a rebuild.
        if (interactable != n.interactable && n.selectable) groupChanged_.push_back(n.selectable);
        n.alpha = alpha;
        n.interactable = interactable;
        n.blocks = blocks;
    }
    if (emit) dirty_ |= kDirtyGeometry;
}

void Canvas::UpdateMatrices() {
    bool emit = false;
    for (uint32_t i = 0; i < nodes_.size(); ++i) {
        Node& n = nodes_[i];
        if (!n.activeSelf) continue;
        glm::mat3 m(1.0f);
        UiRect clip = kNoClip;
        if (i == 0) {
            // The canvas's own Transform is left out, so moving or scaling that object does not
            // shift the interface.
            m[2] = glm::vec3(n.localPos, 1.0f);
        } else {
            const Node& p = nodes_[static_cast<uint32_t>(n.parent)];
            m = p.toCanvas * ElementMatrix(n.localPos, *n.transform);
            clip = p.childClip;
        }
        // Unchanged nodes keep their vertices, which lets a small move avoid rewriting the whole
        // canvas.
        if (m != n.toCanvas || !(clip == n.clip)) {
            n.toCanvas = m;
            n.clip = clip;
            if (n.graphic) {
                n.emit = true;
                emit = true;
            }
        }
        // Computed even when the matrix is unchanged, since a mask can change size in place. It
        // narrows the children's clip, not that of the mask's own graphic.
        n.childClip = n.mask && n.mask->enabled() ? clip.Intersect(Bounds(m, LocalRect(n.size, n.pivot))) : clip;
        if (n.rect) n.rect->toCanvas_ = m;
    }
    if (emit) dirty_ |= kDirtyGeometry;
}

// ---- geometry ----

void Canvas::UpdateGeometry() {
    GraphicContext ctx;
    ctx.pixelsPerUnit = scale_;
    auto rebuild = [&](Node& n) {
        Graphic& g = *n.graphic;
        ctx.rect = LocalRect(n.size, n.pivot);
        g.mesh_.Clear();
        g.BuildMesh(g.mesh_, ctx);
        g.meshDirty_ = false;
        g.builtRect_ = ctx.rect;
        g.builtScale_ = scale_;
        n.emit = true;
        // A different vertex count shifts the ranges of later nodes, so writing in place is no
        // longer possible.
        if (g.mesh_.vertices().size() != n.vertexCount) repack_ = true;
    };
    for (Node& n : nodes_) {
        if (!n.graphic) continue;
        Graphic& g = *n.graphic;
        if (g.meshDirty_ || !(g.builtRect_ == LocalRect(n.size, n.pivot)) || g.builtScale_ != scale_) rebuild(n);
        if (g.emitDirty_) {
            n.emit = true;
            g.emitDirty_ = false;
        }
    }
    // A text laid out late may have grown a font atlas that earlier texts use.
    for (Node& n : nodes_)
        if (n.graphic && n.graphic->MeshOutdated()) rebuild(n);

    bool changed = false;
    if (repack_) {
        uint32_t total = 0;
        for (Node& n : nodes_) {
            // Ranges follow node order: counts 4, 8 and 4 start at 0, 4 and 12, with 16 in total.
            n.firstVertex = total;
            n.vertexCount = n.graphic ? static_cast<uint32_t>(n.graphic->mesh_.vertices().size()) : 0;
            total += n.vertexCount;
        }
        vertices_.resize(total);
        for (Node& n : nodes_)
            if (n.vertexCount) EmitNode(n);
        repack_ = false;
        changed = true;
    } else {
        for (Node& n : nodes_)
            if (n.emit && n.vertexCount) {
                EmitNode(n);
                changed = true;
            }
    }
    for (Node& n : nodes_) n.emit = false;
    if (changed) {
        RebuildBatches();
        // Left alone when nothing was written, so an equal version means equal vertices.
        ++geometryVersion_;
    }
}

void Canvas::EmitNode(Node& n) {
    const std::vector<UiVertex>& src = n.graphic->mesh_.vertices();
    const glm::mat3& m = n.toCanvas;
    glm::vec2 snap(0.0f);
    // Snapping applies only to elements that are neither rotated nor scaled.
    if (n.graphic->snapToPixels() && std::abs(m[0][0] - 1.0f) < 1e-4f && std::abs(m[1][1] - 1.0f) < 1e-4f &&
        std::abs(m[0][1]) < 1e-6f && std::abs(m[1][0]) < 1e-6f) {
        glm::vec2 t(m[2]);
        // At scale 2, x = 10.3 is pixel 20.6, rounds to 21 and becomes 10.5, a shift of 0.2.
        snap = glm::round(t * scale_) / scale_ - t;
    }
    const glm::vec4 mul = n.graphic->tint_ * glm::vec4(1.0f, 1.0f, 1.0f, n.alpha);
    const glm::vec4 clip(n.clip.min, n.clip.max);
    UiVertex* out = vertices_.data() + n.firstVertex;
    for (size_t k = 0; k < src.size(); ++k) {
        // Works on a copy: the mesh stays untouched, so repeated emits do not compound tint or
        // alpha.
        UiVertex v = src[k];
        v.position = glm::vec2(m * glm::vec3(v.position, 1.0f)) + snap;
        v.color *= mul;
        v.clip = clip;
        out[k] = v;
    }
}

// Merges neighbouring quads without reordering, since drawing order decides what covers what.
// Textures A, none, A, B give one batch of three quads and one of one.
void Canvas::RebuildBatches() {
    batches_.clear();
    bool open = false;
    Batch cur;
    for (const Node& n : nodes_) {
        if (!n.vertexCount) continue;
        Texture* tex = n.graphic->mainTexture();
        const uint32_t firstQuad = n.firstVertex / 4;
        const uint32_t quads = n.vertexCount / 4;
        for (uint32_t q = 0; q < quads; ++q) {
            const UiVertex& v = vertices_[n.firstVertex + q * 4];
            // The flag is read from the quad's first vertex, so one graphic can mix textured and
            // plain quads.
            bool textured = tex && (static_cast<int>(v.shape.w) & kShapeTextured);
            if (!open) {
                cur = Batch{textured ? tex : nullptr, firstQuad + q, 0};
                open = true;
            } else if (textured && cur.texture && cur.texture != tex) {
                batches_.push_back(cur);
                cur = Batch{tex, firstQuad + q, 0};
            } else if (textured && !cur.texture) {
                cur.texture = tex;  // untextured quads draw the same under any texture
            }
            // A plain quad reaches this without a split and joins whichever batch is open.
            ++cur.quadCount;
        }
    }
    if (open) batches_.push_back(cur);
}

// ---- ray cast ----

Graphic* Canvas::Raycast(glm::vec2 p, RaycastRule rule) const {
    // Later nodes are drawn on top, so the first hit from the end is the topmost.
    for (size_t i = nodes_.size(); i-- > 0;) {
        const Node& n = nodes_[i];
        if (!n.activeSelf || !n.graphic || !n.graphic->raycastTarget() || !n.blocks) continue;
        if (rule == RaycastRule::PointerOverUi && (!n.interactable || n.alpha <= 0.0f)) continue;
        if (!n.clip.Contains(p)) continue;
        float det = glm::determinant(n.toCanvas);
        if (det == 0.0f || !std::isfinite(det)) continue;  // scaled to nothing
        // Testing in the element's own space handles rotation and scale; the rectangle counts, not
        // the drawn shape.
        glm::vec2 local(glm::inverse(n.toCanvas) * glm::vec3(p, 1.0f));
        if (LocalRect(n.size, n.pivot).Contains(local)) return n.graphic;
    }
    return nullptr;
}

}  // namespace Engine
