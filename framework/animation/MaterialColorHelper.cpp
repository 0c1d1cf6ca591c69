/*
 * Gives animations a clone of a material to colour, so the source material keeps its own values,
 * and guards colour reads and writes against properties that count as missing.
 */
#include "framework/animation/MaterialColorHelper.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "framework/animation/ZentrovaAnimationWrapper.h"

namespace Zentrova::Framework {

namespace {
// All four channels must be zero: transparent white (1, 1, 1, 0) still counts as present.
bool IsMissing(const glm::vec4& c) {
    return c == glm::vec4(0.0f);
}
}  // namespace

std::shared_ptr<Engine::Material> MaterialColorHelper::GetTempMaterial(
    ZentrovaAnimationWrapper& wrapper, const std::shared_ptr<Engine::Material>& material, Engine::GameObject* object) {
    if (!material) return nullptr;
    std::shared_ptr<Engine::Material> copy = material->Clone();
    // Particle systems draw without a material slot: their copy is only returned.
    Engine::MeshRenderer* entryRenderer = wrapper.renderer.Get();
    if (!entryRenderer) return copy;
    // A given object without a mesh renderer does not fall back to the entry's: the copy is then
    // returned but not put on a renderer.
    Engine::MeshRenderer* receiver = object ? object->GetComponent<Engine::MeshRenderer>() : entryRenderer;
    if (receiver) receiver->SetSharedMaterial(copy);
    return copy;
}

glm::vec4 MaterialColorHelper::GetColor(const Engine::Material* material, std::string_view propertyName) {
    if (!material) return {0.0f, 0.0f, 0.0f, 1.0f};
    const glm::vec4 c = material->GetColor(propertyName);
    return IsMissing(c) ? glm::vec4(0.0f, 0.0f, 0.0f, 1.0f) : c;
}

void MaterialColorHelper::SetColor(Engine::Material* material, const glm::vec4& color, std::string_view propertyName) {
    // The test looks at the value now on the material, not at color.
    if (!material || IsMissing(material->GetColor(propertyName))) return;
    material->SetColor(propertyName, color);
}

}  // namespace Zentrova::Framework
