/*
 * Keeps one table for the whole process from font names to files and opened sizes. Register only
 * stores paths; Get opens a size the first time it is asked for and falls back to Font::Default.
 * Both kinds of failure share the `reported` set, so a name is warned about once until it is
 * registered again or the library is cleared.
 */
#include "engine/ui/FontLibrary.h"

#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/render/Font.h"

namespace Engine {

namespace {
struct Entry {
    std::string path;
    std::string fallback;
    // A null entry records a size that failed to open, so Get does not try the file again.
    std::map<int, std::shared_ptr<Font>> sizes;
};
struct Library {
    std::map<std::string, Entry, std::less<>> fonts;
    std::set<std::string, std::less<>> reported;
};
Library& Lib() {
    static Library lib;
    return lib;
}
}  // namespace

void FontLibrary::Register(const std::string& name, const std::string& path, const std::string& fallbackPath) {
    if (name.empty()) {
        Log::Warning("FontLibrary: the empty name is the display font and cannot be registered");
        return;
    }
    Entry& e = Lib().fonts[name];
    e.path = path;
    e.fallback = fallbackPath;
    // Registering a name again drops its opened sizes, so the next Get reads the new path; fonts
    // already handed out live on through their shared_ptr.
    e.sizes.clear();
    Lib().reported.erase(name);
}

bool FontLibrary::Has(std::string_view name) {
    return Lib().fonts.find(name) != Lib().fonts.end();
}

std::shared_ptr<Font> FontLibrary::Get(std::string_view name, int pixelSize) {
    if (name.empty()) return Font::Default(pixelSize);
    Library& lib = Lib();
    auto it = lib.fonts.find(name);
    if (it == lib.fonts.end()) {
        if (lib.reported.insert(std::string(name)).second)
            Log::Warning("FontLibrary: no font named \"" + std::string(name) + "\"; using the display font");
        return Font::Default(pixelSize);
    }
    Entry& e = it->second;
    auto found = e.sizes.find(pixelSize);
    if (found != e.sizes.end()) return found->second ? found->second : Font::Default(pixelSize);
    std::shared_ptr<Font> font = Font::Load(e.path, pixelSize, e.fallback);
    if (!font && lib.reported.insert(std::string(name)).second)
        Log::Warning("FontLibrary: font \"" + std::string(name) + "\" did not open; using the display font");
    e.sizes[pixelSize] = font;
    return font ? font : Font::Default(pixelSize);
}

void FontLibrary::Clear() {
    Lib().fonts.clear();
    Lib().reported.clear();
}

}  // namespace Engine
