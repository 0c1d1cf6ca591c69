/*
 * Turns a string into textured quads, one per glyph and per pass. Setters either bump
 * textVersion_, which invalidates the cached measurements, or just mark the mesh dirty. Measuring
 * queries and BuildMesh share one mutable layout_ through Ensure, so whoever needs a given size
 * must call Ensure before reading it. Layout works in whole font pixels, while results and quads
 * are in canvas units, hence the divisions by pixels per unit.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace Engine {

namespace {
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
// Rounds to the nearest whole pixel, given in units: at 2 pixels per unit, 10.3 becomes 21 / 2 =
// 10.5.
float Snap(float v, float ppu) {
    return std::round(v * ppu) / ppu;
}
}  // namespace

Text::Text() {
    SetRaycastTarget(false);
}

Text::Text(std::string text, float fontSize) : Text() {
    text_ = std::move(text);
    fontSize_ = std::max(1.0f, Finite(fontSize, 48.0f));
}

// For changes that affect measurement. The font name and the wrap switch are not compared by the
// caches themselves, so bumping the version is what makes them notice. Alignment and effects leave
// the size alone and need just a new mesh.
void Text::TextChanged() {
    ++textVersion_;
    SetMeshDirty();
    MarkLayoutDirty();
}

Text& Text::SetText(std::string text) {
    if (text != text_) {
        text_ = std::move(text);
        TextChanged();
    }
    return *this;
}

Text& Text::SetFontSize(float size) {
    size = std::max(1.0f, Finite(size, fontSize_));
    if (size != fontSize_) {
        fontSize_ = size;
        TextChanged();
    }
    return *this;
}

Text& Text::SetFont(std::string name) {
    if (name != fontName_) {
        fontName_ = std::move(name);
        TextChanged();
    }
    return *this;
}

Text& Text::SetAlignment(Alignment alignment) {
    if (alignment != alignment_) {
        alignment_ = alignment;
        SetMeshDirty();
    }
    return *this;
}

Text& Text::SetWrap(bool wrap) {
    if (wrap != wrap_) {
        wrap_ = wrap;
        TextChanged();
    }
    return *this;
}

Text& Text::SetLineSpacing(float spacing) {
    spacing = Finite(spacing, 1.0f);
    if (spacing != lineSpacing_) {
        lineSpacing_ = spacing;
        TextChanged();
    }
    return *this;
}

Text& Text::SetBestFit(bool on, float minSize) {
    bestFit_ = on;
    bestFitMin_ = std::max(1.0f, Finite(minSize, 10.0f));
    TextChanged();
    return *this;
}

Text& Text::SetOutline(float width, const glm::vec4& color) {
    outlineWidth_ = std::max(0.0f, Finite(width, 0.0f));
    outlineColor_ = color;
    SetMeshDirty();
    return *this;
}

Text& Text::SetShadow(glm::vec2 offset, const glm::vec4& color) {
    hasShadow_ = true;
    shadowOffset_ = offset;
    shadowColor_ = color;
    SetMeshDirty();
    return *this;
}

Text& Text::ClearEffects() {
    outlineWidth_ = 0;
    hasShadow_ = false;
    SetMeshDirty();
    return *this;
}

float Text::PixelsPerUnit() const {
    Canvas* c = canvas();
    if (!c) return 1.0f;
    c->EnsureLayout();  // the scale of the screen it is on now, also before its first frame
    return c->scaleFactor();
}

float Text::TextScale() const {
    const UiSystem* ui = scene().GetSystem<UiSystem>();
    return ui ? ui->textScale() : 1.0f;
}

// 48 units at 1.5 pixels per unit and a text scale of 1.25 give 90 pixels. The clamp bounds the
// glyph size whatever the canvas scale.
int Text::PixelSize(float units, float ppu) const {
    return std::clamp(static_cast<int>(std::lround(units * ppu * TextScale())), 4, 512);
}

std::shared_ptr<Font> Text::FontAt(int px) const {
    return FontLibrary::Get(fontName_, px);
}

// Callers pass a width of 0 to mean no wrapping. The atlas height belongs to the key because the
// placed glyphs hold texture coordinates, which go stale when the atlas changes height.
void Text::Ensure(int px, float maxWidthPx) const {
    maxWidthPx = std::max(0.0f, maxWidthPx);
    bool same = layoutVersion_ == textVersion_ && layoutPx_ == px && layoutWidth_ == maxWidthPx &&
                layoutSpacing_ == lineSpacing_ && (!font_ || font_->atlas().height() == layoutAtlasHeight_);
    if (same) return;
    font_ = FontAt(px);
    if (font_)
        layout_.Build(*font_, text_, maxWidthPx, lineSpacing_);
    else
        layout_.Clear();
    layoutVersion_ = textVersion_;
    layoutPx_ = px;
    layoutWidth_ = maxWidthPx;
    layoutSpacing_ = lineSpacing_;
    // Read after Build, so a change of height during the build itself is not taken for a later
    // one.
    layoutAtlasHeight_ = font_ ? font_->atlas().height() : 0;
}

// Has a cache of its own and measures without touching layout_. It uses the authored font size,
// not the best-fit one.
float Text::preferredWidth() const {
    float ppu = PixelsPerUnit();
    int px = PixelSize(fontSize_, ppu);
    if (widthVersion_ != textVersion_ || widthPx_ != px) {
        std::shared_ptr<Font> f = FontAt(px);
        unwrappedWidth_ = f ? f->Measure(text_).x : 0.0f;
        widthVersion_ = textVersion_;
        widthPx_ = px;
    }
    return unwrappedWidth_ / ppu;
}

// Lays out into the shared layout_, so a different width or size here makes the next BuildMesh lay
// out again.
float Text::PreferredHeightForWidth(float width) const {
    float ppu = PixelsPerUnit();
    Ensure(PixelSize(fontSize_, ppu), wrap_ ? width * ppu : 0.0f);
    return layout_.size().y / ppu;
}

float Text::preferredHeight() const {
    RectTransform* rt = rectTransform();
    return PreferredHeightForWidth(rt ? rt->rect().width() : 0.0f);
}

float Text::resolvedFontSize() const {
    float ppu = PixelsPerUnit();
    // drawnPx_ stays 0 until the first BuildMesh; until then the authored size stands in.
    int px = drawnPx_ > 0 ? drawnPx_ : PixelSize(fontSize_, ppu);
    return static_cast<float>(px) / ppu;
}

int Text::lineCount() const {
    return static_cast<int>(layout_.lines().size());
}

Texture* Text::mainTexture() const {
    return font_ ? &font_->atlas() : nullptr;
}

// Neither of these changes passes through a setter of this class, so they are found by comparing
// with what the last build used.
bool Text::MeshOutdated() const {
    if (TextScale() != builtTextScale_) return true;
    return font_ && font_->atlas().height() != layoutAtlasHeight_;
}

// Finds the largest pixel size that fits by bisection, assuming that a larger size fits no better
// than a smaller one. If nothing fits, the minimum is returned untested. The probes leave layout_
// at whichever size was tried last, and a cache hit does not touch it, so the caller has to run
// Ensure with the result.
int Text::BestFitPixels(const UiRect& rect, float ppu) const {
    int maxPx = PixelSize(fontSize_, ppu);
    // Keeps the search range in order when the minimum is set above the font size.
    int minPx = std::min(PixelSize(bestFitMin_, ppu), maxPx);
    glm::vec2 size = rect.size();
    if (fitVersion_ == textVersion_ && fitRect_ == size && fitMaxPx_ == maxPx && fitMinPx_ == minPx) return fitPx_;
    const float w = size.x * ppu, h = size.y * ppu;
    auto fits = [&](int px) {
        Ensure(px, wrap_ ? w : 0.0f);
        glm::vec2 s = layout_.size();
        // Wrapped text is judged by height alone. The half pixel absorbs rounding.
        return s.y <= h + 0.5f && (wrap_ || s.x <= w + 0.5f);
    };
    int lo = minPx, hi = maxPx;
    if (fits(hi)) {
        lo = hi;
    } else {
        while (lo < hi) {
            // Rounds up so that lo = mid makes progress: with lo 10 and hi 11, rounding down would
            // try 10 forever. If 30 is the largest fit in 10..48, the probes are 29, 39, 34, 31,
            // 30.
            int mid = (lo + hi + 1) / 2;
            if (fits(mid))
                lo = mid;
            else
                hi = mid - 1;
        }
    }
    fitVersion_ = textVersion_;
    fitRect_ = size;
    fitMaxPx_ = maxPx;
    fitMinPx_ = minPx;
    fitPx_ = lo;
    return lo;
}

void Text::BuildMesh(UiMesh& mesh, const GraphicContext& ctx) {
    const float ppu = std::max(ctx.pixelsPerUnit, 1e-4f);
    const UiRect& r = ctx.rect;
    builtTextScale_ = TextScale();
    int px = bestFit_ ? BestFitPixels(r, ppu) : PixelSize(fontSize_, ppu);
    Ensure(px, wrap_ ? r.width() * ppu : 0.0f);
    if (!wrap_ && !bestFit_ && builtTextScale_ > 1.0f && layout_.size().x > r.width() * ppu + 0.5f) {
        // Larger text on one line grows only as far as its rectangle allows, never below
        // its authored size: a title must not spill out of its panel.
        const int authored = std::clamp(static_cast<int>(std::lround(fontSize_ * ppu)), 4, 512);
        // At one pixel per unit, 48 units scaled by 1.5 give 72 pixels. If that line is 600 wide
        // in a 450 rectangle, room is 0.75 and the size drops to 54; in a 300 rectangle it would
        // be 36, so the authored 48 wins.
        const float room = r.width() * ppu / std::max(layout_.size().x, 1.0f);
        px = std::max(authored, static_cast<int>(std::floor(static_cast<float>(px) * room)));
        Ensure(px, 0.0f);
    }
    drawnPx_ = px;
    if (!font_ || layout_.glyphs().empty()) return;

    glm::vec2 frac = AlignmentFraction(alignment_);
    float blockHeight = layout_.size().y / ppu;
    // The fraction shares out the spare height from the top: a block of 40 in a rectangle of 100
    // with fraction 0.5 starts 30 below the upper edge.
    float top = Snap(r.max.y - (r.height() - blockHeight) * frac.y, ppu);

    auto emit = [&](glm::vec2 offset, const glm::vec4& color) {
        for (const TextLayout::Line& line : layout_.lines()) {
            // Each line is aligned by its own width. The offset is added after snapping, so shadow
            // and outline distances are not rounded.
            float x = Snap(r.min.x + (r.width() - line.width / ppu) * frac.x, ppu) + offset.x;
            for (size_t i = line.firstGlyph; i < line.firstGlyph + line.glyphCount; ++i) {
                const Font::PlacedGlyph& g = layout_.glyphs()[i];
                float x0 = x + g.position.x / ppu;
                // Glyph positions grow downwards from the top of the block while canvas y grows
                // upwards, hence the subtraction.
                float y1 = top - g.position.y / ppu + offset.y;
                UiRect q{{x0, y1 - g.size.y / ppu}, {x0 + g.size.x / ppu, y1}};
                mesh.AddTextured(q, g.uvMin, g.uvMax, color);
            }
        }
    };
    // Effects take on the text's own alpha, so fading the label fades them with it. The passes run
    // shadow, outline, then face, since later quads draw over earlier ones.
    const float alpha = color().a;
    if (hasShadow_ && shadowColor_.a > 0) {
        glm::vec4 c = shadowColor_;
        c.a *= alpha;
        emit(shadowOffset_, c);
    }
    if (outlineWidth_ > 0 && outlineColor_.a > 0) {
        glm::vec4 c = outlineColor_;
        c.a *= alpha;
        // The diagonal step is scaled by about the square root of one half, so all eight copies
        // lie equally far out: a width of 2 gives steps of 1.41 on both axes.
        const float w = outlineWidth_, d = outlineWidth_ * 0.7071f;
        const glm::vec2 offsets[8] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
        for (glm::vec2 o : offsets) emit(o, c);
    }
    emit({0.0f, 0.0f}, color());
}

}  // namespace Engine
