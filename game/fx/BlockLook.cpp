/*
 * Chooses one shared material from a list by index and puts it on the block's renderer. Index and
 * list can be set in either order, since each setter applies the result again and Awake does so
 * once more.
 */
#include "game/fx/BlockLook.h"

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace Zentrova::Torvella::FX {

void BlockLook::SetColorIndex(int index) {
    colorIndex_ = index;
    Apply();
}

void BlockLook::SetVariants(std::vector<std::shared_ptr<Engine::Material>> variants) {
    variants_ = std::move(variants);
    Apply();
}

std::shared_ptr<Engine::Material> BlockLook::CurrentMaterial() const {
    if (variants_.empty()) return nullptr;
    int n = static_cast<int>(variants_.size());
    // The double remainder keeps negative indices in range: with three variants, index -1 gives
    // -1, then 2, then 2, and index 4 gives 1.
    return variants_[static_cast<size_t>(((colorIndex_ % n) + n) % n)];
}

void BlockLook::Apply() {
    auto material = CurrentMaterial();
    // Without variants the renderer keeps the material it already has.
    if (!material) return;
    if (auto* renderer = GetComponent<Engine::MeshRenderer>())
        if (renderer->sharedMaterial() != material) renderer->SetSharedMaterial(std::move(material));
}

}  // namespace Zentrova::Torvella::FX
