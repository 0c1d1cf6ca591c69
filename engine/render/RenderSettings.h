#pragma once
#include <glm/glm.hpp>
#include <memory>

namespace Engine {

class Material;

// Scene-wide look: fog, sky, ambient and the one directional key light.
// Colours are sRGB as authored; the renderer lights in linear space.
struct RenderSettings {
    // Linear fog by distance from the camera: none before fogStartDistance,
    // fully fogColor at fogEndDistance.
    bool fog = true;
    glm::vec4 fogColor{0.80f, 0.88f, 0.98f, 1.0f};
    float fogStartDistance = 30.0f;
    float fogEndDistance = 90.0f;

    // Sky gradient by view elevation. When skybox is set (a Sky material),
    // its "_TopColor" and "_BottomColor" (and "_HorizonColor" if it has one)
    // replace these three.
    glm::vec4 skyTopColor{0.42f, 0.66f, 0.98f, 1.0f};
    glm::vec4 skyHorizonColor{0.80f, 0.88f, 0.98f, 1.0f};
    glm::vec4 skyBottomColor{0.93f, 0.90f, 0.96f, 1.0f};
    std::shared_ptr<Material> skybox;

    // Cool fill from the sky side and the ground side.
    glm::vec4 ambientSkyColor{0.56f, 0.62f, 0.78f, 1.0f};
    glm::vec4 ambientGroundColor{0.46f, 0.42f, 0.48f, 1.0f};

    // Direction the light travels (from the light towards the scene).
    glm::vec3 lightDirection{-0.45f, -0.80f, 0.40f};
    glm::vec4 lightColor{1.0f, 0.95f, 0.85f, 1.0f};
    float lightIntensity = 0.85f;
    float rimStrength = 0.25f;

    // Resolved sky colours (skybox material first).
    glm::vec4 SkyTop() const;
    glm::vec4 SkyHorizon() const;
    glm::vec4 SkyBottom() const;
};

}  // namespace Engine
