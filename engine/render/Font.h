#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {

class Texture;

// A TTF face at one pixel size with a fallback face for glyphs it lacks
// (CJK), and a glyph atlas filled on demand. Works headless: measuring and
// laying out rasterise into the atlas in CPU memory; the atlas texture is
// uploaded to GL only when drawn.
//
// Layout coordinates are pixels, x to the right and y down, the origin at
// the top left of the first line (y of the baseline = ascent()).
class Font {
public:
    struct Glyph {
        glm::vec2 offset{0.0f};  // top left of the glyph box relative to the pen on the line's top
        glm::vec2 size{0.0f};    // pixels
        glm::vec2 uvMin{0.0f};   // atlas coordinates 0..1, v down
        glm::vec2 uvMax{0.0f};
        float advance = 0;
        bool fromFallback = false;
    };
    struct PlacedGlyph {
        glm::vec2 position{0.0f};  // top left, pixels
        glm::vec2 size{0.0f};
        glm::vec2 uvMin{0.0f};
        glm::vec2 uvMax{0.0f};
        uint32_t codepoint = 0;
    };
    struct Layout {
        std::vector<PlacedGlyph> glyphs;
        glm::vec2 size{0.0f};  // widest line x number of lines x line height
        int lines = 0;
    };

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Opens a font file (a .ttc opens its first face). Null, with one error
    // line, when it cannot be opened; fallbackPath may be empty.
    static std::shared_ptr<Font> Load(const std::string& path, int pixelSize, const std::string& fallbackPath = "");

    // The game's display font at this size (cached per size): the first of
    // the display font files that opens, with the CJK font as fallback; when
    // no font file opens at all, null (one error line, once).
    static std::shared_ptr<Font> Default(int pixelSize);
    // Candidate files, first that opens wins. Defaults: Comfortaa Bold, then
    // DejaVu Sans Bold; fallback WenQuanYi Micro Hei.
    static void SetDefaultPaths(std::vector<std::string> displayFonts, std::vector<std::string> fallbackFonts);
    static void ResetDefaultPaths();  // back to the stock lists
    static void ClearCache();

    int pixelSize() const { return pixelSize_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }  // positive, below the baseline
    float lineHeight() const { return lineHeight_; }
    const std::string& path() const { return path_; }
    bool hasFallback() const { return fallback_ != nullptr; }

    // UTF-8 text, '\n' breaks lines; invalid bytes read as U+FFFD. Kerning
    // between glyphs of the same face.
    Layout LayoutText(std::string_view utf8);
    glm::vec2 Measure(std::string_view utf8);
    // Rasterises into the atlas on first use; null for a codepoint neither face has
    // (a blank box is returned for it by LayoutText).
    const Glyph* GetGlyph(uint32_t codepoint);
    bool HasGlyph(uint32_t codepoint) const;

    Texture& atlas() { return *atlas_; }
    // Bumped when the atlas grows: atlas coordinates of layouts made before are stale.
    unsigned atlasGeneration() const { return atlasGeneration_; }
    std::shared_ptr<Texture> atlasTexture() const { return atlas_; }

    static std::vector<uint32_t> DecodeUtf8(std::string_view utf8);

private:
    Font() = default;
    bool Place(int w, int h, int& x, int& y);

    struct Face;
    std::unique_ptr<Face> primary_;
    std::unique_ptr<Face> fallback_;
    std::string path_;
    int pixelSize_ = 0;
    float ascent_ = 0, descent_ = 0, lineHeight_ = 0;
    std::shared_ptr<Texture> atlas_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::unordered_map<uint32_t, bool> missing_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    unsigned atlasGeneration_ = 0;
};

}  // namespace Engine
