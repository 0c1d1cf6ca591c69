#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class Font;

// Named fonts for interface texts besides the game's display font. A name
// maps to a font file (and a fallback for glyphs it lacks); each pixel size
// is opened once and kept.
class FontLibrary {
public:
    static void Register(const std::string& name, const std::string& path, const std::string& fallbackPath = "");
    static bool Has(std::string_view name);
    // The empty name is the display font (Font::Default). An unknown name or
    // a file that does not open logs once and answers the display font.
    static std::shared_ptr<Font> Get(std::string_view name, int pixelSize);
    static void Clear();
};

}  // namespace Engine
