/*
 * Turns UTF-8 text into positioned glyph boxes backed by a texture atlas that fills as characters
 * are first met. LayoutText decodes the text and asks GetGlyph for what it has to place; GetGlyph
 * picks a face, rasterises the character and has Place reserve room in the atlas. Glyph records
 * are kept per font, so when Place grows the atlas it also rescales the coordinates stored in
 * them. Fonts obtained through Default are shared per pixel size, and SDL_ttf is started when Load
 * or Default first needs it.
 */
#include "engine/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace Engine {

namespace {
// The width stays at the starting size and only the height doubles: 512, 1024, 2048, 4096, then no
// more.
constexpr int kAtlasStart = 512;
constexpr int kAtlasMax = 4096;
constexpr uint32_t kReplacement = 0xFFFD;

bool EnsureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        Log::Error(std::string("Font: SDL_ttf could not start: ") + TTF_GetError());
        return false;
    }
    return true;
}

// The member initialisers are the stock lists, which ResetDefaultPaths copies from a fresh
// instance. A null in the cache marks a size for which no font could be loaded.
struct DefaultPaths {
    std::vector<std::string> display = {
        "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    std::vector<std::string> fallback = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    };
    std::map<int, std::shared_ptr<Font>> cache;
    bool reported = false;
};
DefaultPaths& Defaults() {
    static DefaultPaths d;
    return d;
}
}  // namespace

struct Font::Face {
    TTF_Font* font = nullptr;
    int ascent = 0;
    ~Face() {
        // Cached fonts live in a static and may be destroyed after SDL_ttf has shut down, when
        // closing them is no longer allowed.
        if (font && TTF_WasInit()) TTF_CloseFont(font);
    }
};

// Defaulted here, where Face is complete, because unique_ptr must be able to delete it.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, int pixelSize, const std::string& fallbackPath) {
    if (!EnsureTtf()) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, 512);
    auto open = [&](const std::string& p, bool quiet) -> std::unique_ptr<Face> {
        TTF_Font* f = TTF_OpenFont(p.c_str(), pixelSize);
        if (!f) {
            if (!quiet) Log::Error("Font: cannot open \"" + p + "\": " + TTF_GetError());
            return nullptr;
        }
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        TTF_SetFontKerning(f, 1);
        auto face = std::make_unique<Face>();
        face->font = f;
        face->ascent = TTF_FontAscent(f);
        return face;
    };
    auto primary = open(path, false);
    if (!primary) return nullptr;
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<Font> font(new Font());
    font->primary_ = std::move(primary);
    // A fallback that fails to open is logged, but the font is still returned without one.
    if (!fallbackPath.empty() && fallbackPath != path) font->fallback_ = open(fallbackPath, false);
    font->path_ = path;
    font->pixelSize_ = pixelSize;
    TTF_Font* f = font->primary_->font;
    font->ascent_ = static_cast<float>(TTF_FontAscent(f));
    // SDL_ttf reports the descent as a negative number; it is stored positive.
    font->descent_ = static_cast<float>(-TTF_FontDescent(f));
    // The larger of the two, so that a line is at least as tall as the face.
    font->lineHeight_ = static_cast<float>(std::max(TTF_FontLineSkip(f), TTF_FontHeight(f)));
    font->atlas_ = std::make_shared<Texture>(kAtlasStart, kAtlasStart);
    return font;
}

// Dropping the cache makes later Default calls use the new lists. Fonts already handed out stay
// alive through their shared pointers and keep their old faces.
void Font::SetDefaultPaths(std::vector<std::string> displayFonts, std::vector<std::string> fallbackFonts) {
    auto& d = Defaults();
    d.display = std::move(displayFonts);
    d.fallback = std::move(fallbackFonts);
    d.cache.clear();
    d.reported = false;
}

void Font::ResetDefaultPaths() {
    DefaultPaths stock;
    SetDefaultPaths(stock.display, stock.fallback);
}

// The reported flag is left alone, so clearing the cache does not repeat the missing-font message.
void Font::ClearCache() {
    Defaults().cache.clear();
}

std::shared_ptr<Font> Font::Default(int pixelSize) {
    auto& d = Defaults();
    // The same clamp as in Load, applied before the lookup so that sizes 2 and 4 share one cache
    // entry.
    pixelSize = std::clamp(pixelSize, 4, 512);
    if (auto it = d.cache.find(pixelSize); it != d.cache.end()) return it->second;
    if (!EnsureTtf()) return nullptr;

    // Opens each candidate only to see whether it works and closes it again; Load opens the chosen
    // file itself. An empty result means that none opened.
    auto firstThatOpens = [&](const std::vector<std::string>& list) -> std::string {
        for (const auto& p : list) {
            if (p.empty()) continue;
            if (TTF_Font* f = TTF_OpenFont(p.c_str(), pixelSize)) {
                TTF_CloseFont(f);
                return p;
            }
        }
        return {};
    };
    std::string display = firstThatOpens(d.display);
    std::string fallback = firstThatOpens(d.fallback);
    if (!d.reported) {
        // One line for the whole run, however many sizes are asked for.
        std::string wanted = d.display.empty() ? std::string("(none)") : d.display.front();
        if (display.empty() && fallback.empty())
            Log::Error("Font: no display or fallback font could be opened (wanted \"" + wanted +
                       "\"); text will not be drawn");
        else if (display.empty())
            Log::Error("Font: display font \"" + wanted + "\" is missing; using \"" + fallback + "\"");
        else if (display != wanted)
            Log::Error("Font: display font \"" + wanted + "\" is missing; using \"" + display + "\"");
        else if (fallback.empty())
            Log::Error("Font: no CJK fallback font found; Chinese text will show blanks");
        d.reported = true;
    }
    std::shared_ptr<Font> font;
    if (!display.empty())
        font = Load(display, pixelSize, fallback);
    else if (!fallback.empty())
        font = Load(fallback, pixelSize);
    // A null is stored too, so a failed size does not probe the files again until the cache is
    // cleared.
    d.cache[pixelSize] = font;
    return font;
}

// Combines the payload bits of each sequence: E4 BD A0 gives 4, then 0x13D, then 0x4F60. Bad input
// costs one replacement mark and one byte, so decoding picks up again at the next valid character.
std::vector<uint32_t> Font::DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length; 0 means a stray continuation byte or an
        // invalid lead.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not text.
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum of 0x80, so it is rejected, and its
        // second byte then yields another mark.
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// Only asks the faces; nothing is rasterised or cached.
bool Font::HasGlyph(uint32_t cp) const {
    if (primary_ && TTF_GlyphIsProvided32(primary_->font, cp)) return true;
    return fallback_ && TTF_GlyphIsProvided32(fallback_->font, cp);
}

// Fills the atlas in rows, left to right. A box that does not fit the rest of the row starts a new
// one below the tallest box so far: at x 500, a 20-wide box needs 521 of 512 pixels and wraps.
// When the height runs out the atlas grows and the loop tries again; false means it is already at
// its limit.
bool Font::Place(int w, int h, int& x, int& y) {
    const int pad = 1;
    for (;;) {
        if (shelfX_ + w + pad > atlas_->width()) {
            shelfX_ = pad;
            shelfY_ += shelfHeight_ + pad;
            shelfHeight_ = 0;
        }
        if (shelfY_ + h + pad <= atlas_->height() && w + 2 * pad <= atlas_->width()) break;
        if (atlas_->height() >= kAtlasMax) return false;
        atlas_->Resize(atlas_->width(), std::min(atlas_->height() * 2, kAtlasMax));
        ++atlasGeneration_;
        // Coordinates are normalised: every glyph placed so far moves in v.
        float scale = 0.5f;
        for (auto& [cp, g] : glyphs_) {
            g.uvMin.y *= scale;
            g.uvMax.y *= scale;
        }
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + pad;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

// The returned pointer stays valid as more glyphs are added, since unordered_map does not move its
// elements. LayoutText relies on this when it holds the previous glyph.
const Font::Glyph* Font::GetGlyph(uint32_t cp) {
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return &it->second;
    if (missing_.count(cp)) return nullptr;
    Face* face = nullptr;
    bool fromFallback = false;
    if (primary_ && TTF_GlyphIsProvided32(primary_->font, cp))
        face = primary_.get();
    else if (fallback_ && TTF_GlyphIsProvided32(fallback_->font, cp)) {
        face = fallback_.get();
        fromFallback = true;
    }
    if (!face) {
        // Remembered so that the faces are not asked about this codepoint again.
        missing_[cp] = true;
        return nullptr;
    }
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    TTF_GlyphMetrics32(face->font, cp, &minx, &maxx, &miny, &maxy, &advance);
    Glyph g;
    g.advance = static_cast<float>(advance);
    g.fromFallback = fromFallback;
    // The fallback face sits on the primary face's baseline.
    float baselineShift = static_cast<float>(ascent_) - static_cast<float>(face->ascent);

    SDL_Color white{255, 255, 255, 255};
    // Spaces and tabs have no ink; they keep their advance and a zero size.
    SDL_Surface* raw = (cp == ' ' || cp == '\t') ? nullptr : TTF_RenderGlyph32_Blended(face->font, cp, white);
    if (raw) {
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(raw);
        if (s) {
            SDL_LockSurface(s);
            const auto* px = static_cast<const uint8_t*>(s->pixels);
            // Crop to the inked box so the atlas holds no empty margins.
            int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x)
                    if (px[y * s->pitch + x * 4 + 3]) {
                        x0 = std::min(x0, x);
                        y0 = std::min(y0, y);
                        x1 = std::max(x1, x);
                        y1 = std::max(y1, y);
                    }
            if (x1 >= x0) {
                // A one-pixel transparent border keeps linear filtering from bleeding neighbours in.
                int w = x1 - x0 + 3, h = y1 - y0 + 3, ax = 0, ay = 0;
                if (Place(w, h, ax, ay)) {
                    // Pixels and dimensions are read only after Place, which may have resized the
                    // atlas.
                    auto& dst = atlas_->pixels();
                    int aw = atlas_->width();
                    for (int y = 0; y < h - 2; ++y)
                        for (int x = 0; x < w - 2; ++x) {
                            uint8_t a = px[(y0 + y) * s->pitch + (x0 + x) * 4 + 3];
                            // The extra 1 skips the border, so a box placed at column 1 has its
                            // first ink in column 2.
                            size_t o = (static_cast<size_t>(ay + 1 + y) * aw + (ax + 1 + x)) * 4;
                            dst[o] = dst[o + 1] = dst[o + 2] = 255;
                            dst[o + 3] = a;
                        }
                    atlas_->MarkDirty();
                    // A negative minx means ink left of the pen: with x0 at 0 and minx -2, the box
                    // starts at -3, border included.
                    int surfaceOriginX = std::min(0, minx);
                    g.offset = glm::vec2(static_cast<float>(x0 - 1 + surfaceOriginX),
                                         static_cast<float>(y0 - 1) + baselineShift);
                    g.size = glm::vec2(static_cast<float>(w), static_cast<float>(h));
                    g.uvMin =
                        glm::vec2(static_cast<float>(ax) / atlas_->width(), static_cast<float>(ay) / atlas_->height());
                    g.uvMax = glm::vec2(static_cast<float>(ax + w) / atlas_->width(),
                                        static_cast<float>(ay + h) / atlas_->height());
                } else {
                    Log::Warning("Font: glyph atlas is full; a character will show blank");
                }
            }
            SDL_UnlockSurface(s);
            SDL_FreeSurface(s);
        }
    }
    // Stored even when the atlas was full, so the warning comes once per character and the text
    // keeps its spacing.
    return &glyphs_.emplace(cp, g).first->second;
}

// Moves a pen along each line and records a box for every glyph with ink. It is not const because
// new characters are rasterised on the way.
Font::Layout Font::LayoutText(std::string_view utf8) {
    Layout out;
    std::vector<uint32_t> cps = DecodeUtf8(utf8);
    float penX = 0, lineTop = 0, widest = 0;
    uint32_t prev = 0;
    const Glyph* prevGlyph = nullptr;
    // Empty text has no lines and zero size, while a trailing line break counts as one more line.
    out.lines = utf8.empty() ? 0 : 1;
    for (uint32_t cp : cps) {
        if (cp == '\n') {
            widest = std::max(widest, penX);
            penX = 0;
            lineTop += lineHeight_;
            ++out.lines;
            // Forgetting the previous glyph prevents kerning across the break.
            prev = 0;
            prevGlyph = nullptr;
            continue;
        }
        if (cp == '\r') continue;
        const Glyph* g = GetGlyph(cp);
        if (!g) g = GetGlyph(kReplacement);
        if (!g) {
            // Neither face has it, nor a replacement mark: leave a blank of half the line height.
            penX += lineHeight_ * 0.5f;
            prev = 0;
            prevGlyph = nullptr;
            continue;
        }
        // Kerning pairs exist only within one face, so nothing is applied where primary and
        // fallback glyphs meet.
        if (prevGlyph && prevGlyph->fromFallback == g->fromFallback) {
            TTF_Font* f = g->fromFallback ? fallback_->font : primary_->font;
            penX += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(f, prev, cp));
        }
        if (g->size.x > 0) {
            PlacedGlyph pg;
            pg.position = glm::vec2(penX, lineTop) + g->offset;
            pg.size = g->size;
            pg.uvMin = g->uvMin;
            pg.uvMax = g->uvMax;
            pg.codepoint = cp;
            out.glyphs.push_back(pg);
        }
        penX += g->advance;
        prev = cp;
        prevGlyph = g;
    }
    widest = std::max(widest, penX);
    out.size = glm::vec2(widest, lineHeight_ * static_cast<float>(out.lines));
    // Placing glyphs may have grown the atlas after some were laid out: re-read their coordinates.
    for (auto& pg : out.glyphs)
        if (auto it = glyphs_.find(pg.codepoint); it != glyphs_.end()) {
            pg.uvMin = it->second.uvMin;
            pg.uvMax = it->second.uvMax;
        }
    return out;
}

// Runs the full layout, so measuring also fills the atlas.
glm::vec2 Font::Measure(std::string_view utf8) {
    return LayoutText(utf8).size;
}

}  // namespace Engine
