/*
 * Gathers the targets that an animation entry acts on: images, raw images, texts, materials and
 * the objects themselves. Init is the way in, reached from the copying constructor here and from
 * the animator's set-up; it goes through CheckImageChilds, which fills the lists from the entry's
 * own object, and InitApplyToChildren, which replaces them with the object's whole subtree when
 * applyToChildren is set. Order inside the lists matters, because the animator reads the current
 * colour from the first target and treats index 0 as the main one of a fade. The rest picks a
 * colour property by name and starts chained animators.
 */
#include "framework/animation/ZentrovaAnimationWrapper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/animation/ZentrovaAnimator.h"
#include "framework/utility/ExtensionMethods.h"

namespace Zentrova::Framework {

namespace {

// The renderer's own first material, as a shared pointer the entry can keep.
std::shared_ptr<Engine::Material> OwnMaterial(Engine::MeshRenderer& renderer) {
    if (!renderer.material()) return nullptr;
    return renderer.sharedMaterial();
}

// Also true when the list has entries but the first is empty, such as a weak reference whose
// object is destroyed. Later entries are not looked at.
bool FirstMissing(const auto& list) {
    return list.empty() || !list.front();
}

}  // namespace

// isDone and didSetUp are not copied and stay false, so the copy's first set-up is not taken for a
// replay of the template's play.
ZentrovaAnimationWrapper::ZentrovaAnimationWrapper(float duration_, float curveOffset_, float startDelay_,
                                                   Engine::GameObject* objectToLerp_, const ZentrovaAnimationWrapper& t)
    : duration(duration_), curve(t.curve), curveOffset(curveOffset_), startDelay(startDelay_) {
    startOnAwake = t.startOnAwake;
    startOnEnable = t.startOnEnable;
    isRelative = t.isRelative;
    animationType = t.animationType;
    animationPositionType = t.animationPositionType;
    animationColorType = t.animationColorType;
    animationColorShiftType = t.animationColorShiftType;
    animationMaterialType = t.animationMaterialType;
    animationToOrFrom = t.animationToOrFrom;
    loopType = t.loopType;
    objectToLerp = objectToLerp_;
    target = t.target;
    targetOffset = t.targetOffset;
    position = t.position;
    startPos = t.startPos;
    endPos = t.endPos;
    rotation = t.rotation;
    startRotation = t.startRotation;
    endRotation = t.endRotation;
    scale = t.scale;
    startScale = t.startScale;
    endScale = t.endScale;
    UI_Position = t.UI_Position;
    UI_StartPosition = t.UI_StartPosition;
    UI_EndPosition = t.UI_EndPosition;
    tempMaterial = t.tempMaterial;
    // Shared by pointer, not cloned: copies made from one template with a normalMaterial act on
    // that same material.
    normalMaterial = t.normalMaterial;
    materialId = t.materialId;
    // The property choice goes with the name: the set-up rewrites materialId from it,
    // and a copy left at the default would fade "_Color" instead of the authored one.
    materialPropertyName = t.materialPropertyName;
    resetOnFinish = t.resetOnFinish;
    color = t.color;
    startColor = t.startColor;
    endColor = t.endColor;
    startHueColor = t.startHueColor;
    alpha = t.alpha;
    startAlpha = t.startAlpha;
    endAlpha = t.endAlpha;
    applyToChildren = t.applyToChildren;
    amountOfLoops = t.amountOfLoops;
    loopWithDelay = t.loopWithDelay;
    currentLoops = 0;
    if (objectToLerp_) {
        if (t.text) text = objectToLerp_->GetComponent<Engine::Text>();
        if (t.layoutRect) layoutRect = objectToLerp_->GetComponent<Engine::RectTransform>();
        if (t.renderer) renderer = objectToLerp_->GetComponent<Engine::MeshRenderer>();
        if (t.particleRenderer) particleRenderer = objectToLerp_->GetComponent<Engine::ParticleSystem>();
    }
    Init();
}

// Renderer and particle references already set are kept; the lookups run just for empty ones, so a
// second Init does not override a wired component.
void ZentrovaAnimationWrapper::Init() {
    CheckImageChilds();
    Engine::GameObject* object = objectToLerp.Get();
    if (object && !particleRenderer && animationMaterialType == AnimationMaterialType::Particle)
        particleRenderer = object->GetComponent<Engine::ParticleSystem>();
    if (object && !renderer && animationMaterialType == AnimationMaterialType::Mesh)
        renderer = object->GetComponent<Engine::MeshRenderer>();
    // For a Color entry CheckImageChilds has already done this rebuild, and the repeat gives the
    // same lists. It counts for the other animation types, where that method returns early, such
    // as a Position entry with material type Image.
    const bool fadeTargets = animationMaterialType == AnimationMaterialType::Image ||
                             animationMaterialType == AnimationMaterialType::Text ||
                             animationColorType == AnimationColorType::Fade;
    if (fadeTargets && animationMaterialType != AnimationMaterialType::None) InitApplyToChildren();
}

void ZentrovaAnimationWrapper::CheckImageChilds() {
    Engine::GameObject* object = objectToLerp.Get();
    // The object itself is listed for any animation type, as this stands before the Color test.
    if (lerpChilds.empty()) lerpChilds.emplace_back(object);
    if (animationType != AnimationType::Color) return;

    if (animationMaterialType == AnimationMaterialType::Image ||
        animationColorShiftType == AnimationColorShiftType::Image) {
        // A list that begins with a live target is left as it is, so wired targets win over the
        // object's own component.
        if (FirstMissing(lerpChildImages)) {
            Engine::Image* own = object ? object->GetComponent<Engine::Image>() : nullptr;
            if (lerpChildImages.empty()) {
                if (own) lerpChildImages.emplace_back(own);
            } else {
                // Replaced in place, so the images after it keep their indexes and index 0 stays
                // the main slot.
                lerpChildImages.front() = own;
            }
        }
        if (lerpChildRawImages.empty() && object)
            if (auto* raw = object->GetComponent<Engine::RawImage>()) lerpChildRawImages.emplace_back(raw);
    } else if (animationMaterialType == AnimationMaterialType::Text ||
               animationColorShiftType == AnimationColorShiftType::Text) {
        if (FirstMissing(lerpChildTexts) && object)
            if (auto* label = object->GetComponent<Engine::Text>()) lerpChildTexts.emplace_back(label);
    } else if (animationMaterialType != AnimationMaterialType::None ||
               animationColorShiftType == AnimationColorShiftType::Material) {
        if (FirstMissing(lerpChildMaterials)) {
            if (normalMaterial) {
                lerpChildMaterials.push_back(normalMaterial);
            } else if (object) {
                if (auto* mesh = object->GetComponent<Engine::MeshRenderer>())
                    if (auto own = OwnMaterial(*mesh)) lerpChildMaterials.push_back(own);
            }
        }
    }
    InitApplyToChildren();
}

void ZentrovaAnimationWrapper::InitApplyToChildren() {
    if (!applyToChildren) return;
    // Cleared first because plays call this again: without it each call would add the same targets
    // once more. It also leaves the lists empty when the object is gone.
    lerpChildMaterials.clear();
    lerpChildImages.clear();
    lerpChildRawImages.clear();
    lerpChildTexts.clear();
    lerpChilds.clear();
    Engine::GameObject* object = objectToLerp.Get();
    if (!object) return;

    // The object's own components go in ahead of the descendants', so index 0 belongs to the
    // object wherever it has that component.
    if (auto* image = object->GetComponent<Engine::Image>()) lerpChildImages.emplace_back(image);
    if (auto* raw = object->GetComponent<Engine::RawImage>()) lerpChildRawImages.emplace_back(raw);
    if (auto* label = object->GetComponent<Engine::Text>()) lerpChildTexts.emplace_back(label);
    if (normalMaterial) {
        lerpChildMaterials.push_back(normalMaterial);
    } else if (auto* mesh = object->GetComponent<Engine::MeshRenderer>()) {
        if (auto own = OwnMaterial(*mesh)) lerpChildMaterials.push_back(own);
    }
    lerpChilds.emplace_back(object);

    const auto descendants = ExtensionMethods::GetChildren(object->transform());
    for (Engine::GameObject* child : descendants)
        if (auto* label = child->GetComponent<Engine::Text>()) lerpChildTexts.emplace_back(label);
    for (Engine::GameObject* child : descendants)
        if (auto* image = child->GetComponent<Engine::Image>()) lerpChildImages.emplace_back(image);
    for (Engine::GameObject* child : descendants)
        if (auto* raw = child->GetComponent<Engine::RawImage>()) lerpChildRawImages.emplace_back(raw);
    for (Engine::GameObject* child : descendants)
        if (auto* mesh = child->GetComponent<Engine::MeshRenderer>())
            if (auto own = OwnMaterial(*mesh)) lerpChildMaterials.push_back(own);
    for (Engine::GameObject* child : descendants) lerpChilds.emplace_back(child);
}

// Does nothing while the name equals the last one chosen, which starts as _Color, so a repeated
// call does not repeat the warning. Without a material, materialId keeps its value.
void ZentrovaAnimationWrapper::CheckMaterialColorName(MaterialColorName name) {
    if (name == lastChosenName) return;
    lastChosenName = name;
    const std::string text(MaterialColorNameText(name));
    if (!normalMaterial) {
        Engine::Log::Warning("Can not identify if the material has color name : " + text +
                             " because there is no material provided!");
        return;
    }
    (void)normalMaterial->GetColor(text);
    materialId = text;
}

// The animators start in the same call without waiting for one another, each with its own start
// delay; destroyed ones are skipped.
void ZentrovaAnimationWrapper::PlayAnimationSequence(const std::vector<Engine::Weak<ZentrovaAnimator>>& animators) {
    // A copy: a play may change the list it came from.
    const auto list = animators;
    for (const auto& animator : list)
        if (ZentrovaAnimator* a = animator.Get()) a->DoAnimate();
}

}  // namespace Zentrova::Framework
