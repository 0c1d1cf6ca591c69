#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

class Font;

// A label: UTF-8 text (CJK included) in the display font or a named one,
// sized in canvas units and rasterised at the canvas's pixel size so it stays
// crisp on every screen. Wraps to the rectangle's width, aligns in nine ways,
// optionally shrinks to fit, with an outline or a drop shadow.
//
// Layout is cached: it is redone only when the text, size, font or width
// changes. By default a text does not catch the pointer (a label over the
// playing field must not swallow taps); SetRaycastTarget(true) makes it.
class Text : public Graphic {
public:
    Text();
    explicit Text(std::string text, float fontSize = 48.0f);

    const std::string& text() const { return text_; }
    Text& SetText(std::string text);
    float fontSize() const { return fontSize_; }
    Text& SetFontSize(float size);
    // Empty: the display font; otherwise a name registered with FontLibrary.
    const std::string& font() const { return fontName_; }
    Text& SetFont(std::string name);
    Alignment alignment() const { return alignment_; }
    Text& SetAlignment(Alignment alignment);
    bool wrap() const { return wrap_; }
    Text& SetWrap(bool wrap);
    float lineSpacing() const { return lineSpacing_; }
    Text& SetLineSpacing(float spacing);
    // Shrinks the font (down to minSize) until the text fits the rectangle.
    bool bestFit() const { return bestFit_; }
    float bestFitMinSize() const { return bestFitMin_; }
    Text& SetBestFit(bool on, float minSize = 10.0f);

    bool hasOutline() const { return outlineWidth_ > 0; }
    float outlineWidth() const { return outlineWidth_; }
    Text& SetOutline(float width, const glm::vec4& color);
    bool hasShadow() const { return hasShadow_; }
    Text& SetShadow(glm::vec2 offset, const glm::vec4& color);
    Text& ClearEffects();

    // Width of the widest line without wrapping, and height when wrapped at
    // the current width, in canvas units.
    float preferredWidth() const;
    float preferredHeight() const;
    float PreferredHeightForWidth(float width) const;
    // The size the text is drawn at after best fit, canvas units.
    float resolvedFontSize() const;
    int lineCount() const;
    // The layout last drawn (pixels); empty before the first frame.
    const TextLayout& layout() const { return layout_; }

    Texture* mainTexture() const override;
    bool snapToPixels() const override { return true; }

protected:
    void BuildMesh(UiMesh& mesh, const GraphicContext& context) override;
    bool MeshOutdated() const override;

private:
    float PixelsPerUnit() const;
    float TextScale() const;
    int PixelSize(float units, float ppu) const;
    std::shared_ptr<Font> FontAt(int px) const;
    // Lays out into `layout_` when the key differs from the last one.
    void Ensure(int px, float maxWidthPx) const;
    int BestFitPixels(const UiRect& rect, float ppu) const;
    void TextChanged();

    std::string text_;
    std::string fontName_;
    float fontSize_ = 48.0f;
    Alignment alignment_ = Alignment::MiddleCenter;
    bool wrap_ = true;
    float lineSpacing_ = 1.0f;
    bool bestFit_ = false;
    float bestFitMin_ = 10.0f;
    float outlineWidth_ = 0;
    glm::vec4 outlineColor_{0, 0, 0, 1};
    bool hasShadow_ = false;
    glm::vec2 shadowOffset_{2.0f, -2.0f};
    glm::vec4 shadowColor_{0, 0, 0, 0.5f};

    // Caches.
    unsigned textVersion_ = 1;
    mutable TextLayout layout_;
    mutable std::shared_ptr<Font> font_;
    float builtTextScale_ = 1.0f;
    mutable unsigned layoutVersion_ = 0;
    mutable int layoutPx_ = 0;
    mutable float layoutWidth_ = -1;
    mutable float layoutSpacing_ = 0;
    mutable int layoutAtlasHeight_ = 0;
    mutable unsigned widthVersion_ = 0;
    mutable int widthPx_ = 0;
    mutable float unwrappedWidth_ = 0;
    mutable unsigned fitVersion_ = 0;
    mutable glm::vec2 fitRect_{-1.0f};
    mutable int fitMaxPx_ = 0, fitMinPx_ = 0, fitPx_ = 0;
    mutable int drawnPx_ = 0;
};

}  // namespace Engine
