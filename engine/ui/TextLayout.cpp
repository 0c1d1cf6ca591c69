/*
 * Breaks a UTF-8 string into lines that fit a width and places the glyphs of those lines as one
 * block. Wrap decodes the text and splits it into paragraphs; a paragraph is cut into units that
 * should stay whole, and these are packed greedily onto lines by measuring each candidate line
 * with the font. Build then lays the finished strings out one below the other and shifts their
 * glyphs down by the line's top. Lines refer to glyphs by index into one shared list, so both
 * lists must be filled and cleared together.
 */
#include "engine/ui/TextLayout.h"

#include "engine/render/Texture.h"

namespace Engine {

namespace {

bool IsCjk(uint32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x303F) || (c >= 0x3040 && c <= 0x31FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Marks that must not start a line.
bool IsClosing(uint32_t c) {
    switch (c) {
        case '.':
        case ',':
        case '!':
        case '?':
        case ';':
        case ':':
        case ')':
        case ']':
        case '}':
        case '%':
        case 0x3001:
        case 0x3002:
        case 0xFF0C:
        case 0xFF0E:
        case 0xFF1A:
        case 0xFF1B:
        case 0xFF1F:
        case 0xFF01:
        case 0xFF09:
        case 0x300D:
        case 0x300F:
        case 0x3011:
        case 0x300B:
        case 0x3009:
        case 0x2019:
        case 0x201D:
        case 0x2026:
        case 0x30FC:
            return true;
        default:
            return false;
    }
}

// Marks that must not end a line.
bool IsOpening(uint32_t c) {
    switch (c) {
        case '(':
        case '[':
        case '{':
        case 0xFF08:
        case 0x300C:
        case 0x300E:
        case 0x3010:
        case 0x300A:
        case 0x3008:
        case 0x2018:
        case 0x201C:
            return true;
        default:
            return false;
    }
}

// Appends one code point as one to four bytes: a lead byte, then six bits in each following byte.
// U+4E2D takes the three-byte branch and gives E4 B8 AD.
void AppendUtf8(std::string& s, uint32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A run kept on one line unless it is wider than a whole line. spaceBefore records that blanks
// separated it from the previous unit, so the space can be put back when both share a line and
// dropped at a break.
struct Unit {
    std::vector<uint32_t> cps;
    bool spaceBefore = false;
};

// Closing marks join the unit before them, and whatever follows an opening mark joins that mark.
// "Hi, 世界。" gives "Hi,", then "世" with spaceBefore set, then "界。".
std::vector<Unit> Units(const std::vector<uint32_t>& cps) {
    std::vector<Unit> units;
    Unit cur;
    bool curIsCjk = false, glueNext = false, pendingSpace = false;
    auto flush = [&] {
        // Returning early keeps pendingSpace for the unit still to come; clearing it here would
        // lose the space before a CJK character, whose branch flushes first.
        if (cur.cps.empty()) return;
        cur.spaceBefore = pendingSpace;
        units.push_back(std::move(cur));
        cur = Unit{};
        pendingSpace = false;
        curIsCjk = false;
    };
    for (uint32_t c : cps) {
        if (c == ' ' || c == '\t') {
            flush();
            // Blanks at the start of a paragraph are dropped, and a run of several counts as one
            // space.
            pendingSpace = !units.empty();
            glueNext = false;
            continue;
        }
        if (IsClosing(c)) {
            cur.cps.push_back(c);
        } else if (IsCjk(c)) {
            if (!glueNext) flush();
            cur.cps.push_back(c);
            curIsCjk = true;
        } else {
            if (curIsCjk && !glueNext) flush();
            cur.cps.push_back(c);
        }
        glueNext = IsOpening(c);
    }
    flush();
    return units;
}

std::string Encode(const std::vector<uint32_t>& cps, size_t from = 0, size_t to = SIZE_MAX) {
    std::string s;
    to = std::min(to, cps.size());
    for (size_t i = from; i < to; ++i) AppendUtf8(s, cps[i]);
    return s;
}

void WrapParagraph(Font& font, const std::vector<uint32_t>& cps, float maxWidth, std::vector<std::string>& out) {
    std::string line;
    for (const Unit& u : Units(cps)) {
        std::string word = Encode(u.cps);
        std::string candidate = line.empty() ? word : line + (u.spaceBefore ? " " : "") + word;
        if (font.Measure(candidate).x <= maxWidth) {
            line = std::move(candidate);
            continue;
        }
        if (!line.empty()) {
            out.push_back(std::move(line));
            // A moved-from string has an unspecified value, so it is emptied before reuse.
            line.clear();
        }
        if (font.Measure(word).x <= maxWidth) {
            line = std::move(word);
            continue;
        }
        // Longer than a whole line: break inside the word, at least one character a line.
        size_t start = 0;
        while (start < u.cps.size()) {
            size_t end = start + 1;
            while (end < u.cps.size() && font.Measure(Encode(u.cps, start, end + 1)).x <= maxWidth) ++end;
            std::string piece = Encode(u.cps, start, end);
            // The last piece stays open as the current line, so the next unit can still join it.
            if (end < u.cps.size())
                out.push_back(std::move(piece));
            else
                line = std::move(piece);
            start = end;
        }
    }
    // Pushed even when empty, so a blank paragraph keeps its blank line.
    out.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> TextLayout::Wrap(Font& font, std::string_view utf8, float maxWidth) {
    std::vector<std::string> lines;
    if (utf8.empty()) return lines;
    std::vector<uint32_t> cps = Font::DecodeUtf8(utf8);
    std::vector<uint32_t> paragraph;
    auto endParagraph = [&] {
        if (maxWidth > 0)
            WrapParagraph(font, paragraph, maxWidth, lines);
        else
            lines.push_back(Encode(paragraph));
        paragraph.clear();
    };
    for (uint32_t c : cps) {
        if (c == '\r') continue;
        if (c == '\n')
            endParagraph();
        else
            paragraph.push_back(c);
    }
    // Ends the text after the last newline too: "a\n" gives "a" and an empty line.
    endParagraph();
    return lines;
}

void TextLayout::Clear() {
    glyphs_.clear();
    lines_.clear();
    size_ = glm::vec2(0.0f);
}

void TextLayout::Build(Font& font, std::string_view utf8, float maxWidth, float lineSpacing) {
    Clear();
    lineHeight_ = font.lineHeight();
    std::vector<std::string> text = Wrap(font, utf8, maxWidth);
    int atlasHeight = font.atlas().height();
    // Twice at most: glyphs placed late may grow the atlas and move the earlier ones.
    for (int pass = 0; pass < 2; ++pass) {
        Clear();
        float top = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            Font::Layout l = font.LayoutText(text[i]);
            Line line;
            line.firstGlyph = glyphs_.size();
            line.glyphCount = l.glyphs.size();
            line.width = l.size.x;
            line.top = top;
            for (auto& g : l.glyphs) {
                g.position.y += top;
                glyphs_.push_back(g);
            }
            lines_.push_back(line);
            size_.x = std::max(size_.x, line.width);
            // The last line counts at its full height without extra spacing. With line height 20
            // and spacing 1.5, three lines have tops 0, 30 and 60 and the block is 80 high.
            size_.y = top + lineHeight_;
            top += lineHeight_ * lineSpacing;
        }
        if (font.atlas().height() == atlasHeight) break;
        atlasHeight = font.atlas().height();
    }
}

}  // namespace Engine
