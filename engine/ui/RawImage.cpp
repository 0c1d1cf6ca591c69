#include "engine/ui/RawImage.h"

#include "engine/render/Texture.h"

namespace Engine {

void RawImage::SetTexture(std::shared_ptr<Texture> texture, const glm::vec4& uvRect) {
    texture_ = std::move(texture);
    uvRect_ = uvRect;
    SetMeshDirty();
}

void RawImage::BuildMesh(UiMesh& mesh, const GraphicContext& ctx) {
    // Without a texture there is nothing to show; the element still catches the pointer.
    if (!texture_ || ctx.rect.width() <= 0 || ctx.rect.height() <= 0) return;
    mesh.AddTextured(ctx.rect, {uvRect_.x, uvRect_.y}, {uvRect_.z, uvRect_.w}, color());
}

}  // namespace Engine
