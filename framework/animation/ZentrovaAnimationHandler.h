#pragma once
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Curve.h"
#include "engine/core/Routine.h"
#include "framework/animation/ZentrovaAnimationWrapper.h"
#include "framework/utility/Singleton.h"

namespace Engine {
class GameObject;
class Image;
class Material;
class RawImage;
class Text;
}  // namespace Engine

namespace Zentrova::Framework {

class ZentrovaAnimator;

// The scene-wide maker of animation routines. Each routine interpolates one entry
// between the ends its animator's set-up worked out; the animator starts it on itself
// (so it ends with the animator) and is called back through FinishAnimation at its end.
//
// Every routine steps the same way: timer += scaled frame time, t = timer / duration,
// u = t (1 - t backwards), c = curve(u); apply; wait the 0.01 s step. It ends on the
// first step whose timer, before adding, is past the duration. An entry whose duration
// is 0 or less shows its end value at once and ends on its next step (no division by
// zero, and an endless loop of such plays still yields between plays).
class ZentrovaAnimationHandler : public Utility::Singleton<ZentrovaAnimationHandler> {
public:
    // The one wait every routine makes between steps, in scaled seconds.
    float stepWait = 0.01f;

    // Puts the entry's object into the state of time 0 of a play in this direction.
    void SetupLerp(ZentrovaAnimationWrapper& wrapper, bool isBackwards);
    void SetupLerpStartPosition(ZentrovaAnimationWrapper& wrapper, bool isBackwards);
    void SetupLerpStartRotation(ZentrovaAnimationWrapper& wrapper, float x, float y, float z, float curveValue);
    void SetupLerpStartfade(ZentrovaAnimationWrapper& wrapper, float x, float y, float z, float curveValue);

    Engine::Routine LerpPositionToTargetWithOffset(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards);
    Engine::Routine LerpPositionFromObjectTo(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards);
    Engine::Routine LerpPositionPointToPoint(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards);
    Engine::Routine LerpPositionWithForce(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards);
    Engine::Routine LerpPositionWithForceCurve(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards);
    Engine::Routine LerpUIPositionPointToPoint(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards);
    Engine::Routine LerpRotationVectorTo(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards);
    Engine::Routine Scale(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards);

    // Fades of one target each; a main routine calls the finish step at its end.
    Engine::Routine FadeImage(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards, bool isMainLerp,
                              Engine::Image* image);
    Engine::Routine FadeImage(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards, bool isMainLerp,
                              Engine::RawImage* image);
    Engine::Routine FadeText(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards, bool isMainLerp,
                             Engine::Text* text);
    Engine::Routine FadeMeshMaterial(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards, bool isMainLerp,
                                     std::shared_ptr<Engine::Material> material, Engine::GameObject* object);
    Engine::Routine FadeOtherMaterial(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards, bool isMainLerp,
                                      std::shared_ptr<Engine::Material> material, Engine::GameObject* object);

    Engine::Routine HueShift(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards);
    Engine::Routine HueShiftText(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards);
    Engine::Routine HueShiftImage(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards);
    Engine::Routine ColorShift(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards);
    Engine::Routine ColorShiftText(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards);
    Engine::Routine ColorShiftImage(ZentrovaAnimator& lerper, WrapperPtr wrapper, bool isBackwards);

    // A radial fill of `image` up to targetFillAmount, with the percentage in `text`.
    // Started by its caller on any component; never reversed and calls no finish step.
    Engine::Routine FillCircle(Engine::Component& owner, float targetFillAmount, Engine::Curve curve, float duration,
                               Engine::Image* image, Engine::Text* text);
};

}  // namespace Zentrova::Framework
