#pragma once
#include <glm/glm.hpp>
#include <memory>

#include "engine/ui/Graphic.h"

namespace Engine {

class Texture;

// A texture drawn as it is over the element's rectangle (screenshots,
// previews rendered at run time), tinted by the colour.
class RawImage : public Graphic {
public:
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // uvRect is (u0, v0, u1, v1) with v down.
    void SetTexture(std::shared_ptr<Texture> texture, const glm::vec4& uvRect = {0, 0, 1, 1});
    const glm::vec4& uvRect() const { return uvRect_; }

    Texture* mainTexture() const override { return texture_.get(); }

protected:
    void BuildMesh(UiMesh& mesh, const GraphicContext& context) override;

private:
    std::shared_ptr<Texture> texture_;
    glm::vec4 uvRect_{0, 0, 1, 1};
};

}  // namespace Engine
