#pragma once
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Font.h"

namespace Engine {

// Lines of a text laid out in one font, in pixels: x from the start of each
// line, y down from the top of the block. Breaks at spaces, between CJK
// characters (never before closing CJK punctuation) and, for a word longer
// than the line, inside the word.
class TextLayout {
public:
    struct Line {
        size_t firstGlyph = 0;
        size_t glyphCount = 0;
        float width = 0;  // pixels
        float top = 0;    // pixels from the top of the block
    };

    // maxWidth <= 0 lays each paragraph out on one line.
    void Build(Font& font, std::string_view utf8, float maxWidth, float lineSpacing = 1.0f);
    void Clear();

    // The lines the text breaks into, as UTF-8.
    static std::vector<std::string> Wrap(Font& font, std::string_view utf8, float maxWidth);

    const std::vector<Font::PlacedGlyph>& glyphs() const { return glyphs_; }
    const std::vector<Line>& lines() const { return lines_; }
    // Widest line by the block's height, pixels.
    glm::vec2 size() const { return size_; }
    float lineHeight() const { return lineHeight_; }

private:
    std::vector<Font::PlacedGlyph> glyphs_;
    std::vector<Line> lines_;
    glm::vec2 size_{0.0f};
    float lineHeight_ = 0;
};

}  // namespace Engine
