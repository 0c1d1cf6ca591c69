#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/render/Font.h"

namespace Engine {

template <class T>
class Fields;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
EnumNames<TextAnchor> FieldEnumNames(TextAnchor);

// Text in the scene: a quad per glyph at the object's position, turned to the
// camera (billboard) or lying in the object's XY plane, facing its -Z side.
// One font pixel is characterSize world units (times the object's scale).
class TextMesh : public Component {
public:
    std::string text;
    int fontSize = 64;  // glyph raster size in pixels
    float characterSize = 0.03f;
    glm::vec4 color{1.0f};
    TextAnchor anchor = TextAnchor::MiddleCenter;
    bool billboard = true;
    // A second copy drawn behind, offset down-right in font pixels (for contrast on any sky).
    bool shadow = true;
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.35f};
    glm::vec2 shadowOffset{3.0f, 3.0f};
    // Null: the game's default font at fontSize.
    std::shared_ptr<Font> font;

    // text, fontSize, characterSize, color, anchor, billboard, shadow, shadowColor, shadowOffset.
    static const Fields<TextMesh>& AuthoredFields();

    // Laid-out text for the current text and font (cached). Null when no font can be loaded.
    Font* ResolveFont();
    const Font::Layout* GetLayout();
    // Size of the text in world units (before the object's scale).
    glm::vec2 WorldSize();
    // Offset of the layout's top-left corner from the object's origin, in
    // world units along right/up, for the anchor.
    glm::vec2 AnchorOffset();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string layoutText_;
    std::shared_ptr<Font> layoutFont_;  // held so a new font cannot take its address
    unsigned layoutAtlas_ = 0;
    Font::Layout layout_;
    std::shared_ptr<Font> resolved_;
    int resolvedSize_ = 0;

public:
    int renderSlot = -1;
};

}  // namespace Engine
