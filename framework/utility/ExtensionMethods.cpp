/*
 * Walks scene hierarchies to collect descendants and their components, adds up chained animation
 * times and compares positions with a tolerance. The component lookups all go through GetChildren,
 * so they share its order and its cost of a full walk per call. The returned pointers do not own
 * what they point to.
 */
#include "framework/utility/ExtensionMethods.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "framework/animation/ZentrovaAnimator.h"

namespace Zentrova::Framework {

namespace {
void Collect(const Engine::Transform& node, std::vector<Engine::GameObject*>& out) {
    for (Engine::Transform* child : node.children()) {
        // Added before its own descendants are visited, which gives the parent-first order callers
        // rely on.
        out.push_back(&child->gameObject());
        Collect(*child, out);
    }
}

// The path holds the animators whose totals are still open. Start animations run alongside this
// one, so they compete with its own time, while finish animations come after it and add to it.
// With a duration of 1, a counted delay of 0.5, a start chain of 2 and a finish chain of 1, the
// result is max(1.5, 2, 1.5 + 1) = 2.5.
float Total(const ZentrovaAnimator* animator, bool withDelay, std::vector<const ZentrovaAnimator*>& path) {
    if (!animator || !animator->animationWrapper) return 0.0f;
    for (const ZentrovaAnimator* open : path)
        if (open == animator) return 0.0f;
    path.push_back(animator);
    const ZentrovaAnimationWrapper& w = *animator->animationWrapper;
    // A negative duration or delay plays as none.
    const float own = std::max(w.duration, 0.0f) + (withDelay ? std::max(w.startDelay, 0.0f) : 0.0f);
    float longest = own;
    for (const auto& start : w.StartAnimations) longest = std::max(longest, Total(start.Get(), true, path));
    for (const auto& finish : w.FinishAnimations) longest = std::max(longest, own + Total(finish.Get(), true, path));
    // Taken off again so that an animator reached through two separate branches counts in both;
    // only a loop back to an open one gives 0.
    path.pop_back();
    return longest;
}
}  // namespace

std::vector<Engine::GameObject*> ExtensionMethods::GetChildren(const Engine::Transform& node) {
    std::vector<Engine::GameObject*> out;
    Collect(node, out);
    return out;
}

std::vector<Engine::Image*> ExtensionMethods::GetChildImages(const Engine::Transform& node) {
    return GetChildComponents<Engine::Image>(node);
}

std::vector<Engine::RawImage*> ExtensionMethods::GetChildRawImages(const Engine::Transform& node) {
    return GetChildComponents<Engine::RawImage>(node);
}

std::vector<Engine::Text*> ExtensionMethods::GetChildTexts(const Engine::Transform& node) {
    return GetChildComponents<Engine::Text>(node);
}

float ExtensionMethods::TotalDuration(const ZentrovaAnimator* animator, bool withDelay) {
    std::vector<const ZentrovaAnimator*> path;
    return Total(animator, withDelay, path);
}

std::vector<Engine::Material*> ExtensionMethods::GetChildMaterials(const Engine::Transform& node) {
    std::vector<Engine::Material*> out;
    // Renderers without a material are left out, so the result can be shorter than the list of
    // renderers.
    for (Engine::MeshRenderer* renderer : GetChildComponents<Engine::MeshRenderer>(node))
        if (Engine::Material* material = renderer->material()) out.push_back(material);
    return out;
}

bool ExtensionMethods::EqualPosition(float a, float b) {
    // One float step at this magnitude on top of the tolerance: 1.0001f is stored
    // as 1.00010002, which must still count as within 0.0001 of 1.
    const double slack = std::numeric_limits<float>::epsilon() * std::max(std::fabs(a), std::fabs(b));
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= kPositionTolerance + slack;
}

bool ExtensionMethods::EqualPosition(double a, double b) {
    // The slack grows with the larger input because double rounding does: near 1000 it is about
    // 9e-13. A NaN on either side compares as not equal.
    const double slack = std::numeric_limits<double>::epsilon() * 4 * std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= kPositionTolerance + slack;
}

bool ExtensionMethods::EqualPosition(const glm::vec2& a, const glm::vec2& b) {
    // The components are floats, so this picks the float overload and its wider slack.
    return EqualPosition(a.x, b.x) && EqualPosition(a.y, b.y);
}

bool ExtensionMethods::EqualPosition(const glm::vec3& a, const glm::vec3& b) {
    return EqualPosition(a.x, b.x) && EqualPosition(a.y, b.y) && EqualPosition(a.z, b.z);
}

}  // namespace Zentrova::Framework
