/*
 * Holds the look of a panel and turns it into at most three quads, added in the order shadow,
 * centre, outline. The setters clean their numeric input and mark the mesh dirty, several of them
 * only when the value really changes; BuildMesh then reads the stored state together with the
 * rectangle and scale it is given.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

namespace Engine {

namespace {
UiRect Grow(const UiRect& r, float by) {
    return {r.min - glm::vec2(by), r.max + glm::vec2(by)};
}
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
}  // namespace

void Image::SetSprite(std::shared_ptr<Texture> sprite, const glm::vec4& uvRect) {
    sprite_ = std::move(sprite);
    uvRect_ = uvRect;
    SetMeshDirty();
}

Image& Image::SetCornerRadius(float radius) {
    radius = std::max(0.0f, Finite(radius, 0.0f));
    if (radius != cornerRadius_) {
        cornerRadius_ = radius;
        SetMeshDirty();
    }
    return *this;
}

Image& Image::SetOutline(float width, const glm::vec4& color) {
    outlineWidth_ = std::max(0.0f, Finite(width, 0.0f));
    outlineColor_ = color;
    SetMeshDirty();
    return *this;
}

Image& Image::SetFillCenter(bool fill) {
    if (fill != fillCenter_) {
        fillCenter_ = fill;
        SetMeshDirty();
    }
    return *this;
}

Image& Image::SetShadow(const Shadow& shadow) {
    hasShadow_ = true;
    shadow_ = shadow;
    shadow_.blur = std::max(0.0f, Finite(shadow_.blur, 0.0f));
    SetMeshDirty();
    return *this;
}

Image& Image::ClearShadow() {
    if (hasShadow_) {
        hasShadow_ = false;
        SetMeshDirty();
    }
    return *this;
}

Image& Image::SetFillMethod(FillMethod method) {
    if (method != fillMethod_) {
        fillMethod_ = method;
        SetMeshDirty();
    }
    return *this;
}

Image& Image::SetFillAmount(float amount) {
    // Infinity is not finite, so it gives 0 rather than 1. NaN would pass through clamp and never
    // equal the stored value, which would mark the mesh dirty on every call.
    amount = std::clamp(Finite(amount, 0.0f), 0.0f, 1.0f);
    if (amount != fillAmount_) {
        fillAmount_ = amount;
        SetMeshDirty();
    }
    return *this;
}

Image& Image::SetFillOrigin(int origin) {
    if (origin != fillOrigin_) {
        fillOrigin_ = origin;
        SetMeshDirty();
    }
    return *this;
}

Image& Image::SetFillClockwise(bool clockwise) {
    if (clockwise != fillClockwise_) {
        fillClockwise_ = clockwise;
        SetMeshDirty();
    }
    return *this;
}

void Image::BuildMesh(UiMesh& mesh, const GraphicContext& ctx) {
    const UiRect& r = ctx.rect;
    // An empty rectangle must stop here, as the uv scale below divides by its width and height.
    if (r.width() <= 0 || r.height() <= 0) return;
    // A fill of zero hides the whole image, shadow and outline included.
    if (fillMethod_ != FillMethod::None && fillAmount_ <= 0) return;
    // Quads reach one pixel past the shape so its anti-aliased edge is not cut off.
    const float aa = 1.0f / std::max(ctx.pixelsPerUnit, 1e-4f);
    const float alpha = color().a;

    if (hasShadow_ && shadow_.color.a > 0) {
        UiMesh::Quad s;
        s.hasShape = true;
        s.shapeRect = Grow({r.min + shadow_.offset, r.max + shadow_.offset}, shadow_.spread);
        // The quad must also hold the soft edge: with spread 4, blur 16 and two pixels per unit it
        // reaches 20.5 units beyond the offset rectangle.
        s.rect = Grow(s.shapeRect, shadow_.blur + aa);
        s.mode = kShapeRounded | kShapeSoft;
        s.radius = cornerRadius_ + shadow_.spread;
        // At least one pixel soft, so a shadow with no blur still gets a smooth edge.
        s.softness = std::max(shadow_.blur, aa);
        s.color = shadow_.color;
        s.color.a *= alpha;
        mesh.AddQuad(s);
    }

    UiMesh::Quad q;
    q.hasShape = true;
    q.shapeRect = r;
    q.rect = Grow(r, aa);
    q.mode = kShapeRounded | (sprite_ ? kShapeTextured : 0);
    q.radius = cornerRadius_;
    q.color = color();
    // The uv rectangle covers the shape; extend it over the one-pixel margin.
    glm::vec2 uvPerUnit((uvRect_.z - uvRect_.x) / r.width(), (uvRect_.w - uvRect_.y) / r.height());
    // For a shape 100 units wide showing u from 0 to 1 with a margin of 1, u runs from -0.01 to
    // 1.01 and is still exactly 0 and 1 at the shape's edges.
    q.uvMin = glm::vec2(uvRect_.x, uvRect_.y) - uvPerUnit * aa;
    q.uvMax = glm::vec2(uvRect_.z, uvRect_.w) + uvPerUnit * aa;
    // Only the centre is given the fill settings; a partly filled image keeps its full shadow and
    // outline.
    q.fill = fillMethod_;
    q.fillAmount = fillAmount_;
    q.fillOrigin = static_cast<float>(fillOrigin_);
    q.fillClockwise = fillClockwise_;
    if (fillCenter_) mesh.AddQuad(q);

    if (outlineWidth_ > 0 && outlineColor_.a > 0) {
        UiMesh::Quad o;
        o.hasShape = true;
        o.shapeRect = r;
        o.rect = Grow(r, aa);
        o.mode = kShapeRounded | kShapeRing;
        o.radius = cornerRadius_;
        o.ring = outlineWidth_;
        o.color = outlineColor_;
        // The outline keeps its own colour but is scaled by the graphic's alpha, so it fades with
        // the rest.
        o.color.a *= alpha;
        mesh.AddQuad(o);
    }
}

}  // namespace Engine
