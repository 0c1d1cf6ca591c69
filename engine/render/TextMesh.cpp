#include "engine/render/TextMesh.h"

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
    if (!resolved_ || resolvedSize_ != fontSize) {
        resolved_ = Font::Default(fontSize);
        resolvedSize_ = fontSize;
    }
    return resolved_.get();
}

const Font::Layout* TextMesh::GetLayout() {
    ResolveFont();
    const std::shared_ptr<Font>& f = font ? font : resolved_;
    if (!f) return nullptr;
    // Another text may have grown the shared atlas since: lay out again then.
    if (f != layoutFont_ || text != layoutText_ || f->atlasGeneration() != layoutAtlas_) {
        layout_ = f->LayoutText(text);
        layoutFont_ = f;
        layoutText_ = text;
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
    int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    // The layout grows right and down from its top-left corner.
    return {-s.x * 0.5f * static_cast<float>(col), s.y * 0.5f * static_cast<float>(row)};
}

}  // namespace Engine
