#include "engine/render/RenderSettings.h"

#include "engine/render/Material.h"

namespace Engine {

glm::vec4 RenderSettings::SkyTop() const {
    if (skybox && skybox->HasProperty("_TopColor")) return skybox->GetColor("_TopColor");
    return skyTopColor;
}

glm::vec4 RenderSettings::SkyBottom() const {
    if (skybox && skybox->HasProperty("_BottomColor")) return skybox->GetColor("_BottomColor");
    return skyBottomColor;
}

glm::vec4 RenderSettings::SkyHorizon() const {
    if (skybox) {
        if (skybox->HasProperty("_HorizonColor")) return skybox->GetColor("_HorizonColor");
        // A two-colour sky: the horizon sits between them, leaning to the bottom colour
        // so that fog of that colour melts into it.
        if (skybox->HasProperty("_TopColor") || skybox->HasProperty("_BottomColor"))
            return glm::mix(SkyBottom(), SkyTop(), 0.35f);
    }
    return skyHorizonColor;
}

}  // namespace Engine
