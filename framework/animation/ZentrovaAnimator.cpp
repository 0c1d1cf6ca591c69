/*
 * Plays an animation entry on an object: works out its two ends, poses the object at time 0, runs
 * the handler's routines and deals with loops, chains and resets. A play goes through DOAnimate,
 * which calls SetAnimationData for TO entries and then SetupLerp, and on to StartAnimating, at
 * once or after LerpWithDelay; that picks a handler routine by type and records its handle. The
 * routine comes back through FinishAnimation, which may start the next loop. The entry carries the
 * shared state: the ends, the running handles, the loop count and isDone.
 */
#include "framework/animation/ZentrovaAnimator.h"

#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/animation/MaterialColorHelper.h"
#include "framework/animation/ZentrovaAnimationHandler.h"
#include "framework/utility/ExtensionMethods.h"

namespace Zentrova::Framework {

namespace {

ZentrovaAnimationHandler* Handler() {
    return ZentrovaAnimationHandler::InstanceExists() ? ZentrovaAnimationHandler::Instance() : nullptr;
}

// Step 3b of the set-up for one kind of value (world position, local scale, local
// Euler angles, anchored position): a TO entry sitting at its last end goes back to
// that play's start, so it can be replayed.
template <class V, class Get, class Set>
void SetupEnds(ZentrovaAnimationWrapper& w, Get get, Set set, const V& authored, V& start, V& end) {
    // didSetUp keeps the first set-up from comparing against an end not worked out yet. Example: a
    // relative TO entry of 2 on a value of 5 gets the ends 5 and 7; replayed at 7, it is first put
    // back to 5 and gets 5 and 7 again instead of drifting on to 9.
    const bool to = w.animationToOrFrom == ToOrFrom::TO;
    if (to && w.didSetUp && ExtensionMethods::EqualPosition(get(), end)) set(start);
    const V current = get();
    const V v = w.isRelative ? current + authored : authored;
    if (to) {
        start = current;
        end = v;
    } else {
        start = v;
        end = current;
    }
}

// The colour of the entry's first target, as the set-up and the reset read it.
glm::vec4 CurrentColor(const ZentrovaAnimationWrapper& w) {
    // The first non-empty list decides, in the order materials, images, raw images, texts. If its
    // first image, raw image or text is gone, the search does not move on and the result is
    // transparent black.
    if (!w.lerpChildMaterials.empty())
        return MaterialColorHelper::GetColor(w.lerpChildMaterials.front().get(), w.materialId);
    if (!w.lerpChildImages.empty()) {
        if (auto* image = w.lerpChildImages.front().Get()) return image->color();
    } else if (!w.lerpChildRawImages.empty()) {
        if (auto* raw = w.lerpChildRawImages.front().Get()) return raw->color();
    } else if (!w.lerpChildTexts.empty()) {
        if (auto* label = w.lerpChildTexts.front().Get()) return label->color();
    }
    return glm::vec4(0.0f);
}

// Takes the lists in the same order as CurrentColor, so a reset writes to the target whose colour
// the set-up read.
void WriteFirstTarget(ZentrovaAnimationWrapper& w, const glm::vec4& c) {
    if (!w.lerpChildMaterials.empty()) {
        MaterialColorHelper::SetColor(w.lerpChildMaterials.front().get(), c, w.materialId);
    } else if (!w.lerpChildImages.empty()) {
        if (auto* image = w.lerpChildImages.front().Get()) image->SetColor(c);
    } else if (!w.lerpChildRawImages.empty()) {
        if (auto* raw = w.lerpChildRawImages.front().Get()) raw->SetColor(c);
    } else if (!w.lerpChildTexts.empty()) {
        if (auto* label = w.lerpChildTexts.front().Get()) label->SetColor(c);
    }
}

}  // namespace

ZentrovaAnimator::ZentrovaAnimator() : animationWrapper(std::make_shared<ZentrovaAnimationWrapper>()) {}

ZentrovaAnimator::ZentrovaAnimator(WrapperPtr wrapper, std::string id)
    : animationWrapper(wrapper ? std::move(wrapper) : std::make_shared<ZentrovaAnimationWrapper>()),
      animationId(std::move(id)) {}

void ZentrovaAnimator::Awake() {
    // An entry without an object animates the animator's own. This has to come before the set-up,
    // which reads the object.
    if (!animationWrapper->objectToLerp) animationWrapper->objectToLerp = &gameObject();
    if (!animationWrapper->startOnEnable) {
        SetAnimationData(*animationWrapper);
        isLoaded = true;
    }
}

void ZentrovaAnimator::OnEnable() {
    ZentrovaAnimationWrapper& w = *animationWrapper;
    // A FROM entry waiting for a later call is posed at the start of a forward play at once, so it
    // does not show its end pose until then.
    if (w.animationToOrFrom == ToOrFrom::FROM && !w.startOnEnable) {
        SetAnimationData(w);
        if (ZentrovaAnimationHandler* handler = Handler()) handler->SetupLerp(w, false);
    }
    if (w.startOnEnable) {
        // DOAnimate works out ends for TO entries only, so a FROM entry depends on this call.
        SetAnimationData(w);
        DOAnimate(true, false);
    }
}

void ZentrovaAnimator::OnDisable() {
    // hasBeenCalled stays true after a play has finished, so a finished object is put back too.
    // Stopping comes first, so no routine writes over the reset pose.
    if (!hasBeenCalled) return;
    StopAnimation();
    ResetAnimation();
}

void ZentrovaAnimator::DoAnimate() {
    DOAnimate(true, false);
}
void ZentrovaAnimator::DoAnimateBackwards() {
    DOAnimate(true, true);
}
void ZentrovaAnimator::DoAnimateWithoutDelay() {
    DOAnimate(false, false);
}
void ZentrovaAnimator::DoAnimateBackwardsWithoutDelay() {
    DOAnimate(false, true);
}
// The new delay replaces startDelay for this first play; loops with a delay go back to startDelay.
void ZentrovaAnimator::DoAnimateBackwardsWithNewDelay(float delay) {
    DOAnimate(true, true, delay, true);
}

void ZentrovaAnimator::SetAnimationData(ZentrovaAnimationWrapper& w) {
    w.Init();
    // Other keeps the authored materialId; a different choice overwrites it here, before
    // CurrentColor reads the material by that name.
    if (w.materialPropertyName != MaterialColorName::Other)
        w.materialId = std::string(MaterialColorNameText(w.materialPropertyName));
    Engine::GameObject* object = w.objectToLerp.Get();
    if (!object) {
        w.didSetUp = true;
        return;
    }
    Engine::Transform& t = object->transform();
    const bool to = w.animationToOrFrom == ToOrFrom::TO;

    switch (w.animationType) {
        case AnimationType::Position: {
            if (w.animationPositionType == AnimationPositionType::Force)
                w.rigid = object->GetComponent<Engine::RigidBody>();
            if (w.animationPositionType != AnimationPositionType::PointToPoint)
                SetupEnds(
                    w, [&] { return t.position(); }, [&](const glm::vec3& p) { t.SetPosition(p); }, w.position,
                    w.startPos, w.endPos);
            // The target's position plus offset replaces the authored end: the finish for TO, the
            // start for FROM. It comes after SetupEnds, whose replay test still needs the endPos
            // of the last play.
            if (w.animationPositionType == AnimationPositionType::ObjectWithOffset) {
                if (Engine::GameObject* target = w.target.Get()) {
                    const glm::vec3 p = target->transform().position() + w.targetOffset;
                    (to ? w.endPos : w.startPos) = p;
                }
            }
            if (auto* rect = object->GetComponent<Engine::RectTransform>()) {
                w.layoutRect = rect;
                // UI_Point gets its anchored ends from the present position here; UI_PointToPoint
                // keeps the authored ones.
                if (w.animationPositionType == AnimationPositionType::UI_Point)
                    SetupEnds(
                        w, [&] { return rect->anchoredPosition(); },
                        [&](const glm::vec2& p) { rect->SetAnchoredPosition(p); }, w.UI_Position, w.UI_StartPosition,
                        w.UI_EndPosition);
            }
            break;
        }
        case AnimationType::Scale:
            SetupEnds(
                w, [&] { return t.localScale(); }, [&](const glm::vec3& s) { t.SetLocalScale(s); }, w.scale,
                w.startScale, w.endScale);
            break;
        case AnimationType::Rotation:
            SetupEnds(
                w, [&] { return t.localEulerAngles(); }, [&](const glm::vec3& e) { t.SetLocalEulerAngles(e); },
                w.rotation, w.startRotation, w.endRotation);
            break;
        case AnimationType::Color: {
            glm::vec4 current = CurrentColor(w);
            if (w.animationColorType == AnimationColorType::Fade) {
                float a = current.a;
                // On a replay from the end, the last start stands in for the alpha read. Example:
                // a fade from 1 to 0 reads 0 the second time and takes 1 again; otherwise both
                // ends would be 0. The target itself is not written, as SetupLerp poses it
                // afterwards.
                if (to && w.didSetUp && std::fabs(a - w.endAlpha) <= 0.0001f) a = w.startAlpha;
                if (to) {
                    w.startAlpha = a;
                    w.endAlpha = w.alpha;
                } else {
                    w.startAlpha = w.alpha;
                    w.endAlpha = a;
                }
            } else {
                if (to && w.didSetUp && current == w.endColor) current = w.startColor;
                if (to) {
                    w.startColor = current;
                    w.endColor = w.color;
                } else {
                    w.startColor = w.color;
                    w.endColor = current;
                }
                if (w.animationColorType == AnimationColorType::HueShift) w.startHueColor = current;
            }
            break;
        }
    }
    w.didSetUp = true;
}

// DOAnimate and DoLoop both ask this, as the object or the handler may be gone, or the object
// inactive, by the next loop.
bool ZentrovaAnimator::CanPlay(const ZentrovaAnimationWrapper& w) {
    const Engine::GameObject* object = w.objectToLerp.Get();
    return object && object->activeInHierarchy() && ZentrovaAnimationHandler::InstanceExists();
}

void ZentrovaAnimator::DOAnimate(bool animateWithDelay, bool isBackwards, float overrideDelay, bool isOverrideDelay,
                                 WrapperPtr wrapper) {
    WrapperPtr w = wrapper ? std::move(wrapper) : animationWrapper;
    hasBeenCalled = true;
    if (!CanPlay(*w)) return;
    ZentrovaAnimationHandler* handler = ZentrovaAnimationHandler::Instance();
    if (w->applyToChildren) w->InitApplyToChildren();
    // A TO entry starts from wherever the object is now. A FROM entry keeps its earlier ends,
    // because after a pose at its start a new set-up would take that start for the end.
    if (w->animationToOrFrom == ToOrFrom::TO) SetAnimationData(*w);
    // Chained animators are posed now although they play after any delay, so they wait in their
    // time 0 pose instead of jumping into it.
    const auto starts = w->StartAnimations;
    for (const auto& ref : starts) {
        ZentrovaAnimator* other = ref.Get();
        if (!other) continue;
        ZentrovaAnimationWrapper& ow = *other->animationWrapper;
        if (ow.animationToOrFrom == ToOrFrom::TO) other->SetAnimationData(ow);
        handler->SetupLerp(ow, isBackwards);
    }
    handler->SetupLerp(*w, isBackwards);
    w->isDone = false;
    w->currentLoops = 0;
    // Stops routines of an earlier call, a pending delay included, so that they do not run beside
    // the new play.
    StopSequences(w->currentLerps);
    if (animateWithDelay && (w->startDelay > 0.0f || (isOverrideDelay && overrideDelay > 0.0f))) {
        const float delay = isOverrideDelay ? overrideDelay : w->startDelay;
        Record(w, LerpWithDelay(isBackwards, w, delay));
    } else {
        StartAnimating(isBackwards, w);
    }
}

Engine::Routine ZentrovaAnimator::LerpWithDelay(bool isBackwards, WrapperPtr w, float delay) {
    // Counted in physics steps, one per resumption, as the studio's delays always were:
    // the wall-clock length of a delay follows the frame rate.
    // Float sums of the step drift low (fifty steps of 0.02 make 0.99999964): a counter
    // within a hundredth of a step of the delay has reached it.
    float counter = 0.0f;
    // A delay between steps rounds up: with a step of 0.02, a delay of 0.05 takes three waits, as
    // 0.04 is still below the limit of 0.0498.
    while (counter < delay - 0.01f * time().fixedDeltaTime()) {
        counter += time().fixedDeltaTime();
        co_await Engine::WaitSeconds{stepWait};
    }
    // StartAnimating stops the handles in the list that holds this routine too, so nothing may
    // follow this call.
    StartAnimating(isBackwards, w);
}

// The handle is kept on the entry because that list is what StopSequences works from; an invalid
// one is dropped.
void ZentrovaAnimator::Record(const WrapperPtr& w, Engine::Routine routine) {
    Engine::RoutineHandle handle = StartRoutine(std::move(routine));
    if (handle.Valid()) w->currentLerps.push_back(handle);
}

// Begins one pass of the entry, for the first play and for loops alike, so OnStarted and the
// chained start animations fire on each pass. currentLoops counts passes, the first included.
void ZentrovaAnimator::StartAnimating(bool isBackwards, WrapperPtr w) {
    if (!w) w = animationWrapper;
    w->currentLoops += 1;
    StopSequences(w->currentLerps);
    w->OnStarted.Invoke();
    switch (w->animationType) {
        case AnimationType::Rotation:
            DoRotationAnimation(isBackwards, w);
            break;
        case AnimationType::Position:
            DoPositionAnimation(isBackwards, w);
            break;
        case AnimationType::Color:
            DoColorAnimation(isBackwards, w);
            break;
        case AnimationType::Scale:
            if (ZentrovaAnimationHandler* handler = Handler()) Record(w, handler->Scale(*this, w, isBackwards));
            break;
    }
    if (!w->StartAnimations.empty()) ZentrovaAnimationWrapper::PlayAnimationSequence(w->StartAnimations);
}

void ZentrovaAnimator::DoPositionAnimation(bool isBackwards, const WrapperPtr& w) {
    ZentrovaAnimationHandler* handler = Handler();
    if (!handler) return;
    using P = AnimationPositionType;
    switch (w->animationPositionType) {
        case P::ObjectWithOffset:
            Record(w, handler->LerpPositionToTargetWithOffset(*this, w, isBackwards));
            break;
        case P::Point:
            Record(w, handler->LerpPositionFromObjectTo(*this, w, isBackwards));
            break;
        case P::PointToPoint:
            Record(w, handler->LerpPositionPointToPoint(*this, w, isBackwards));
            break;
        case P::Force:
            Record(w, handler->LerpPositionWithForce(*this, w, isBackwards));
            break;
        case P::ForceWithCurve:
            Record(w, handler->LerpPositionWithForceCurve(*this, w, isBackwards));
            break;
        // Both kinds share a routine; they differ just in whether the set-up or the author
        // supplied the ends.
        case P::UI_PointToPoint:
        case P::UI_Point:
            Record(w, handler->LerpUIPositionPointToPoint(*this, w, isBackwards));
            break;
        case P::None:
            break;
    }
}

void ZentrovaAnimator::DoRotationAnimation(bool isBackwards, const WrapperPtr& w) {
    if (ZentrovaAnimationHandler* handler = Handler()) Record(w, handler->LerpRotationVectorTo(*this, w, isBackwards));
}

void ZentrovaAnimator::DoColorAnimation(bool isBackwards, const WrapperPtr& w) {
    switch (w->animationColorType) {
        case AnimationColorType::Fade:
            DoFadeAnimation(isBackwards, w);
            break;
        case AnimationColorType::HueShift:
            DoHueShiftAnimation(isBackwards, w);
            break;
        case AnimationColorType::ColorShift:
            DoColorShiftAnimation(isBackwards, w);
            break;
        case AnimationColorType::None:
            break;
    }
}

// Starts one routine per target so they fade side by side. Within a list index 0 is the main
// routine, so three images bring one finish call, not three.
void ZentrovaAnimator::DoFadeAnimation(bool isBackwards, const WrapperPtr& w) {
    ZentrovaAnimationHandler* handler = Handler();
    if (!handler) return;
    // Copies: a routine that ends at once must not change the lists under this loop.
    const auto images = w->lerpChildImages;
    const auto raws = w->lerpChildRawImages;
    const auto materials = w->lerpChildMaterials;
    const auto objects = w->lerpChilds;
    const auto texts = w->lerpChildTexts;
    for (size_t i = 0; i < images.size(); ++i)
        Record(w, handler->FadeImage(*this, w, isBackwards, i == 0, images[i].Get()));
    for (size_t i = 0; i < raws.size(); ++i)
        Record(w, handler->FadeImage(*this, w, isBackwards, i == 0, raws[i].Get()));
    for (size_t i = 0; i < materials.size(); ++i) {
        Engine::GameObject* paired = i < objects.size() ? objects[i].Get() : nullptr;
        Record(w, handler->FadeOtherMaterial(*this, w, isBackwards, i == 0, materials[i], paired));
    }
    for (size_t i = 0; i < texts.size(); ++i)
        Record(w, handler->FadeText(*this, w, isBackwards, i == 0, texts[i].Get()));
}

void ZentrovaAnimator::DoHueShiftAnimation(bool isBackwards, const WrapperPtr& w) {
    ZentrovaAnimationHandler* handler = Handler();
    if (!handler) return;
    switch (w->animationColorShiftType) {
        case AnimationColorShiftType::Text:
            Record(w, handler->HueShiftText(*this, w, isBackwards));
            break;
        case AnimationColorShiftType::Image:
            Record(w, handler->HueShiftImage(*this, w, isBackwards));
            break;
        case AnimationColorShiftType::Material:
            Record(w, handler->HueShift(*this, w, isBackwards));
            break;
        case AnimationColorShiftType::None:
            break;
    }
}

void ZentrovaAnimator::DoColorShiftAnimation(bool isBackwards, const WrapperPtr& w) {
    ZentrovaAnimationHandler* handler = Handler();
    if (!handler) return;
    switch (w->animationColorShiftType) {
        case AnimationColorShiftType::Text:
            Record(w, handler->ColorShiftText(*this, w, isBackwards));
            break;
        case AnimationColorShiftType::Image:
            Record(w, handler->ColorShiftImage(*this, w, isBackwards));
            break;
        case AnimationColorShiftType::Material:
            Record(w, handler->ColorShift(*this, w, isBackwards));
            break;
        case AnimationColorShiftType::None:
            break;
    }
}

// Reached from a routine's end, from Reset and from MultiLerpDisable. The finish chain and
// OnFinished run after each finished pass, not just the last.
void ZentrovaAnimator::FinishAnimation(WrapperPtr w, bool isBackwards) {
    if (!w) w = animationWrapper;
    w->isDone = true;
    // currentLoops already counts the pass that ended, so amountOfLoops is the total of plays:
    // with 3 the test passes at 1 and 2 and fails at 3. 0 and 1 both give a single play, and -1
    // repeats without end.
    if (w->currentLoops < w->amountOfLoops || w->amountOfLoops == -1) {
        // Restart repeats the direction; other loop types flip the one just played, so passes
        // alternate.
        const bool nextBackwards = w->loopType == LoopType::Restart ? isBackwards : !isBackwards;
        DoLoop(w->loopWithDelay, nextBackwards, w);
    }
    // The next pass may already be under way here, in which case isDone is false again when the
    // handlers run.
    if (!w->FinishAnimations.empty()) ZentrovaAnimationWrapper::PlayAnimationSequence(w->FinishAnimations);
    w->OnFinished.Invoke();
}

// Goes on with the ends and the loop count of the current play; going through DOAnimate would zero
// the count, and a limited loop would not end.
void ZentrovaAnimator::DoLoop(bool withDelay, bool isBackwards, WrapperPtr w) {
    if (!w) w = animationWrapper;
    if (!CanPlay(*w)) return;
    w->isDone = false;
    if (withDelay && w->startDelay > 0.0f)
        Record(w, LerpWithDelay(isBackwards, w, w->startDelay));
    else
        StartAnimating(isBackwards, w);
}

void ZentrovaAnimator::StopSequences(std::vector<Engine::RoutineHandle>& list) {
    // Swap first: stopping may run nothing now, but the list is ours to clear.
    std::vector<Engine::RoutineHandle> running;
    running.swap(list);
    for (const Engine::RoutineHandle& h : running) scene().scheduler().Stop(h);
}

bool ZentrovaAnimator::StopAnimation(WrapperPtr w) {
    if (!w) w = animationWrapper;
    w->isDone = true;
    StopSequences(w->currentLerps);
    // The body would keep the speed it was given after its routine is gone.
    if (w->animationType == AnimationType::Position && w->animationPositionType == AnimationPositionType::Force)
        if (Engine::RigidBody* body = w->rigid.Get()) body->SetVelocity(glm::vec3(0.0f));
    return true;
}

// Puts the object back to its state before the animation: the start for TO, the end for FROM. It
// stops nothing, so callers stop the routines first.
void ZentrovaAnimator::ResetAnimation(WrapperPtr wrapper) {
    hasBeenCalled = false;
    WrapperPtr w = wrapper ? std::move(wrapper) : animationWrapper;
    if (!w) return;
    Engine::GameObject* object = w->objectToLerp.Get();
    if (!object) return;
    Engine::Transform& t = object->transform();
    const bool to = w->animationToOrFrom == ToOrFrom::TO;
    switch (w->animationType) {
        case AnimationType::Position:
            if (w->animationPositionType != AnimationPositionType::PointToPoint)
                t.SetPosition(to ? w->startPos : w->endPos);
            if (w->animationPositionType == AnimationPositionType::UI_Point)
                if (auto* rect = w->layoutRect.Get())
                    rect->SetAnchoredPosition(to ? w->UI_StartPosition : w->UI_EndPosition);
            break;
        case AnimationType::Rotation:
            t.SetLocalEulerAngles(to ? w->startRotation : w->endRotation);
            break;
        case AnimationType::Scale:
            t.SetLocalScale(to ? w->startScale : w->endScale);
            break;
        case AnimationType::Color: {
            glm::vec4 c = to ? w->startColor : w->endColor;
            // The fade set-up fills no startColor or endColor, so the present colour is read and
            // just its alpha put back.
            if (w->animationColorType == AnimationColorType::Fade) {
                c = CurrentColor(*w);
                c.a = to ? w->startAlpha : w->endAlpha;
            }
            WriteFirstTarget(*w, c);
            break;
        }
    }
}

// FinishAnimation comes last, so the finish events follow the reset pose and, with loops left, the
// next pass starts from there.
void ZentrovaAnimator::Reset(bool backwards) {
    StopAnimation();
    ResetAnimation();
    FinishAnimation(animationWrapper, backwards);
}

// Reverse order to Reset: the finish step runs first so its events fire, then any pass it started
// is stopped and the pose put back.
void ZentrovaAnimator::MultiLerpDisable(WrapperPtr w) {
    if (!w) w = animationWrapper;
    FinishAnimation(w, false);
    StopAnimation(w);
    ResetAnimation(w);
}

}  // namespace Zentrova::Framework
