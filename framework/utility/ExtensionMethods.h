#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Engine {
class Material;
}

namespace Zentrova::Framework {

// Helpers on scene types shared by many screens and effects.
class ExtensionMethods {
public:
    ExtensionMethods() = delete;

    // Every descendant's scene object (not the node's own), depth first: each child,
    // then that child's descendants, then the next child. Inactive ones included.
    static std::vector<Engine::GameObject*> GetChildren(const Engine::Transform& node);

    // The first T component of every descendant that has one, in GetChildren's order
    // (the image, raw-image and text lookups are this with their widget types).
    template <class T>
    static std::vector<T*> GetChildComponents(const Engine::Transform& node) {
        std::vector<T*> out;
        for (Engine::GameObject* child : GetChildren(node))
            if (T* component = child->GetComponent<T>()) out.push_back(component);
        return out;
    }

    // For every descendant with a mesh renderer, that renderer's own copy of its first
    // material (made on this call if it had none yet), in GetChildren's order.
    static std::vector<Engine::Material*> GetChildMaterials(const Engine::Transform& node);

    // True when every component of a lies within 0.0001 of b's, bounds included. The
    // bound allows for the float rounding of the inputs, so values written 0.0001 apart
    // (1.0 and 1.0001) count as equal.
    static bool EqualPosition(float a, float b);
    static bool EqualPosition(double a, double b);
    static bool EqualPosition(const glm::vec2& a, const glm::vec2& b);
    static bool EqualPosition(const glm::vec3& a, const glm::vec3& b);

    static constexpr double kPositionTolerance = 0.0001;
};

}  // namespace Zentrova::Framework
