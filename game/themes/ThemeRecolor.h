#pragma once
#include "engine/core/Component.h"

namespace Zentrova::Torvella::Themes {

// Tints its object's graphic (an interface graphic, else a mesh renderer's own
// material) with the sky-top colour of the current theme on its first frame, keeping
// the graphic's alpha.
class ThemeRecolor : public Engine::Component {
protected:
    void Start() override;
};

}  // namespace Zentrova::Torvella::Themes
