#pragma once
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/PreviewRenderer.h"

namespace Engine {

class GameObject;
class Texture;

// Shows a moving subject (a figure playing its animation somewhere the scene's camera
// does not look) in the RawImage on this object: every frame while it is active, the
// renderer draws the subject into the image's texture. Without a subject, or headless,
// the image keeps what it last showed.
class LivePreview : public Component {
public:
    Weak<GameObject> subject;
    PreviewView view;
    // Pixels of the texture; it keeps the image's aspect along the width.
    int resolution = 384;

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // Frames drawn so far (tests, and the first frame a reveal can show).
    int framesDrawn() const { return framesDrawn_; }

protected:
    void LateUpdate() override;

private:
    std::shared_ptr<Texture> texture_;
    int framesDrawn_ = 0;
};

}  // namespace Engine
