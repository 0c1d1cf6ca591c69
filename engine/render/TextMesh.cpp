/*
 * Turns a string into laid-out glyphs and works out their world size and where they sit around the
 * anchor. GetLayout picks the font and caches the layout, WorldSize scales it, and AnchorOffset
 * builds on WorldSize, so asking for an offset can trigger a new layout. While enabled, the
 * component is registered with its scene's render system, if there is one.
 */
#include "engine/render/TextMesh.h"

#include "engine/core/Fields.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

void TextMesh::OnEnable() {
    if (auto* rs = RenderSystem::Of(scene())) rs->Add(this);
}

void TextMesh::OnDisable() {
    if (auto* rs = RenderSystem::Of(scene())) rs->Remove(this);
}

Font* TextMesh::ResolveFont() {
    if (font) return font.get();
    // The default font is kept until fontSize changes. A null result is not remembered as final:
    // the next call asks again.
    if (!resolved_ || resolvedSize_ != fontSize) {
        resolved_ = Font::Default(fontSize);
        resolvedSize_ = fontSize;
    }
    return resolved_.get();
}

const Font::Layout* TextMesh::GetLayout() {
    // Called for its side effect: it refreshes resolved_, which the next line falls back on when
    // no font is assigned.
    ResolveFont();
    const std::shared_ptr<Font>& f = font ? font : resolved_;
    if (!f) return nullptr;
    // Another text may have grown the shared atlas since: lay out again then.
    if (f != layoutFont_ || text != layoutText_ || f->atlasGeneration() != layoutAtlas_) {
        layout_ = f->LayoutText(text);
        layoutFont_ = f;
        layoutText_ = text;
        // Read after LayoutText, so a generation raised by this very layout does not force another
        // one on the next call.
        layoutAtlas_ = f->atlasGeneration();
    }
    return &layout_;
}

glm::vec2 TextMesh::WorldSize() {
    const Font::Layout* l = GetLayout();
    return l ? l->size * characterSize : glm::vec2(0.0f);
}

glm::vec2 TextMesh::AnchorOffset() {
    glm::vec2 s = WorldSize();
    int a = static_cast<int>(anchor);
    // Relies on the enumerators running row by row, three to a row. LowerCenter is 7, giving col 1
    // and row 2, so a 4 by 2 text is shifted by (-2, 2).
    int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    // The layout grows right and down from its top-left corner.
    return {-s.x * 0.5f * static_cast<float>(col), s.y * 0.5f * static_cast<float>(row)};
}

namespace {
constexpr std::pair<std::string_view, TextAnchor> kAnchors[] = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight}};
}  // namespace

EnumNames<TextAnchor> FieldEnumNames(TextAnchor) {
    return {kAnchors};
}

const Fields<TextMesh>& TextMesh::AuthoredFields() {
    static const Fields<TextMesh> fields = Fields<TextMesh>()
                                               .Add("text", &TextMesh::text)
                                               .Add("fontSize", &TextMesh::fontSize, Range(8, 512))
                                               .Add("characterSize", &TextMesh::characterSize, Above(0))
                                               .Add("color", &TextMesh::color)
                                               .Add("anchor", &TextMesh::anchor)
                                               .Add("billboard", &TextMesh::billboard)
                                               .Add("shadow", &TextMesh::shadow)
                                               .Add("shadowColor", &TextMesh::shadowColor)
                                               .Add("shadowOffset", &TextMesh::shadowOffset);
    return fields;
}

}  // namespace Engine
