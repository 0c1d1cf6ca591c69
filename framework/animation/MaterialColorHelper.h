#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string_view>

namespace Engine {
class GameObject;
class Material;
}  // namespace Engine

namespace Zentrova::Framework {

class ZentrovaAnimationWrapper;

// Material colours for the animation routines. A property that reads fully transparent
// black (0, 0, 0, 0) counts as missing: it reads as opaque black and is never written.
class MaterialColorHelper {
public:
    MaterialColorHelper() = delete;

    // A new copy of `material`, put on the entry's kind of renderer: the mesh renderer
    // of `object` when one is given, else the entry's own mesh renderer. An entry with
    // only a particle renderer, or no renderer, gets a copy that nothing displays.
    // Null when `material` is null.
    static std::shared_ptr<Engine::Material> GetTempMaterial(ZentrovaAnimationWrapper& wrapper,
                                                             const std::shared_ptr<Engine::Material>& material,
                                                             Engine::GameObject* object = nullptr);
    static glm::vec4 GetColor(const Engine::Material* material, std::string_view propertyName);
    static void SetColor(Engine::Material* material, const glm::vec4& color, std::string_view propertyName);
};

}  // namespace Zentrova::Framework
