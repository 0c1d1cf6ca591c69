/*
 * Runs the animations that an entry describes. The set-up functions put the target into its
 * starting state; the routine functions build an apply step and an end step and hand them to
 * Steps, the coroutine that owns the timing. The entry is shared while it plays: its duration,
 * curve and transform ends are read afresh at each step, whereas the ends of a colour shift are
 * captured at the start. End steps report back through FinishAnimation on the animator, apart from
 * FillCircle and fades not marked as main. The animator is held by reference, so it must outlive
 * its routines.
 */
#include "framework/animation/ZentrovaAnimationHandler.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/animation/HSBColor.h"
#include "framework/animation/MaterialColorHelper.h"
#include "framework/animation/ZentrovaAnimator.h"

namespace Zentrova::Framework {

namespace {

using Utility::HSBColor;

// The curve's value at normalised time u (plus the entry's offset where it applies).
float Factor(const ZentrovaAnimationWrapper& w, float u, bool withOffset) {
    // The offset moves the point at which the curve is read, not its result: with offset 0.2, u =
    // 0.5 reads the curve at 0.7.
    return w.curve.Evaluate(withOffset ? u + w.curveOffset : u);
}

// The loop every routine shares (see the class comment). `apply` gets the curve factor
// c and the normalised time t; `end` is the routine's end step.
Engine::Routine Steps(const Engine::Time& time, float stepWait, WrapperPtr w, bool backwards, bool withOffset,
                      std::function<void(float c, float t)> apply, std::function<void()> end) {
    // Time is added before apply, so the first value shown is already one step in. With duration
    // 0.25 and steps of 0.1, t runs 0.4, 0.8, 1.2 and then end() is called; backwards, u runs 0.6,
    // 0.2, -0.2. Curves can therefore be read a little outside 0..1, and an end step that needs an
    // exact final value has to set it itself.
    float timer = 0.0f;
    for (;;) {
        // Read again at each step, so a new duration set on the entry takes effect during the
        // play.
        const float duration = w->duration;
        // Written as a negation so that NaN lands here too; the division further down then has a
        // positive divisor.
        if (!(duration > 0.0f)) {
            // Nothing to interpolate over: show the end of this direction, end next step.
            const float t = 1.0f;
            apply(Factor(*w, backwards ? 0.0f : 1.0f, withOffset), t);
            co_await Engine::WaitSeconds{stepWait};
            end();
            co_return;
        }
        if (timer > duration) {
            end();
            co_return;
        }
        timer += time.deltaTime();
        const float t = timer / duration;
        const float u = backwards ? 1.0f - t : t;
        apply(Factor(*w, u, withOffset), t);
        co_await Engine::WaitSeconds{stepWait};
    }
}

glm::vec4 WithAlpha(glm::vec4 c, float a) {
    c.a = a;
    return c;
}

// Interpolations written so that c = 0 and c = 1 give the ends exactly.
template <class V>
V Lerp(const V& a, const V& b, float c) {
    // c is not clamped, so a curve that overshoots carries the value past its end: from 0 to 10, c
    // = 1.2 gives 12.
    return a * (1.0f - c) + b * c;
}

// Colour interpolation clamps its factor, as colours do.
glm::vec4 LerpColor(const glm::vec4& a, const glm::vec4& b, float c) {
    // A curve value of 1.2 gives b, and -0.2 gives a. NaN and both infinities fall back to 0, so
    // they also give a.
    const float k = std::isfinite(c) ? std::fmin(std::fmax(c, 0.0f), 1.0f) : 0.0f;
    return Lerp(a, b, k);
}

std::shared_ptr<Engine::Material> FirstMeshMaterial(Engine::GameObject* object) {
    if (!object) return nullptr;
    auto* mesh = object->GetComponentInChildren<Engine::MeshRenderer>(true);
    // With no material in reach the result is null. GetTempMaterial then returns null and SetColor
    // ignores it, so a fade still runs its time and ends as usual without changing a colour.
    if (!mesh || !mesh->material()) return nullptr;
    return mesh->sharedMaterial();
}

// The graphic a fade works on: the one given, else the first of that kind on the
// entry's object or below.
template <class G>
Engine::Weak<G> FadeTarget(G* given, const ZentrovaAnimationWrapper& w) {
    if (given) return given;
    Engine::GameObject* object = w.objectToLerp.Get();
    return object ? object->GetComponentInChildren<G>(true) : nullptr;
}

template <class G>
Engine::Routine FadeGraphic(ZentrovaAnimator& lerper, float stepWait, WrapperPtr w, bool backwards, bool main,
                            G* given) {
    // This function is not itself a coroutine: the target is looked up when it is called. Because
    // it is held weakly, a graphic destroyed during the fade is skipped while the routine still
    // runs to its end.
    Engine::Weak<G> target = FadeTarget(given, *w);
    // The raw pointer in the callbacks stays valid because Steps holds w for as long as it can
    // call them.
    ZentrovaAnimationWrapper* entry = w.get();
    auto apply = [target, entry](float c, float) {
        // Red, green and blue are taken from the graphic at each step, so another routine may
        // change them during the fade.
        if (G* g = target.Get()) g->SetColor(WithAlpha(g->color(), Lerp(entry->startAlpha, entry->endAlpha, c)));
    };
    auto end = [target, entry, backwards, main, &lerper, w] {
        // Sets the exact alpha, since the last step may have read the curve past its end.
        if (G* g = target.Get()) g->SetColor(WithAlpha(g->color(), backwards ? entry->startAlpha : entry->endAlpha));
        // Several fades can run for one entry; only one marked as main reports the finish, so the
        // others do not report it again.
        if (main) lerper.FinishAnimation(w, backwards);
    };
    return Steps(lerper.time(), stepWait, w, backwards, false, std::move(apply), std::move(end));
}

Engine::Routine FadeMaterial(ZentrovaAnimator& lerper, float stepWait, WrapperPtr w, bool backwards, bool main,
                             std::shared_ptr<Engine::Material> source, Engine::GameObject* object) {
    // The clone is made at the call, before the first step. base is read once from the source, so
    // unlike in a graphic's fade the red, green and blue stay fixed throughout.
    std::shared_ptr<Engine::Material> copy = MaterialColorHelper::GetTempMaterial(*w, source, object);
    const glm::vec4 base = MaterialColorHelper::GetColor(source.get(), w->materialId);
    ZentrovaAnimationWrapper* entry = w.get();
    auto apply = [copy, base, entry](float c, float) {
        MaterialColorHelper::SetColor(copy.get(), WithAlpha(base, Lerp(entry->startAlpha, entry->endAlpha, c)),
                                      entry->materialId);
    };
    auto end = [copy, base, entry, backwards, main, &lerper, w] {
        MaterialColorHelper::SetColor(copy.get(), WithAlpha(base, backwards ? entry->startAlpha : entry->endAlpha),
                                      entry->materialId);
        if (main) lerper.FinishAnimation(w, backwards);
    };
    return Steps(lerper.time(), stepWait, w, backwards, false, std::move(apply), std::move(end));
}

// A hue shift of a graphic: round the circle at full saturation and brightness, back
// to the colour it had when the routine started.
template <class G>
Engine::Routine HueShiftGraphic(ZentrovaAnimator& lerper, float stepWait, WrapperPtr w, bool backwards,
                                Engine::Weak<G> target) {
    // White is used only when the target is already gone, and then nothing is coloured. The steps
    // keep the captured alpha, and the end step restores the whole colour in both directions.
    const glm::vec4 captured = target ? target->color() : glm::vec4(1.0f);
    auto apply = [target, captured](float c, float) {
        // The curve value is used as the hue itself: 0 to 1 goes once round the circle, and 1.2
        // wraps to 0.2.
        if (G* g = target.Get()) g->SetColor(HSBColor::ToColor(HSBColor(c, 1.0f, 1.0f, captured.a)));
    };
    auto end = [target, captured, backwards, &lerper, w] {
        if (G* g = target.Get()) g->SetColor(captured);
        lerper.FinishAnimation(w, backwards);
    };
    return Steps(lerper.time(), stepWait, w, backwards, false, std::move(apply), std::move(end));
}

template <class G>
Engine::Routine ColorShiftGraphic(ZentrovaAnimator& lerper, float stepWait, WrapperPtr w, bool backwards,
                                  Engine::Weak<G> target) {
    // Captured once, so changing the entry's colours during the play does not affect it. The end
    // step sets no colour: the last one applied stays, and the clamp in LerpColor keeps an
    // overshoot at the end colour.
    const glm::vec4 from = w->startColor, to = w->endColor;
    auto apply = [target, from, to](float c, float) {
        if (G* g = target.Get()) g->SetColor(LerpColor(from, to, c));
    };
    auto end = [&lerper, w, backwards] { lerper.FinishAnimation(w, backwards); };
    return Steps(lerper.time(), stepWait, w, backwards, false, std::move(apply), std::move(end));
}

template <class G>
Engine::Weak<G> OwnGraphic(const ZentrovaAnimationWrapper& w) {
    Engine::GameObject* object = w.objectToLerp.Get();
    return object ? object->GetComponent<G>() : nullptr;
}

// Transform routines: the value is recomputed from the entry's ends at every step,
// because a set-up between plays may rewrite them.
template <class Apply>
Engine::Routine TransformSteps(ZentrovaAnimator& lerper, float stepWait, WrapperPtr w, bool backwards, bool withOffset,
                               Apply applyValue) {
    ZentrovaAnimationWrapper* entry = w.get();
    auto apply = [entry, applyValue](float c, float) {
        if (Engine::GameObject* object = entry->objectToLerp.Get()) applyValue(*entry, *object, c);
    };
    // No final value is set here: the pose left behind is what the curve gave at the last step. A
    // curve that yields 0.95 there leaves the object 95 percent of the way along.
    auto end = [&lerper, w, backwards] { lerper.FinishAnimation(w, backwards); };
    return Steps(lerper.time(), stepWait, w, backwards, withOffset, std::move(apply), std::move(end));
}

// The three world position routines share these steps, so a difference between them has to be in
// startPos and endPos already.
Engine::Routine WorldPositionSteps(ZentrovaAnimator& lerper, float stepWait, WrapperPtr w, bool backwards) {
    return TransformSteps(lerper, stepWait, std::move(w), backwards, false,
                          [](ZentrovaAnimationWrapper& e, Engine::GameObject& o, float c) {
                              o.transform().SetPosition(Lerp(e.startPos, e.endPos, c));
                          });
}

}  // namespace

// ---- set-up ---------------------------------------------------------------------

void ZentrovaAnimationHandler::SetupLerp(ZentrovaAnimationWrapper& w, bool isBackwards) {
    // The curve's value where the play begins: at 0 forwards, at 1 backwards, shifted by
    // curveOffset. With offset 0.1 a backward set-up reads the curve at 1.1.
    const float c0 = w.curve.Evaluate((isBackwards ? 1.0f : 0.0f) + w.curveOffset);
    Engine::GameObject* object = w.objectToLerp.Get();
    switch (w.animationType) {
        case AnimationType::Rotation:
            SetupLerpStartRotation(w, 0, 0, 0, c0);
            break;
        case AnimationType::Position:
            SetupLerpStartPosition(w, isBackwards);
            break;
        case AnimationType::Scale:
            if (object) object->transform().SetLocalScale(Lerp(w.startScale, w.endScale, c0));
            break;
        case AnimationType::Color: {
            if (w.animationColorType == AnimationColorType::Fade) {
                SetupLerpStartfade(w, 0, 0, 0, c0);
                break;
            }
            if (w.animationColorType == AnimationColorType::None) break;
            glm::vec4 c;
            if (w.animationColorType == AnimationColorType::HueShift) {
                // Read without the offset, as the hue routines do, so the set-up matches them.
                const float hue = w.curve.Evaluate(isBackwards ? 1.0f : 0.0f);
                c = HSBColor::ToColor(HSBColor(hue, 1.0f, 1.0f, HSBColor::FromColor(w.startHueColor).a));
            } else {
                c = LerpColor(w.startColor, w.endColor, c0);
            }
            switch (w.animationColorShiftType) {
                case AnimationColorShiftType::Text:
                    if (auto* label = w.text.Get()) label->SetColor(c);
                    break;
                case AnimationColorShiftType::Image:
                    if (object)
                        if (auto* image = object->GetComponent<Engine::Image>()) image->SetColor(c);
                    break;
                case AnimationColorShiftType::Material:
                case AnimationColorShiftType::None: {
                    // Each set-up clones normalMaterial afresh, so colours put on an earlier copy
                    // do not carry over. A null normalMaterial gives a null copy, which SetColor
                    // ignores.
                    auto copy = MaterialColorHelper::GetTempMaterial(w, w.normalMaterial);
                    if (w.animationColorType == AnimationColorType::ColorShift)
                        MaterialColorHelper::SetColor(copy.get(), w.startColor, w.materialId);
                    MaterialColorHelper::SetColor(copy.get(), c, w.materialId);
                    break;
                }
            }
            break;
        }
    }
}

void ZentrovaAnimationHandler::SetupLerpStartPosition(ZentrovaAnimationWrapper& w, bool isBackwards) {
    using P = AnimationPositionType;
    // Places the object on the exact end the play starts from, without asking the curve. The force
    // kinds have no starting place here, because they set a velocity rather than a position.
    switch (w.animationPositionType) {
        case P::ObjectWithOffset:
        case P::Point:
        case P::PointToPoint:
            if (Engine::GameObject* object = w.objectToLerp.Get())
                object->transform().SetPosition(isBackwards ? w.endPos : w.startPos);
            break;
        case P::UI_Point:
        case P::UI_PointToPoint:
            if (auto* rect = w.layoutRect.Get())
                rect->SetAnchoredPosition(isBackwards ? w.UI_EndPosition : w.UI_StartPosition);
            break;
        case P::None:
        case P::Force:
        case P::ForceWithCurve:
            break;
    }
}

void ZentrovaAnimationHandler::SetupLerpStartRotation(ZentrovaAnimationWrapper& w, float, float, float, float c) {
    if (Engine::GameObject* object = w.objectToLerp.Get())
        object->transform().SetLocalEulerAngles(Lerp(w.startRotation, w.endRotation, c));
}

void ZentrovaAnimationHandler::SetupLerpStartfade(ZentrovaAnimationWrapper& w, float, float, float, float c) {
    const float a0 = Lerp(w.startAlpha, w.endAlpha, c);
    // applyToChildren widens the fade to both texts and images, whatever the entry's own material
    // type is.
    if (w.animationMaterialType == AnimationMaterialType::Text || w.applyToChildren)
        for (const auto& label : w.lerpChildTexts)
            if (Engine::Text* t = label.Get()) t->SetColor(WithAlpha(t->color(), a0));
    if (w.animationMaterialType == AnimationMaterialType::Image || w.applyToChildren) {
        for (const auto& image : w.lerpChildImages)
            if (Engine::Image* i = image.Get()) i->SetColor(WithAlpha(i->color(), a0));
        for (const auto& raw : w.lerpChildRawImages)
            if (Engine::RawImage* r = raw.Get()) r->SetColor(WithAlpha(r->color(), a0));
    }
    // A null slot asks for a default material, found in the same two places that FadeMeshMaterial
    // and FadeOtherMaterial use. With an empty list nothing is done here.
    const auto materials = w.lerpChildMaterials;
    for (size_t i = 0; i < materials.size(); ++i) {
        std::shared_ptr<Engine::Material> source = materials[i];
        if (!source) {
            if (w.animationMaterialType == AnimationMaterialType::Mesh || w.applyToChildren)
                source = FirstMeshMaterial(w.objectToLerp.Get());
            else
                source = w.normalMaterial;
        }
        // lerpChilds may be shorter than the material list. A slot without a partner passes null,
        // and the copy goes to the entry's own mesh renderer if it has one.
        Engine::GameObject* paired = i < w.lerpChilds.size() ? w.lerpChilds[i].Get() : nullptr;
        auto copy = MaterialColorHelper::GetTempMaterial(w, source, paired);
        MaterialColorHelper::SetColor(
            copy.get(), WithAlpha(MaterialColorHelper::GetColor(source.get(), w.materialId), a0), w.materialId);
    }
}

// ---- transform routines ------------------------------------------------------------

Engine::Routine ZentrovaAnimationHandler::LerpPositionToTargetWithOffset(ZentrovaAnimator& lerper, WrapperPtr w,
                                                                         bool isBackwards) {
    return WorldPositionSteps(lerper, stepWait, std::move(w), isBackwards);
}

Engine::Routine ZentrovaAnimationHandler::LerpPositionFromObjectTo(ZentrovaAnimator& lerper, WrapperPtr w,
                                                                   bool isBackwards) {
    return WorldPositionSteps(lerper, stepWait, std::move(w), isBackwards);
}

Engine::Routine ZentrovaAnimationHandler::LerpPositionPointToPoint(ZentrovaAnimator& lerper, WrapperPtr w,
                                                                   bool isBackwards) {
    return WorldPositionSteps(lerper, stepWait, std::move(w), isBackwards);
}

Engine::Routine ZentrovaAnimationHandler::LerpPositionWithForce(ZentrovaAnimator& lerper, WrapperPtr w,
                                                                bool isBackwards) {
    Engine::GameObject* object = w->objectToLerp.Get();
    Engine::Weak<Engine::RigidBody> body = object ? object->GetComponent<Engine::RigidBody>() : nullptr;
    ZentrovaAnimationWrapper* entry = w.get();
    // The curve is ignored: the speed is constant, endPos spread over the duration. endPos (6, 0,
    // 0) over 2 seconds gives (3, 0, 0), or (-3, 0, 0) backwards. It is set anew at each step,
    // replacing what the physics made of it in between.
    auto apply = [body, entry, isBackwards](float, float) {
        Engine::RigidBody* rb = body.Get();
        // A push of no length has no speed: leave the body as it is rather than hand
        // the physics an infinite velocity.
        if (!rb || !(entry->duration > 0.0f)) return;
        glm::vec3 v(0.0f);
        // An axis with no distance gets zero velocity; it is not left as it was.
        for (int axis = 0; axis < 3; ++axis)
            if (entry->endPos[axis] != 0.0f) v[axis] = entry->endPos[axis] / entry->duration;
        rb->SetVelocity(isBackwards ? -v : v);
    };
    auto end = [&lerper, w, isBackwards] { lerper.FinishAnimation(w, isBackwards); };
    return Steps(lerper.time(), stepWait, w, isBackwards, false, std::move(apply), std::move(end));
}

Engine::Routine ZentrovaAnimationHandler::LerpPositionWithForceCurve(ZentrovaAnimator& lerper, WrapperPtr w,
                                                                     bool isBackwards) {
    Engine::GameObject* object = w->objectToLerp.Get();
    Engine::Weak<Engine::RigidBody> body = object ? object->GetComponent<Engine::RigidBody>() : nullptr;
    ZentrovaAnimationWrapper* entry = w.get();
    // Here endPos is a velocity scaled by the curve, not a distance: endPos (0, 8, 0) with c = 0.5
    // gives (0, 4, 0). Backwards reads the curve from its far end and keeps the sign of the push.
    // A value that is not finite is skipped, so this step leaves the body's velocity alone.
    auto apply = [body, entry](float c, float) {
        if (Engine::RigidBody* rb = body.Get(); rb && std::isfinite(c)) rb->SetVelocity(c * entry->endPos);
    };
    auto end = [&lerper, w, isBackwards] { lerper.FinishAnimation(w, isBackwards); };
    return Steps(lerper.time(), stepWait, w, isBackwards, false, std::move(apply), std::move(end));
}

Engine::Routine ZentrovaAnimationHandler::LerpUIPositionPointToPoint(ZentrovaAnimator& lerper, WrapperPtr w,
                                                                     bool isBackwards) {
    ZentrovaAnimationWrapper* entry = w.get();
    // The rect and both ends are read at each step, so they may change during the play, and a rect
    // that is gone is skipped.
    auto apply = [entry](float c, float) {
        if (auto* rect = entry->layoutRect.Get())
            rect->SetAnchoredPosition(Lerp(entry->UI_StartPosition, entry->UI_EndPosition, c));
    };
    auto end = [&lerper, w, isBackwards] { lerper.FinishAnimation(w, isBackwards); };
    return Steps(lerper.time(), stepWait, w, isBackwards, false, std::move(apply), std::move(end));
}

Engine::Routine ZentrovaAnimationHandler::LerpRotationVectorTo(ZentrovaAnimator& lerper, WrapperPtr w,
                                                               bool isBackwards) {
    // The angles are interpolated as plain numbers, with no shortest way round: 0 to 350 passes
    // through 175 at c = 0.5, and 0 to 720 makes two full turns.
    return TransformSteps(lerper, stepWait, std::move(w), isBackwards, false,
                          [](ZentrovaAnimationWrapper& e, Engine::GameObject& o, float c) {
                              o.transform().SetLocalEulerAngles(Lerp(e.startRotation, e.endRotation, c));
                          });
}

Engine::Routine ZentrovaAnimationHandler::Scale(ZentrovaAnimator& lerper, WrapperPtr w, bool isBackwards) {
    // The one routine that passes true for the offset: with curveOffset 0.1, a forward play reads
    // the curve from about 0.1 to 1.1, in line with c0 in SetupLerp.
    return TransformSteps(lerper, stepWait, std::move(w), isBackwards, true,
                          [](ZentrovaAnimationWrapper& e, Engine::GameObject& o, float c) {
                              o.transform().SetLocalScale(Lerp(e.startScale, e.endScale, c));
                          });
}

// ---- fades ---------------------------------------------------------------------------

Engine::Routine ZentrovaAnimationHandler::FadeImage(ZentrovaAnimator& lerper, WrapperPtr w, bool isBackwards,
                                                    bool isMainLerp, Engine::Image* image) {
    return FadeGraphic<Engine::Image>(lerper, stepWait, std::move(w), isBackwards, isMainLerp, image);
}

// The two FadeImage overloads differ just in the pointer type, so a bare nullptr is ambiguous
// between them; a null has to be passed as a typed pointer.
Engine::Routine ZentrovaAnimationHandler::FadeImage(ZentrovaAnimator& lerper, WrapperPtr w, bool isBackwards,
                                                    bool isMainLerp, Engine::RawImage* image) {
    return FadeGraphic<Engine::RawImage>(lerper, stepWait, std::move(w), isBackwards, isMainLerp, image);
}

Engine::Routine ZentrovaAnimationHandler::FadeText(ZentrovaAnimator& lerper, WrapperPtr w, bool isBackwards,
                                                   bool isMainLerp, Engine::Text* text) {
    return FadeGraphic<Engine::Text>(lerper, stepWait, std::move(w), isBackwards, isMainLerp, text);
}

Engine::Routine ZentrovaAnimationHandler::FadeMeshMaterial(ZentrovaAnimator& lerper, WrapperPtr w, bool isBackwards,
                                                           bool isMainLerp, std::shared_ptr<Engine::Material> material,
                                                           Engine::GameObject* object) {
    // The fallback needs w, so it has to come before w is moved into the call.
    if (!material) material = FirstMeshMaterial(w->objectToLerp.Get());
    return FadeMaterial(lerper, stepWait, std::move(w), isBackwards, isMainLerp, std::move(material), object);
}

Engine::Routine ZentrovaAnimationHandler::FadeOtherMaterial(ZentrovaAnimator& lerper, WrapperPtr w, bool isBackwards,
                                                            bool isMainLerp, std::shared_ptr<Engine::Material> material,
                                                            Engine::GameObject* object) {
    if (!material) material = w->normalMaterial;
    return FadeMaterial(lerper, stepWait, std::move(w), isBackwards, isMainLerp, std::move(material), object);
}

// ---- colour shifts -------------------------------------------------------------------

Engine::Routine ZentrovaAnimationHandler::HueShift(ZentrovaAnimator& lerper, WrapperPtr w, bool isBackwards) {
    std::shared_ptr<Engine::Material> copy = MaterialColorHelper::GetTempMaterial(*w, w->normalMaterial);
    ZentrovaAnimationWrapper* entry = w.get();
    auto apply = [copy, entry](float c, float) {
        const float a = HSBColor::FromColor(entry->startHueColor).a;
        MaterialColorHelper::SetColor(copy.get(), HSBColor::ToColor(HSBColor(c, 1.0f, 1.0f, a)), entry->materialId);
    };
    auto end = [copy, entry, &lerper, w, isBackwards] {
        // Writes the entry's startHueColor, not a colour captured at the start as for graphics.
        // This step does not put the source material back.
        MaterialColorHelper::SetColor(copy.get(), entry->startHueColor, entry->materialId);
        lerper.FinishAnimation(w, isBackwards);
    };
    return Steps(lerper.time(), stepWait, w, isBackwards, false, std::move(apply), std::move(end));
}

Engine::Routine ZentrovaAnimationHandler::HueShiftText(ZentrovaAnimator& lerper, WrapperPtr w, bool isBackwards) {
    // Taken out first: in the call below, the move may empty w before another argument is
    // evaluated.
    Engine::Weak<Engine::Text> target = w->text;
    return HueShiftGraphic<Engine::Text>(lerper, stepWait, std::move(w), isBackwards, target);
}

Engine::Routine ZentrovaAnimationHandler::HueShiftImage(ZentrovaAnimator& lerper, WrapperPtr w, bool isBackwards) {
    Engine::Weak<Engine::Image> target = OwnGraphic<Engine::Image>(*w);
    return HueShiftGraphic<Engine::Image>(lerper, stepWait, std::move(w), isBackwards, target);
}

Engine::Routine ZentrovaAnimationHandler::ColorShift(ZentrovaAnimator& lerper, WrapperPtr w, bool isBackwards) {
    std::shared_ptr<Engine::Material> copy = MaterialColorHelper::GetTempMaterial(*w, w->normalMaterial);
    MaterialColorHelper::SetColor(copy.get(), w->startColor, w->materialId);
    const glm::vec4 from = w->startColor, to = w->endColor;
    ZentrovaAnimationWrapper* entry = w.get();
    auto apply = [copy, from, to, entry](float c, float) {
        MaterialColorHelper::SetColor(copy.get(), LerpColor(from, to, c), entry->materialId);
    };
    auto end = [&lerper, w, isBackwards] { lerper.FinishAnimation(w, isBackwards); };
    return Steps(lerper.time(), stepWait, w, isBackwards, false, std::move(apply), std::move(end));
}

Engine::Routine ZentrovaAnimationHandler::ColorShiftText(ZentrovaAnimator& lerper, WrapperPtr w, bool isBackwards) {
    Engine::Weak<Engine::Text> target = w->text;
    return ColorShiftGraphic<Engine::Text>(lerper, stepWait, std::move(w), isBackwards, target);
}

Engine::Routine ZentrovaAnimationHandler::ColorShiftImage(ZentrovaAnimator& lerper, WrapperPtr w, bool isBackwards) {
    Engine::Weak<Engine::Image> target = OwnGraphic<Engine::Image>(*w);
    return ColorShiftGraphic<Engine::Image>(lerper, stepWait, std::move(w), isBackwards, target);
}

// ---- fill ------------------------------------------------------------------------------

Engine::Routine ZentrovaAnimationHandler::FillCircle(Engine::Component& owner, float targetFillAmount,
                                                     Engine::Curve curve, float duration, Engine::Image* image,
                                                     Engine::Text* text) {
    // This entry exists only to carry duration and curve into Steps; it is handed to no animator,
    // so the end step is empty and no finish is reported. owner just supplies the clock, which
    // must outlive the routine.
    auto w = std::make_shared<ZentrovaAnimationWrapper>();
    w->duration = duration;
    w->curve = std::move(curve);
    Engine::Weak<Engine::Image> fill = image;
    Engine::Weak<Engine::Text> label = text;
    auto apply = [fill, label, targetFillAmount](float c, float) {
        // With a target of 0.8, c = 0.5 fills 0.4 and the label shows 40%. Image and label are
        // independent: either may be null or destroyed.
        const float amount = c * targetFillAmount;
        if (Engine::Image* i = fill.Get()) i->SetFillAmount(amount);
        if (Engine::Text* t = label.Get()) {
            // snprintf cuts the text to fit, so a huge amount cannot overrun the buffer.
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.0f%%", static_cast<double>(amount * 100.0f));
            t->SetText(buffer);
        }
    };
    return Steps(owner.time(), stepWait, std::move(w), false, false, std::move(apply), [] {});
}

}  // namespace Zentrova::Framework
