/*
 * Each late update requests a drawing of the subject into a texture shared with the RawImage
 * beside it. The texture is replaced only when its wanted size changes, and the image is then
 * pointed at the new one. Drawn frames are counted in the renderer's callback.
 */
#include "engine/ui/LivePreview.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

void LivePreview::LateUpdate() {
    GameObject* s = subject.Get();
    RenderSystem* render = RenderSystem::Of(scene());
    auto* image = GetComponent<RawImage>();
    if (!s || !render || !image || !render->graphicsEnabled()) return;
    const int w = std::clamp(resolution, 16, 2048);
    int h = w;
    if (auto* rt = GetComponent<RectTransform>()) {
        const glm::vec2 size = rt->sizeDelta();
        // An image of 200 by 100 at resolution 384 gives a height of 192; tiny sizes keep the
        // texture square.
        if (size.x > 1.0f && size.y > 1.0f)
            h = std::clamp(static_cast<int>(std::lround(w * size.y / size.x)), 16, 2048);
    }
    if (!texture_ || texture_->width() != w || texture_->height() != h) {
        texture_ = std::make_shared<Texture>(w, h);
        image->SetTexture(texture_);
    }
    // Held weakly, so a callback that runs after this component is gone does nothing.
    Weak<LivePreview> self(this);
    render->RenderPreview(*s, view, texture_, [self](bool drawn) {
        if (LivePreview* p = self.Get(); p && drawn) ++p->framesDrawn_;
    });
}

}  // namespace Engine
