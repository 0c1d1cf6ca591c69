#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace Engine {
class Material;
}

namespace Zentrova::Torvella::FX {

// Which of the theme's block materials a block wears. The materials stay
// shared (a theme change recolours every block at once); the index only picks
// the arrangement of the theme's two colours, so neighbouring blocks can
// alternate.
class BlockLook : public Engine::Component {
public:
    int colorIndex() const { return colorIndex_; }
    // Applies at once when the block has a renderer.
    void SetColorIndex(int index);
    // The theme's block materials, variant 0 first.
    void SetVariants(std::vector<std::shared_ptr<Engine::Material>> variants);
    const std::vector<std::shared_ptr<Engine::Material>>& variants() const { return variants_; }
    // The material for the current index; null without variants.
    std::shared_ptr<Engine::Material> CurrentMaterial() const;

protected:
    void Awake() override { Apply(); }

private:
    void Apply();

    int colorIndex_ = 0;
    std::vector<std::shared_ptr<Engine::Material>> variants_;
};

}  // namespace Zentrova::Torvella::FX
