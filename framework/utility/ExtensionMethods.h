#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace Engine {
class Image;
class Material;
class RawImage;
class Text;
}  // namespace Engine

namespace Zentrova::Framework {

class ZentrovaAnimator;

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

    static std::vector<Engine::Image*> GetChildImages(const Engine::Transform& node);
    static std::vector<Engine::RawImage*> GetChildRawImages(const Engine::Transform& node);
    static std::vector<Engine::Text*> GetChildTexts(const Engine::Transform& node);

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

    // How long an animator's play takes, the animators it chains included: the largest
    // of its own duration (plus its start delay when withDelay), the total with delay of
    // each start animation, and its own plus the total with delay of each finish
    // animation. Loops are not counted. An animator met again while its own total is
    // still being worked out (A finishes into B, B into A) counts as 0, so chains that
    // loop end. A missing animator is 0.
    static float TotalDuration(const ZentrovaAnimator* animator, bool withDelay);
};

}  // namespace Zentrova::Framework
