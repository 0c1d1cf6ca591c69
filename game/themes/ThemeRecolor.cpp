/*
 * Reads the active theme once, so this component does not follow a theme applied later, and it
 * does nothing without a builder or a theme.
 */
#include "game/themes/ThemeRecolor.h"

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeBuilder.h"

namespace Zentrova::Torvella::Themes {

void ThemeRecolor::Start() {
    ThemeBuilder* builder = ThemeBuilder::instance.Get();
    std::shared_ptr<Theme> theme = builder ? builder->getActiveTheme() : nullptr;
    if (!theme) return;
    const glm::vec3 sky(theme->Color1);
    if (auto* graphic = GetComponent<Engine::Graphic>()) {
        // A theme colour of (0.2, 0.4, 0.8) on a graphic with alpha 0.5 gives (0.2, 0.4, 0.8,
        // 0.5).
        graphic->SetColor(glm::vec4(sky, graphic->color().a));
    } else if (auto* renderer = GetComponent<Engine::MeshRenderer>()) {
        if (Engine::Material* m = renderer->material()) m->SetColor(glm::vec4(sky, m->color().a));
    }
}

}  // namespace Zentrova::Torvella::Themes
