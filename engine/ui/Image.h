#pragma once
#include <glm/glm.hpp>
#include <memory>

#include "engine/ui/Graphic.h"

namespace Engine {

class Texture;

// A coloured panel: optionally textured, with rounded corners (crisp at any
// scale: the shader measures the distance to the rounded edge), an outline, a
// soft drop shadow, and a fill that reveals part of it (progress bars, rings,
// wheel slices).
class Image : public Graphic {
public:
    struct Shadow {
        glm::vec4 color{0.0f, 0.0f, 0.0f, 0.25f};
        glm::vec2 offset{0.0f, -8.0f};  // canvas units, y up
        float blur = 16.0f;             // width of the soft edge
        float spread = 0.0f;            // grows the shadow's shape
    };

    Image() = default;
    explicit Image(const glm::vec4& color) : Graphic(color) {}

    const std::shared_ptr<Texture>& sprite() const { return sprite_; }
    // uvRect is (u0, v0, u1, v1) with v down, the part of the texture shown.
    void SetSprite(std::shared_ptr<Texture> sprite, const glm::vec4& uvRect = {0, 0, 1, 1});
    const glm::vec4& uvRect() const { return uvRect_; }

    float cornerRadius() const { return cornerRadius_; }
    Image& SetCornerRadius(float radius);
    float outlineWidth() const { return outlineWidth_; }
    const glm::vec4& outlineColor() const { return outlineColor_; }
    Image& SetOutline(float width, const glm::vec4& color);
    // Off: only the outline (and shadow) is drawn, a ring or a frame; both still fade
    // with the colour's alpha.
    bool fillCenter() const { return fillCenter_; }
    Image& SetFillCenter(bool fill);
    bool hasShadow() const { return hasShadow_; }
    const Shadow& shadow() const { return shadow_; }
    Image& SetShadow(const Shadow& shadow);
    Image& ClearShadow();

    // Horizontal: origin 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial360: 0 bottom, 1 right, 2 top, 3 left; clockwise from there.
    FillMethod fillMethod() const { return fillMethod_; }
    float fillAmount() const { return fillAmount_; }
    int fillOrigin() const { return fillOrigin_; }
    bool fillClockwise() const { return fillClockwise_; }
    Image& SetFillMethod(FillMethod method);
    Image& SetFillAmount(float amount);  // clamped to 0..1
    Image& SetFillOrigin(int origin);
    Image& SetFillClockwise(bool clockwise);

    Texture* mainTexture() const override { return sprite_.get(); }

protected:
    void BuildMesh(UiMesh& mesh, const GraphicContext& context) override;

private:
    std::shared_ptr<Texture> sprite_;
    glm::vec4 uvRect_{0, 0, 1, 1};
    float cornerRadius_ = 0;
    float outlineWidth_ = 0;
    bool fillCenter_ = true;
    glm::vec4 outlineColor_{0, 0, 0, 1};
    bool hasShadow_ = false;
    Shadow shadow_;
    FillMethod fillMethod_ = FillMethod::None;
    float fillAmount_ = 1;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
};

}  // namespace Engine
