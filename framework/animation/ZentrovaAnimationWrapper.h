#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiEvent.h"
#include "framework/animation/AnimationTypes.h"

namespace Engine {
class GameObject;
class Image;
class Material;
class MeshRenderer;
class ParticleSystem;
class RawImage;
class RectTransform;
class RigidBody;
class Text;
}  // namespace Engine

namespace Zentrova::Framework {

class ZentrovaAnimator;

// An event without arguments that content or code wires handlers onto.
using AnimationEvent = Engine::UiEvent<>;

// One animation: what is animated, how, for how long, along which curve and between
// which ends. Entries are shared (std::shared_ptr): the animator holding one, the
// routines running it and a multi-animator's copies all keep it alive, so a routine
// never reads an entry that is gone. References to scene things are weak and read as
// empty once their object is destroyed.
class ZentrovaAnimationWrapper {
public:
    ZentrovaAnimationWrapper() = default;
    // A copy of `templateEntry` for another object (a multi-animator's copies): the
    // three numbers given, the template's modes, values and colours, the template's kind
    // of text, layout, renderer and particle renderer looked up on `objectToLerp`, and
    // empty target lists, sequences, chains and events; then Init().
    ZentrovaAnimationWrapper(float duration, float curveOffset, float startDelay, Engine::GameObject* objectToLerp,
                             const ZentrovaAnimationWrapper& templateEntry);
    ZentrovaAnimationWrapper(const ZentrovaAnimationWrapper&) = delete;
    ZentrovaAnimationWrapper& operator=(const ZentrovaAnimationWrapper&) = delete;

    // Collects the targets of the entry from its object.
    void Init();
    void CheckImageChilds();
    // With applyToChildren: rebuilds every target list from the object and all its
    // descendants (depth first).
    void InitApplyToChildren();
    // Makes `materialId` the property `name` after checking it on `normalMaterial`.
    void CheckMaterialColorName(MaterialColorName name);
    // Plays each animator forwards with its delay, in order.
    static void PlayAnimationSequence(const std::vector<Engine::Weak<ZentrovaAnimator>>& animators);

    std::vector<std::shared_ptr<Engine::Material>> lerpChildMaterials;
    std::vector<Engine::Weak<Engine::Image>> lerpChildImages;
    std::vector<Engine::Weak<Engine::RawImage>> lerpChildRawImages;
    std::vector<Engine::Weak<Engine::Text>> lerpChildTexts;
    std::vector<Engine::Weak<Engine::GameObject>> lerpChilds;
    float duration = 1.0f;
    Engine::Curve curve = Engine::Curve::Linear(0, 0, 1, 1);
    float curveOffset = 0;
    bool startOnAwake = false;
    bool startOnEnable = false;
    bool isRelative = false;
    float startDelay = 0;
    AnimationType animationType = AnimationType::Rotation;
    AnimationPositionType animationPositionType = AnimationPositionType::None;
    AnimationColorType animationColorType = AnimationColorType::None;
    AnimationColorShiftType animationColorShiftType = AnimationColorShiftType::None;
    AnimationMaterialType animationMaterialType = AnimationMaterialType::None;
    ToOrFrom animationToOrFrom = ToOrFrom::TO;
    LoopType loopType = LoopType::Restart;
    Engine::Weak<Engine::GameObject> objectToLerp;
    Engine::Weak<Engine::GameObject> target;
    glm::vec3 targetOffset{0.0f};
    glm::vec3 position{0.0f};
    glm::vec3 startPos{0.0f};
    glm::vec3 endPos{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 startRotation{0.0f};
    glm::vec3 endRotation{0.0f};
    glm::vec3 scale{1.0f};
    glm::vec3 startScale{1.0f};
    glm::vec3 endScale{1.0f};
    Engine::Weak<Engine::RectTransform> layoutRect;
    glm::vec2 UI_Position{0.0f};
    glm::vec2 UI_StartPosition{0.0f};
    glm::vec2 UI_EndPosition{0.0f};
    std::shared_ptr<Engine::Material> tempMaterial;
    std::shared_ptr<Engine::Material> normalMaterial;
    std::string materialId = "_Color";
    MaterialColorName materialPropertyName = MaterialColorName::_Color;
    bool resetOnFinish = false;
    glm::vec4 color{1.0f};
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};
    glm::vec4 startHueColor{1.0f};
    Engine::Weak<Engine::Text> text;
    float alpha = 1.0f;
    float startAlpha = 0;
    float endAlpha = 1.0f;
    bool applyToChildren = false;
    AnimationEvent OnFinished;
    AnimationEvent OnStarted;
    std::vector<Engine::Weak<ZentrovaAnimator>> StartAnimations;
    std::vector<Engine::Weak<ZentrovaAnimator>> FinishAnimations;
    int amountOfLoops = 0;
    int currentLoops = 0;
    bool loopWithDelay = false;
    std::vector<Engine::RoutineHandle> currentLerps;
    Engine::RoutineHandle nextLerp;
    bool isDone = false;
    bool didSetUp = false;
    Engine::Weak<Engine::RigidBody> rigid;
    Engine::Weak<Engine::MeshRenderer> renderer;
    Engine::Weak<Engine::ParticleSystem> particleRenderer;
    MaterialColorName lastChosenName = MaterialColorName::_Color;
};

using WrapperPtr = std::shared_ptr<ZentrovaAnimationWrapper>;

}  // namespace Zentrova::Framework
