/*
 * Turns an authored definition into a running tween and keeps it controllable for as long as the
 * component lives. Ensure is the centre: Awake, Start and the playback controls go through it, and
 * it makes the tween when there is no active one. It finds the target, resolves the property,
 * creates the tween in the scene's TweenSystem and then applies the settings. The definition stays
 * the source of truth, so a lost tween can be made again from it.
 */
#include "engine/tween/TweenAnimation.h"

#include <limits>

#include "engine/core/Curve.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

namespace Engine {

namespace {
// Walks the path one child name at a time. An empty path gives `from` itself, and empty parts are
// skipped, so "a//b" finds the same object as "a/b". A missing child ends the walk with null.
GameObject* FindRelative(GameObject& from, std::string_view path) {
    Transform* t = &from.transform();
    while (!path.empty() && t) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) t = t->Find(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return t ? &t->gameObject() : nullptr;
}

glm::vec4 EulerToQuatVec(const glm::vec4& degrees) {
    glm::quat q = Transform::EulerToQuat(glm::vec3(degrees));
    return {q.x, q.y, q.z, q.w};
}
}  // namespace

// The old tween is killed before its definition goes. Both flags start afresh, so a new definition
// may log its own error. On an inactive object the tween waits for Start or first use.
void TweenAnimation::SetDefinition(AuthoredTween definition) {
    KillTween();
    definition_ = std::move(definition);
    warned_ = false;
    made_ = false;
    if (gameObject().activeInHierarchy()) Ensure();
}

GameObject* TweenAnimation::targetObject() const {
    return FindRelative(gameObject(), definition_.target);
}

void TweenAnimation::Awake() {
    // Silent, because the target may not exist yet; Start tries again and reports.
    Ensure(/*report=*/false);
}

void TweenAnimation::Start() {
    // Tests made_ rather than whether the tween is active: one that already ran out and was
    // auto-killed must not play a second time.
    if (!made_) Ensure();
}

void TweenAnimation::OnDestroy() {
    KillTween();
}

void TweenAnimation::KillTween() {
    tween_.Kill();
    tween_ = {};
}

bool TweenAnimation::Ensure(bool report) {
    if (tween_.IsActive()) return true;
    GameObject* target = targetObject();
    // Logs once per definition, so a control called every frame does not flood the log. A silent
    // attempt leaves warned_ alone and the later error still appears.
    auto fail = [this, report](const std::string& why) {
        if (!report) return false;
        if (!warned_)
            Log::Error("TweenAnimation \"" + definition_.id + "\" on \"" + gameObject().name() + "\": " + why);
        warned_ = true;
        return false;
    };
    if (!target) return fail("no object at \"" + definition_.target + "\"");
    TweenProperty property;
    TweenAccessor accessor;
    if (!TweenSystem::ResolveProperty(definition_.property, *target, property, accessor))
        return fail("\"" + definition_.property + "\" cannot be tweened on \"" + target->name() + "\"");

    const bool rotation = property == TweenProperty::Rotation;
    glm::vec4 to(0.0f);
    if (definition_.to) {
        to = *definition_.to;
    } else {
        // From-only: the end is where the target is now.
        const Transform& t = target->transform();
        switch (property) {
            case TweenProperty::Position:
                to = glm::vec4(t.position(), 0);
                break;
            case TweenProperty::LocalPosition:
                to = glm::vec4(t.localPosition(), 0);
                break;
            case TweenProperty::Rotation:
                // Euler degrees, the same form as an authored value, since TweenSystem::To
                // converts rotations to a quaternion itself.
                to = glm::vec4(Transform::QuatToEuler(t.rotation()), 0);
                break;
            case TweenProperty::LocalEulerAngles:
                to = glm::vec4(t.localEulerAngles(), 0);
                break;
            case TweenProperty::LocalScale:
                to = glm::vec4(t.localScale(), 0);
                break;
            case TweenProperty::Custom:
                to = accessor.get ? accessor.get() : glm::vec4(0.0f);
                break;
        }
    }

    TweenSystem& system = TweenSystem::Of(scene());
    Tween t;
    if (property == TweenProperty::Custom) {
        t = system.ToCustom(*target, std::move(accessor), to, definition_.duration);
    } else if (rotation && definition_.relative) {
        // A relative rotation is an offset quaternion applied to the start.
        glm::vec4 q = EulerToQuatVec(to);
        t = system.Rotate(*target, glm::quat(q.w, q.x, q.y, q.z), definition_.duration);
    } else {
        t = system.To(*target, property, to, definition_.duration);
    }
    // The link ends the tween with this component even when it drives another object.
    t.SetLink(*this)
        .SetId(definition_.id)
        .SetDelay(definition_.delay)
        .SetLoops(definition_.loops, definition_.loopType)
        .SetRelative(definition_.relative)
        .SetIgnoreTimeScale(definition_.ignoreTimeScale)
        .SetAutoKill(definition_.autoKill);
    if (definition_.ease == Ease::Custom && definition_.curve)
        t.SetEase(*definition_.curve);
    else
        t.SetEase(definition_.ease);
    // From writes to the target at once, so a definition with "from" moves its target even when
    // autoPlay is off.
    if (definition_.from) {
        if (rotation)
            t.From(EulerToQuatVec(*definition_.from));
        else
            t.From(*definition_.from);
    }
    // New tweens are already playing. Pausing here holds this one before any frame has advanced
    // it.
    if (!definition_.autoPlay) t.Pause();
    tween_ = t;
    made_ = true;
    return tween_.IsActive();
}

void TweenAnimation::Play() {
    // An auto-killed tween that has finished is made anew here and so runs again. A kept one that
    // has completed stays at its end until Restart or Rewind.
    if (Ensure()) tween_.Play();
}
void TweenAnimation::Pause() {
    if (Ensure()) tween_.Pause();
}
void TweenAnimation::Restart(bool includeDelay) {
    if (Ensure()) tween_.Restart(includeDelay);
}
void TweenAnimation::Rewind() {
    if (Ensure()) tween_.Rewind();
}
void TweenAnimation::Complete() {
    if (Ensure()) tween_.Complete();
}
void TweenAnimation::PlayForward() {
    if (Ensure()) tween_.PlayForward();
}
void TweenAnimation::PlayBackwards() {
    if (Ensure()) tween_.PlayBackwards();
}

void TweenAnimation::RestartFromCurrent() {
    if (!Ensure()) return;
    // This leaves the tween paused at its beginning, so Restart has to follow it.
    tween_.SetStartFromCurrent();
    tween_.Restart(true);
}

void TweenAnimation::SetEndValue(const glm::vec4& to) {
    // Stored even without an active tween, so the next one made uses it. An active tween takes
    // rotations as a quaternion, hence the conversion below.
    definition_.to = to;
    if (!tween_.IsActive()) return;
    const bool rotation = definition_.property == "rotation";
    tween_.ChangeEndValue(rotation ? EulerToQuatVec(to) : to);
}

glm::vec4 TweenAnimation::endValue() const {
    return definition_.to.value_or(glm::vec4(0.0f));
}

bool TweenAnimation::IsPlaying() const {
    return tween_.IsPlaying();
}

bool TweenAnimation::IsComplete() const {
    return tween_.IsComplete();
}

// Worked out from the definition, so it answers before the tween exists. A duration of 1.2 with 3
// loops and a delay of 0.5 gives 3.6, or 4.1 with the delay.
float TweenAnimation::Duration(bool includeDelay) const {
    if (definition_.loops < 0) return std::numeric_limits<float>::infinity();
    return definition_.duration * static_cast<float>(definition_.loops) + (includeDelay ? definition_.delay : 0.0f);
}

Tween TweenAnimation::tween() {
    Ensure();
    return tween_;
}

std::vector<TweenAnimation*> TweenAnimation::On(GameObject& object, std::string_view id, bool children) {
    std::vector<TweenAnimation*> all =
        children ? object.GetComponentsInChildren<TweenAnimation>(true) : object.GetComponents<TweenAnimation>();
    if (id.empty()) return all;
    std::erase_if(all, [id](TweenAnimation* a) { return a->id() != id; });
    return all;
}

}  // namespace Engine
