/*
 * Owns every tween of a scene and moves them on each frame. Creation fills a slot and appends its
 * index to order_, which fixes the order of updates. OnTweens passes the frame time to Advance,
 * which moves the clock, has Apply compute and write the value, and then fires callbacks. Handles
 * carry a slot index and a generation, and Live turns them back into an entry or null. Killing
 * only marks an entry; Compact frees slots once the outermost BusyScope closes, because callbacks
 * and setters may call back into the system at any point.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <map>

#include "engine/core/Component.h"
#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Curve.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/tween/AuthoredTween.h"
#include "engine/tween/TweenAnimation.h"

namespace Engine {

namespace {
// Frame times are floats summed in doubles: 0.1 s five times may land a hair
// short of 0.5 s, and a tween must still end on the frame its duration is reached.
constexpr double kEpsilon = 1e-6;

glm::vec4 QuatToVec(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
// Normalised because the inverse and slerp in Apply expect unit quaternions, while callers may
// pass any four numbers.
glm::quat VecToQuat(const glm::vec4& v) {
    return glm::normalize(glm::quat(v.w, v.x, v.y, v.z));
}

// Negative, infinite and NaN times all become 0, so the clock arithmetic only meets finite values
// of 0 or more.
float SafeSeconds(float s) {
    return std::isfinite(s) && s > 0.0f ? s : 0.0f;
}

struct RegisteredProperty {
    int components = 1;
    TweenSystem::PropertyBinder binder;
};
// A static inside a function, so it exists by the first registration, even one made during static
// initialisation. All systems share it. std::less<> lets find take a string_view without building
// a string.
std::map<std::string, RegisteredProperty, std::less<>>& Registry() {
    static std::map<std::string, RegisteredProperty, std::less<>> r;
    return r;
}
}  // namespace

// Read-only once attached to an entry: the setters copy the block, change the copy and swap it in,
// so a callback that is running keeps its own.
struct TweenSystem::Callbacks {
    std::function<void()> onComplete, onStep, onRewind;
};

// The clock is delayElapsed plus position, and the value written is worked out from position each
// time. Nothing accumulates in the target, so jumping, rewinding and reversing only need to change
// the clock and the flags.
struct TweenSystem::Entry {
    Weak<GameObject> target;
    Weak<Component> link;  // SetLink
    // Needed because a link whose component is gone reads as empty, just like one that was never
    // set.
    bool hasLink = false;
    bool hasAccessorLink = false;  // the component a custom accessor reads; kept apart from SetLink
    TweenProperty property = TweenProperty::LocalPosition;
    TweenAccessor accessor;  // Custom only

    glm::vec4 start{0.0f};  // absolute, valid once `started`
    glm::vec4 to{0.0f};     // absolute end, or the offset when relative; rotations as a quaternion
    bool started = false;

    float duration = 0;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    std::shared_ptr<const Curve> curve;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    bool ignoreTimeScale = false;
    bool autoKill = true;
    std::string id;
    std::shared_ptr<const Callbacks> callbacks;

    double delayElapsed = 0;
    double position = 0;  // seconds into the tween, loops included, delay excluded
    bool playing = true;
    bool backwards = false;
    bool complete = false;
    bool killed = false;

    bool Infinite() const { return loops < 0; }
    // For an endless tween this is one loop only, so callers that look for the end test Infinite
    // first.
    double Total() const { return static_cast<double>(duration) * (Infinite() ? 1 : loops); }
};

// Slots are allocated one by one, so an Entry reference survives slots_ growing when a callback
// creates a tween. Generations start at 1, which a default handle with 0 does not match.
struct TweenSystem::Slot {
    uint32_t generation = 1;
    bool used = false;
    Entry entry;
};

// Structural changes (freeing slots, compacting the order) wait until no pass
// or operation is running: callbacks run inside both.
struct TweenSystem::BusyScope {
    // Counts nesting, so only the outermost scope compacts. A Kill from a callback inside OnTweens
    // takes busy_ from 1 to 2 and back, and the slot stays until the pass ends.
    explicit BusyScope(TweenSystem& s) : system(s) { ++system.busy_; }
    ~BusyScope() {
        if (--system.busy_ == 0 && system.dirty_) system.Compact();
    }
    TweenSystem& system;
};

enum { FireComplete = 0, FireStep = 1, FireRewind = 2 };

TweenSystem::TweenSystem() = default;

TweenSystem::~TweenSystem() = default;

// The scene gets its system on first use; later calls find the same one.
TweenSystem& TweenSystem::Of(Scene& scene) {
    if (auto* s = scene.GetSystem<TweenSystem>()) return *s;
    return *scene.AddSystem<TweenSystem>();
}

// ---- creation ---------------------------------------------------------------

Tween TweenSystem::Create(GameObject& target, TweenProperty property, TweenAccessor accessor, const glm::vec4& to,
                          float duration) {
    // Takes the most recently freed slot before growing the list. Its generation was raised when
    // it was freed, so handles to the previous tenant do not match the new tween.
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<Slot>());
    }
    Slot& slot = *slots_[index];
    slot.used = true;
    slot.entry = Entry{};
    Entry& e = slot.entry;
    e.target = &target;
    e.property = property;
    if (property == TweenProperty::Custom) {
        // Has to be read before the accessor is moved away on the next line.
        e.hasAccessorLink = static_cast<bool>(accessor.link);
        e.accessor = std::move(accessor);
    }
    e.to = to;
    e.duration = SafeSeconds(duration);
    // May happen in the middle of a pass. The loops there go by index and by the count at their
    // start, so growth does not disturb them.
    order_.push_back(index);
    return Tween(this, TweenHandle{index, slot.generation});
}

Tween TweenSystem::Move(GameObject& target, const glm::vec3& to, float duration) {
    return Create(target, TweenProperty::Position, {}, glm::vec4(to, 0.0f), duration);
}
Tween TweenSystem::MoveLocal(GameObject& target, const glm::vec3& to, float duration) {
    return Create(target, TweenProperty::LocalPosition, {}, glm::vec4(to, 0.0f), duration);
}
Tween TweenSystem::Rotate(GameObject& target, const glm::quat& to, float duration) {
    return Create(target, TweenProperty::Rotation, {}, QuatToVec(to), duration);
}
Tween TweenSystem::RotateLocalEuler(GameObject& target, const glm::vec3& degrees, float duration) {
    return Create(target, TweenProperty::LocalEulerAngles, {}, glm::vec4(degrees, 0.0f), duration);
}
Tween TweenSystem::ScaleTo(GameObject& target, const glm::vec3& to, float duration) {
    return Create(target, TweenProperty::LocalScale, {}, glm::vec4(to, 0.0f), duration);
}
Tween TweenSystem::ScaleTo(GameObject& target, float uniform, float duration) {
    return ScaleTo(target, glm::vec3(uniform), duration);
}

Tween TweenSystem::To(GameObject& target, TweenProperty property, const glm::vec4& to, float duration) {
    if (property == TweenProperty::Custom) {
        Log::Error("TweenSystem::To: a custom property needs an accessor (ToCustom)");
        return {};
    }
    glm::vec4 v = to;
    // Here a rotation comes as Euler degrees, while Rotate takes the quaternion directly. Either
    // way the entry stores a quaternion.
    if (property == TweenProperty::Rotation) v = QuatToVec(Transform::EulerToQuat(glm::vec3(to)));
    return Create(target, property, {}, v, duration);
}

Tween TweenSystem::ToCustom(GameObject& target, TweenAccessor accessor, const glm::vec4& to, float duration) {
    accessor.components = std::clamp(accessor.components, 1, 4);
    return Create(target, TweenProperty::Custom, std::move(accessor), to, duration);
}

Tween TweenSystem::ToFloat(GameObject& target, std::function<float()> get, std::function<void(float)> set, float to,
                           float duration) {
    TweenAccessor a;
    a.components = 1;
    // The wrappers are set only when there is a function to call. An empty getter then stays empty
    // and Read answers zero instead of calling nothing.
    if (get) a.get = [get = std::move(get)] { return glm::vec4(get(), 0, 0, 0); };
    if (set) a.set = [set = std::move(set)](const glm::vec4& v) { set(v.x); };
    return ToCustom(target, std::move(a), glm::vec4(to, 0, 0, 0), duration);
}
Tween TweenSystem::ToVec2(GameObject& target, std::function<glm::vec2()> get, std::function<void(glm::vec2)> set,
                          const glm::vec2& to, float duration) {
    TweenAccessor a;
    a.components = 2;
    if (get) a.get = [get = std::move(get)] { return glm::vec4(get(), 0, 0); };
    if (set) a.set = [set = std::move(set)](const glm::vec4& v) { set(glm::vec2(v)); };
    return ToCustom(target, std::move(a), glm::vec4(to, 0, 0), duration);
}
Tween TweenSystem::ToVec3(GameObject& target, std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                          const glm::vec3& to, float duration) {
    TweenAccessor a;
    a.components = 3;
    if (get) a.get = [get = std::move(get)] { return glm::vec4(get(), 0); };
    if (set) a.set = [set = std::move(set)](const glm::vec4& v) { set(glm::vec3(v)); };
    return ToCustom(target, std::move(a), glm::vec4(to, 0), duration);
}
Tween TweenSystem::ToVec4(GameObject& target, std::function<glm::vec4()> get, std::function<void(glm::vec4)> set,
                          const glm::vec4& to, float duration) {
    TweenAccessor a;
    a.components = 4;
    if (get) a.get = std::move(get);
    if (set) a.set = [set = std::move(set)](const glm::vec4& v) { set(v); };
    return ToCustom(target, std::move(a), to, duration);
}

Tween TweenSystem::FromToFloat(GameObject& target, std::function<void(float)> set, float from, float to,
                               float duration) {
    // There is no getter, so the start has to come from From, which also calls `set` with it
    // straight away.
    Tween t = ToFloat(target, nullptr, std::move(set), to, duration);
    return t.From(from);
}
Tween TweenSystem::FromToVec2(GameObject& target, std::function<void(glm::vec2)> set, const glm::vec2& from,
                              const glm::vec2& to, float duration) {
    Tween t = ToVec2(target, nullptr, std::move(set), to, duration);
    return t.From(from);
}
Tween TweenSystem::FromToVec3(GameObject& target, std::function<void(glm::vec3)> set, const glm::vec3& from,
                              const glm::vec3& to, float duration) {
    Tween t = ToVec3(target, nullptr, std::move(set), to, duration);
    return t.From(from);
}
Tween TweenSystem::FromToVec4(GameObject& target, std::function<void(glm::vec4)> set, const glm::vec4& from,
                              const glm::vec4& to, float duration) {
    Tween t = ToVec4(target, nullptr, std::move(set), to, duration);
    return t.From(from);
}

// ---- named properties ---------------------------------------------------------

void TweenSystem::RegisterProperty(const std::string& name, int components, PropertyBinder binder) {
    // Registering a name again replaces the earlier entry. Tweens already made keep the accessor
    // they were given.
    Registry()[name] = RegisteredProperty{std::clamp(components, 1, 4), std::move(binder)};
}

namespace {
bool TransformProperty(std::string_view name, TweenProperty& out) {
    static const std::pair<std::string_view, TweenProperty> kNames[] = {
        {"position", TweenProperty::Position},     {"localPosition", TweenProperty::LocalPosition},
        {"rotation", TweenProperty::Rotation},     {"localEulerAngles", TweenProperty::LocalEulerAngles},
        {"localScale", TweenProperty::LocalScale},
    };
    for (const auto& [n, p] : kNames)
        if (n == name) {
            out = p;
            return true;
        }
    return false;
}
}  // namespace

bool TweenSystem::HasProperty(std::string_view name) {
    return PropertyComponents(name) > 0;
}

int TweenSystem::PropertyComponents(std::string_view name) {
    TweenProperty p;
    // Rotation counts as 3 because it is authored as Euler degrees, although the entry holds four
    // numbers.
    if (TransformProperty(name, p)) return 3;
    auto it = Registry().find(name);
    return it == Registry().end() ? 0 : it->second.components;
}

// Transform names are tried first, so a registered property of the same name is not reached. For a
// registered one the binder fills a local accessor, and the outputs change only on success. A
// setter is required; a getter is optional.
bool TweenSystem::ResolveProperty(std::string_view name, GameObject& target, TweenProperty& property,
                                  TweenAccessor& accessor) {
    if (TransformProperty(name, property)) return true;
    auto it = Registry().find(name);
    if (it == Registry().end() || !it->second.binder) return false;
    TweenAccessor a;
    a.components = it->second.components;
    if (!it->second.binder(target, a) || !a.set) return false;
    property = TweenProperty::Custom;
    accessor = std::move(a);
    return true;
}

// ---- authored tweens ------------------------------------------------------------

namespace {
// "Name" or "Root/Child/Grandchild": the first part is a scene object's name.
GameObject* FindByPath(Scene& scene, std::string_view path) {
    size_t slash = path.find('/');
    // Without a slash, substr takes the whole path and the loop is skipped. "Root/Child" finds
    // Root in the scene, then Child below its transform; a missing part ends the loop with null.
    GameObject* go = scene.Find(path.substr(0, slash));
    while (go && slash != std::string_view::npos) {
        path = path.substr(slash + 1);
        slash = path.find('/');
        Transform* child = go->transform().Find(path.substr(0, slash));
        go = child ? &child->gameObject() : nullptr;
    }
    return go;
}
}  // namespace

// Accepts a single tween, an array, or an object with a "tweens" array. A "tweens" that is not an
// array is an error rather than a single tween. A bad entry is reported and skipped, so the rest
// still load, and the result counts only those attached to an object.
int TweenSystem::LoadAuthored(const nlohmann::json& j, Scene& scene, const std::string& file, ContentErrors& errors) {
    std::vector<JsonReader> entries;
    const JsonReader root(j, file);
    if (j.is_array())
        entries = root.Elements();
    else if (j.is_object() && j.contains("tweens") && j["tweens"].is_array())
        entries = root.At("tweens").Elements();
    else if (j.is_object() && !j.contains("tweens"))
        entries.push_back(root);
    else
        errors.Add(root.ErrorHere("a tween, an array of tweens or {\"tweens\": [...]}"));
    int loaded = 0;
    for (const JsonReader& r : entries) {
        std::optional<AuthoredTween> t = AuthoredTween::FromJson(r, errors);
        if (!t) continue;
        if (t->target.empty()) {
            errors.Add(r.ErrorAt("target", "the name of a scene object", "nothing (missing)"));
            continue;
        }
        GameObject* target = FindByPath(scene, t->target);
        if (!target) {
            errors.Add(r.At("target").ErrorHere("the name of a scene object", "no scene object \"" + t->target + "\""));
            continue;
        }
        // Left in place, the path would be looked up again below the target itself and fail.
        t->target.clear();  // the animation sits on its target
        target->AddComponent<TweenAnimation>(std::move(*t));
        ++loaded;
    }
    return loaded;
}

int TweenSystem::LoadAuthoredFile(const std::string& relative, Scene& scene, ContentErrors& errors) {
    std::optional<nlohmann::json> j = Content::LoadChecked(relative, errors);
    return j ? LoadAuthored(*j, scene, Content::Name(relative), errors) : 0;
}

// ---- values --------------------------------------------------------------------

bool TweenSystem::TargetAlive(const Entry& e) const {
    // The target must exist, and so must each link that was set. Checking this before use is what
    // lets a tween outlive its objects by a moment without touching them.
    return e.target && (!e.hasLink || e.link) && (!e.hasAccessorLink || e.accessor.link);
}

// Gives the value in the form Write takes back, with rotations as a quaternion, so a start read
// here can be written unchanged.
glm::vec4 TweenSystem::Read(const Entry& e) const {
    GameObject* go = e.target.Get();
    if (!go) return glm::vec4(0.0f);
    const Transform& t = go->transform();
    switch (e.property) {
        case TweenProperty::Position:
            return glm::vec4(t.position(), 0.0f);
        case TweenProperty::LocalPosition:
            return glm::vec4(t.localPosition(), 0.0f);
        case TweenProperty::Rotation:
            return QuatToVec(t.rotation());
        case TweenProperty::LocalEulerAngles:
            return glm::vec4(t.localEulerAngles(), 0.0f);
        case TweenProperty::LocalScale:
            return glm::vec4(t.localScale(), 0.0f);
        case TweenProperty::Custom:
            return e.accessor.get ? e.accessor.get() : glm::vec4(0.0f);
    }
    return glm::vec4(0.0f);
}

void TweenSystem::Write(Entry& e, const glm::vec4& v) {
    GameObject* go = e.target.Get();
    if (!go) return;
    Transform& t = go->transform();
    switch (e.property) {
        case TweenProperty::Position:
            t.SetPosition(glm::vec3(v));
            break;
        case TweenProperty::LocalPosition:
            t.SetLocalPosition(glm::vec3(v));
            break;
        case TweenProperty::Rotation:
            t.SetRotation(VecToQuat(v));
            break;
        case TweenProperty::LocalEulerAngles:
            t.SetLocalEulerAngles(glm::vec3(v));
            break;
        case TweenProperty::LocalScale:
            t.SetLocalScale(glm::vec3(v));
            break;
        case TweenProperty::Custom:
            // The setter is caller code and may create or kill tweens, so operations that can
            // reach this hold a BusyScope.
            if (e.accessor.set) e.accessor.set(v);
            break;
    }
}

// Runs when the delay is over rather than at creation, so a delayed tween starts from where its
// target is by then. Later loops and restarts reuse this start.
void TweenSystem::Startup(Entry& e) {
    if (e.started) return;
    e.start = Read(e);
    e.started = true;
}

void TweenSystem::Apply(Entry& e) {
    // Without a start there is nothing to compute from. Rewinding a tween that never ran therefore
    // leaves its target alone.
    if (!e.started) return;
    // Which loop and how far into it; the very end belongs to the last loop.
    double loopIndex = 0;
    double u = 1.0;
    if (e.duration > 0.0f) {
        const double d = e.duration;
        // With 2 loops of 0.5 s, position 1.0 would otherwise fall in a third loop at progress 0,
        // and the target would jump back to the start on its last frame. This keeps it in loop 1
        // at progress 1.
        if (!e.Infinite() && e.position >= e.Total() - kEpsilon) {
            loopIndex = e.loops - 1;
            u = 1.0;
        } else {
            // For loops of 0.5 s, position 1.3 is loop 2 (counted from 0) with 0.3 s played, so u
            // is 0.6.
            loopIndex = std::floor(e.position / d);
            u = (e.position - loopIndex * d) / d;
        }
    } else {
        // A tween of no duration keeps u at 1 and goes straight to the end of its last loop.
        loopIndex = e.Infinite() ? 0 : e.loops - 1;
    }
    float local = static_cast<float>(std::clamp(u, 0.0, 1.0));
    const bool odd = static_cast<long long>(loopIndex) % 2 == 1;
    // Mirrored before easing, so the way back retraces the same curve. With 2 loops the tween ends
    // where it started.
    if (e.loopType == LoopType::Yoyo && odd) local = 1.0f - local;
    const float p = Easing::Evaluate(e.ease, local, e.curve.get());
    // The number of whole changes already made. From 2 to 5 in loop 2, `from` becomes 2 + 3 * 2 =
    // 8, and eased progress 0.5 writes 9.5.
    const float k = e.loopType == LoopType::Incremental ? static_cast<float>(loopIndex) : 0.0f;

    if (e.property == TweenProperty::Rotation) {
        const glm::quat s = VecToQuat(e.start);
        // The turn in the start's own frame: s * delta equals the end rotation. A relative tween
        // already stores that turn in `to`.
        const glm::quat delta = e.relative ? VecToQuat(e.to) : glm::inverse(s) * VecToQuat(e.to);
        glm::quat from = s;
        // The finished loops are joined into one turn about delta's axis: a delta of 90 degrees
        // with k = 2 begins 180 degrees past the start.
        if (k > 0) from = s * glm::angleAxis(glm::angle(delta) * k, glm::axis(delta));
        Write(e, QuatToVec(glm::slerp(from, from * delta, p)));
        return;
    }
    const glm::vec4 end = e.relative ? e.start + e.to : e.to;
    // Unclamped, so eases that leave 0..1 carry the value past either end.
    const glm::vec4 change = end - e.start;
    const glm::vec4 from = e.start + change * k;
    Write(e, from + change * p);
}

// Runs caller code that may pause, restart or kill this very tween. Callers therefore set their
// flags before firing and check them again afterwards.
void TweenSystem::Fire(Entry& e, int which) {
    // A copy of the shared block: the callback may replace or drop its own tween's callbacks.
    std::shared_ptr<const Callbacks> cb = e.callbacks;
    if (!cb) return;
    const std::function<void()>& fn = which == FireComplete ? cb->onComplete
                                      : which == FireStep   ? cb->onStep
                                                            : cb->onRewind;
    if (fn) fn();
}

// Moves one tween by dt seconds. Forwards, time first pays off the delay, then moves the position,
// and the value is written before onStep fires so that the callback sees the new state. Backwards,
// the delay plays no part and the run stops at position 0.
void TweenSystem::Advance(Entry& e, double dt) {
    if (!e.playing || e.killed) return;
    // Written as a negated test so that NaN becomes 0 too, along with negative times.
    if (!(dt >= 0.0)) dt = 0.0;
    if (!e.backwards) {
        if (e.delayElapsed < e.delay) {
            e.delayElapsed += dt;
            if (e.delayElapsed < e.delay - kEpsilon) return;
            // The part of the frame beyond the delay goes to the tween. With a delay of 0.2, 0.15
            // already waited and dt 0.1, the tween moves 0.05 in this same frame, so timing does
            // not depend on the frame rate.
            dt = std::max(0.0, e.delayElapsed - e.delay);
            e.delayElapsed = e.delay;
        }
        Startup(e);
        e.position += dt;
        const bool done = !e.Infinite() && e.position >= e.Total() - kEpsilon;
        // Snapped to the exact total, so a long frame does not overshoot and a later run backwards
        // starts from the true end.
        if (done) e.position = e.Total();
        Apply(e);
        Fire(e, FireStep);
        // Checked again because onStep may have killed, paused or reversed the tween; in those
        // cases it must not complete now.
        if (done && !e.killed && e.playing && !e.backwards) DoComplete(e);
        return;
    }
    Startup(e);
    e.position -= dt;
    const bool atStart = e.position <= kEpsilon;
    if (atStart) e.position = 0;
    Apply(e);
    Fire(e, FireStep);
    if (atStart && !e.killed && e.playing && e.backwards) {
        // Cleared before the callback, so that a Play or Restart called in onRewind keeps its
        // effect.
        e.playing = false;
        Fire(e, FireRewind);
    }
}

void TweenSystem::DoComplete(Entry& e) {
    // Makes onComplete fire once per run; Restart, Rewind and PlayBackwards clear the flag for the
    // next one.
    if (e.complete) return;
    e.complete = true;
    e.playing = false;
    Fire(e, FireComplete);
    // The callback may have restarted it; then it lives on.
    if (e.autoKill && e.complete && !e.killed) MarkKilled(e);
}

// onRewind fires only when there was something to undo: waited delay, played time or completion.
// Rewinding twice in a row fires it once.
void TweenSystem::DoRewind(Entry& e, bool fire) {
    const bool moved = e.position > 0 || e.delayElapsed > 0 || e.complete;
    e.position = 0;
    e.delayElapsed = 0;
    e.complete = false;
    e.backwards = false;
    e.playing = false;
    Apply(e);
    if (fire && moved) Fire(e, FireRewind);
}

// The entry stays in place with its callbacks intact, since one of them may be running now, but
// Live and Matches already treat it as gone. Callers hold a BusyScope, whose end triggers the
// clean-up.
void TweenSystem::MarkKilled(Entry& e) {
    if (e.killed) return;
    e.killed = true;
    e.playing = false;
    dirty_ = true;
}

// Frees entries that are killed or have lost their target, and closes the gaps without changing
// the order: with 7 dead, order_ goes from [4, 7, 9] to [4, 9]. Runs only when no BusyScope is
// open, since it moves indices that running loops rely on.
void TweenSystem::Compact() {
    dirty_ = false;
    std::vector<Entry> doomed;  // destroyed after the bookkeeping: their captures may run code
    size_t w = 0;
    for (size_t r = 0; r < order_.size(); ++r) {
        Slot& s = *slots_[order_[r]];
        if (s.entry.killed || !TargetAlive(s.entry)) {
            doomed.push_back(std::move(s.entry));
            s.entry = Entry{};
            s.used = false;
            // Makes every handle to the old tween stale before the slot can be reused.
            ++s.generation;
            freeSlots_.push_back(order_[r]);
            continue;
        }
        order_[w++] = order_[r];
    }
    order_.resize(w);
}

// ---- the frame -------------------------------------------------------------------

void TweenSystem::OnTweens(float scaledDt, float unscaledDt) {
    BusyScope busy(*this);
    ++pass_;
    // Index loop over the count at the start: tweens added by callbacks wait for the next pass.
    const size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        // Stays valid through callbacks: new tweens do not move existing slots, and none is freed
        // while `busy` is held.
        Entry& e = slots_[order_[i]]->entry;
        if (e.killed) continue;
        // The target may have been destroyed since the last pass or by a callback earlier in this
        // one. Such a tween ends without onComplete.
        if (!TargetAlive(e)) {
            MarkKilled(e);
            continue;
        }
        Advance(e, e.ignoreTimeScale ? unscaledDt : scaledDt);
    }
}

// Expects the scene's objects to be destroyed already, so their tweens have lost their targets.
// The inner block closes its BusyScope early so that Compact runs before the check below it.
void TweenSystem::OnSceneTeardown() {
    {
        BusyScope busy(*this);
        for (uint32_t index : order_) {
            Entry& e = slots_[index]->entry;
            if (!TargetAlive(e)) MarkKilled(e);
        }
        // Forces a Compact even if nothing was newly marked.
        dirty_ = true;
    }
#ifndef NDEBUG
    // Every tween has a target object, and the scene has destroyed them all.
    assert(ActiveCount() == 0);
#endif
    KillAll();
}

// ---- lookup ------------------------------------------------------------------------

TweenSystem::Entry* TweenSystem::Live(TweenHandle h) {
    // A default handle has the largest index and fails here. The generation test below then
    // rejects handles whose slot was freed or reused.
    if (h.index >= slots_.size()) return nullptr;
    Slot& s = *slots_[h.index];
    if (!s.used || s.generation != h.generation || s.entry.killed) return nullptr;
    if (!TargetAlive(s.entry)) return nullptr;
    return &s.entry;
}

const TweenSystem::Entry* TweenSystem::Live(TweenHandle h) const {
    // The cast only shares the lookup, which changes nothing.
    return const_cast<TweenSystem*>(this)->Live(h);
}

bool TweenSystem::Matches(const Entry& e, const TweenQuery& q) const {
    if (e.killed || !TargetAlive(e)) return false;
    if (q.target && e.target.Get() != q.target) return false;
    // hasId separates "any id" from an empty one: a query for "" matches only tweens without an
    // id.
    if (q.hasId && e.id != q.id) return false;
    return true;
}

// Calls `fn` with the handle of each matching tween and returns how many matched, not how many
// changed: playing a completed tween still counts. Each entry is tested when its turn comes, so
// one killed by an earlier callback is skipped, and tweens added meanwhile are left out.
template <class Fn>
int TweenSystem::ForEach(const TweenQuery& q, Fn&& fn) {
    BusyScope busy(*this);
    int count = 0;
    const size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = slots_[order_[i]]->entry;
        if (!Matches(e, q)) continue;
        ++count;
        fn(TweenHandle{order_[i], slots_[order_[i]]->generation});
    }
    return count;
}

int TweenSystem::Play(const TweenQuery& q) {
    return ForEach(q, [this](TweenHandle h) { Play(h); });
}
int TweenSystem::Pause(const TweenQuery& q) {
    return ForEach(q, [this](TweenHandle h) { Pause(h); });
}
int TweenSystem::Restart(const TweenQuery& q, bool includeDelay) {
    return ForEach(q, [this, includeDelay](TweenHandle h) { Restart(h, includeDelay); });
}
int TweenSystem::Rewind(const TweenQuery& q) {
    return ForEach(q, [this](TweenHandle h) { Rewind(h); });
}
int TweenSystem::Complete(const TweenQuery& q) {
    return ForEach(q, [this](TweenHandle h) { Complete(h); });
}
int TweenSystem::PlayForward(const TweenQuery& q) {
    return ForEach(q, [this](TweenHandle h) { PlayForward(h); });
}
int TweenSystem::PlayBackwards(const TweenQuery& q) {
    return ForEach(q, [this](TweenHandle h) { PlayBackwards(h); });
}
int TweenSystem::Kill(const TweenQuery& q, bool complete) {
    return ForEach(q, [this, complete](TweenHandle h) { Kill(h, complete); });
}

// The longest single match rather than a sum, which is the time to wait when all start together.
// Lengths of 1.2 and 0.5 with a delay of 1 give 1.2 without delays and 1.5 with them. No match
// gives 0.
float TweenSystem::Duration(const TweenQuery& q, bool includeDelay) const {
    float longest = 0.0f;
    for (uint32_t index : order_) {
        const Entry& e = slots_[index]->entry;
        if (!Matches(e, q)) continue;
        float d = e.Infinite() ? std::numeric_limits<float>::infinity() : e.duration * static_cast<float>(e.loops);
        if (includeDelay) d += e.delay;
        longest = std::max(longest, d);
    }
    return longest;
}

bool TweenSystem::IsPlaying(const TweenQuery& q) const {
    for (uint32_t index : order_) {
        const Entry& e = slots_[index]->entry;
        if (Matches(e, q) && e.playing) return true;
    }
    return false;
}

int TweenSystem::Count(const TweenQuery& q) const {
    int n = 0;
    for (uint32_t index : order_)
        if (Matches(slots_[index]->entry, q)) ++n;
    return n;
}

// Returns handles rather than entries, so the result may be kept while tweens end.
std::vector<Tween> TweenSystem::Find(const TweenQuery& q) {
    std::vector<Tween> out;
    for (uint32_t index : order_)
        if (Matches(slots_[index]->entry, q)) out.emplace_back(this, TweenHandle{index, slots_[index]->generation});
    return out;
}

int TweenSystem::ActiveCount() const {
    int n = 0;
    for (uint32_t index : order_) {
        const Entry& e = slots_[index]->entry;
        if (!e.killed && TargetAlive(e)) ++n;
    }
    return n;
}

// No onComplete fires. The slots are free on return, unless this was called from inside another
// operation.
void TweenSystem::KillAll() {
    BusyScope busy(*this);
    for (uint32_t index : order_) MarkKilled(slots_[index]->entry);
}

// ---- per handle ----------------------------------------------------------------------

bool TweenSystem::IsActive(TweenHandle h) const {
    return Live(h) != nullptr;
}

void TweenSystem::Play(TweenHandle h) {
    // Resumes in the direction it had. A completed tween has nothing left to play and stays as it
    // is.
    if (Entry* e = Live(h))
        if (!e->complete) e->playing = true;
}

void TweenSystem::Pause(TweenHandle h) {
    if (Entry* e = Live(h)) e->playing = false;
}

// Goes back to the captured start without reading the target again and without onRewind. The start
// value is written at once, so during a repeated delay the target already waits there.
void TweenSystem::Restart(TweenHandle h, bool includeDelay) {
    Entry* e = Live(h);
    if (!e) return;
    BusyScope busy(*this);
    e->position = 0;
    // Skipping the delay means marking it as fully waited.
    e->delayElapsed = includeDelay ? 0.0 : e->delay;
    e->complete = false;
    e->backwards = false;
    e->playing = true;
    Apply(*e);
}

void TweenSystem::Rewind(TweenHandle h) {
    Entry* e = Live(h);
    if (!e) return;
    BusyScope busy(*this);
    DoRewind(*e, true);
}

// Jumps to the end without onStep. Startup comes first because a tween that never ran has no
// start, and Apply would then write nothing.
void TweenSystem::Complete(TweenHandle h) {
    Entry* e = Live(h);
    if (!e || e->complete) return;
    if (e->Infinite()) return;  // an endless loop has no end to jump to
    BusyScope busy(*this);
    Startup(*e);
    e->delayElapsed = e->delay;
    e->position = e->Total();
    e->backwards = false;
    Apply(*e);
    DoComplete(*e);
}

void TweenSystem::PlayForward(TweenHandle h) {
    Entry* e = Live(h);
    if (!e) return;
    e->backwards = false;
    // A completed tween is already at its forward end, so only its direction changes.
    if (!e->complete) e->playing = true;
}

void TweenSystem::PlayBackwards(TweenHandle h) {
    Entry* e = Live(h);
    if (!e) return;
    e->backwards = true;
    // Already at its start (never ran, or rewound): nothing to play back.
    if (e->position <= 0.0) {
        e->playing = false;
        return;
    }
    // Lets a completed tween run back and complete again on a later forward run.
    e->complete = false;
    e->playing = true;
}

void TweenSystem::Kill(TweenHandle h, bool complete) {
    Entry* e = Live(h);
    if (!e) return;
    BusyScope busy(*this);
    // Does nothing for an endless tween, which is then killed where it is without onComplete.
    if (complete) Complete(h);
    // Complete may have auto-killed it, or its callback reused nothing: read the slot again.
    if (Entry* again = Live(h)) MarkKilled(*again);
}

bool TweenSystem::IsPlaying(TweenHandle h) const {
    const Entry* e = Live(h);
    return e && e->playing;
}

bool TweenSystem::IsComplete(TweenHandle h) const {
    const Entry* e = Live(h);
    return e && e->complete;
}

bool TweenSystem::IsBackwards(TweenHandle h) const {
    const Entry* e = Live(h);
    return e && e->backwards;
}

float TweenSystem::Duration(TweenHandle h, bool includeLoops) const {
    const Entry* e = Live(h);
    if (!e) return 0.0f;
    // The length of one loop, which stays finite for an endless tween.
    if (!includeLoops) return e->duration;
    return e->Infinite() ? std::numeric_limits<float>::infinity() : e->duration * static_cast<float>(e->loops);
}

float TweenSystem::Delay(TweenHandle h) const {
    const Entry* e = Live(h);
    return e ? e->delay : 0.0f;
}

float TweenSystem::Elapsed(TweenHandle h) const {
    const Entry* e = Live(h);
    return e ? static_cast<float>(e->position) : 0.0f;
}

// Points into the entry, so copy the text if it is needed after the tween may have ended or
// changed its id.
const std::string* TweenSystem::Id(TweenHandle h) const {
    const Entry* e = Live(h);
    return e ? &e->id : nullptr;
}

GameObject* TweenSystem::Target(TweenHandle h) const {
    const Entry* e = Live(h);
    return e ? e->target.Get() : nullptr;
}

void TweenSystem::SetEase(TweenHandle h, Ease ease, const Curve* custom) {
    Entry* e = Live(h);
    if (!e) return;
    e->ease = ease;
    // A private copy, so the caller's curve may change or go away. Any other ease clears the old
    // curve.
    e->curve = custom ? std::make_shared<const Curve>(*custom) : nullptr;
    if (ease == Ease::Custom && !custom) e->ease = Ease::Linear;
}

void TweenSystem::SetDelay(TweenHandle h, float seconds) {
    // Also acts on a tween that is under way: raising a waited 0.2 to 0.5 holds it for another 0.3
    // s before it moves on forwards.
    if (Entry* e = Live(h)) e->delay = SafeSeconds(seconds);
}

void TweenSystem::SetLoops(TweenHandle h, int count, LoopType type) {
    Entry* e = Live(h);
    if (!e) return;
    // Only -1 means endless. Both 0 and -5, for example, are logged and become 1.
    if (count == 0 || count < -1) {
        Log::Warning("Tween loops must be -1 or above 0, got " + std::to_string(count) + "; playing once");
        count = 1;
    }
    // An endless loop of nothing would never end and never move.
    if (count < 0 && e->duration <= 0.0f) count = 1;
    e->loops = count;
    e->loopType = type;
}

void TweenSystem::SetId(TweenHandle h, std::string_view id) {
    if (Entry* e = Live(h)) e->id = std::string(id);
}

void TweenSystem::SetRelative(TweenHandle h, bool relative) {
    // `to` keeps its number and is only read differently, as an offset or as the end, from the
    // next Apply on.
    if (Entry* e = Live(h)) e->relative = relative;
}

void TweenSystem::SetIgnoreTimeScale(TweenHandle h, bool ignore) {
    if (Entry* e = Live(h)) e->ignoreTimeScale = ignore;
}

void TweenSystem::SetAutoKill(TweenHandle h, bool autoKill) {
    if (Entry* e = Live(h)) e->autoKill = autoKill;
}

void TweenSystem::SetLink(TweenHandle h, Component& component) {
    Entry* e = Live(h);
    if (!e) return;
    // One link at a time: a second call replaces the first. The accessor's own link is separate
    // and still counts.
    e->link = &component;
    e->hasLink = true;
}

// Marking the tween as started stops Startup from replacing this value with the target's. It is
// written right away, so the target shows it even through a delay. Relative tweens take it as the
// base of their offset.
void TweenSystem::SetFrom(TweenHandle h, const glm::vec4& value) {
    Entry* e = Live(h);
    if (!e) return;
    BusyScope busy(*this);
    e->start = e->property == TweenProperty::Rotation ? QuatToVec(VecToQuat(value)) : value;
    e->started = true;
    Write(*e, e->start);
}

// Writes nothing, as the target already holds the value just read, and fires no onRewind.
void TweenSystem::SetStartFromCurrent(TweenHandle h) {
    Entry* e = Live(h);
    if (!e) return;
    e->start = Read(*e);
    e->started = true;
    e->position = 0;
    e->delayElapsed = 0;
    e->complete = false;
    e->backwards = false;
    e->playing = false;
}

void TweenSystem::ChangeEndValue(TweenHandle h, const glm::vec4& value) {
    // Shows when the value is next computed, so a paused or completed tween does not move yet. A
    // rotation needs no normalising here because Apply does it on use.
    if (Entry* e = Live(h)) e->to = value;
}

void TweenSystem::SetOnComplete(TweenHandle h, std::function<void()> callback) {
    Entry* e = Live(h);
    if (!e) return;
    // Copying the block keeps the other two callbacks and leaves untouched the one Fire may be
    // running from.
    auto c = e->callbacks ? std::make_shared<Callbacks>(*e->callbacks) : std::make_shared<Callbacks>();
    c->onComplete = std::move(callback);
    e->callbacks = std::move(c);
}

void TweenSystem::SetOnStep(TweenHandle h, std::function<void()> callback) {
    Entry* e = Live(h);
    if (!e) return;
    auto c = e->callbacks ? std::make_shared<Callbacks>(*e->callbacks) : std::make_shared<Callbacks>();
    // An empty function is accepted and switches the callback off, since Fire tests it before
    // calling.
    c->onStep = std::move(callback);
    e->callbacks = std::move(c);
}

void TweenSystem::SetOnRewind(TweenHandle h, std::function<void()> callback) {
    Entry* e = Live(h);
    if (!e) return;
    auto c = e->callbacks ? std::make_shared<Callbacks>(*e->callbacks) : std::make_shared<Callbacks>();
    c->onRewind = std::move(callback);
    // Takes effect from the next Fire; a callback already running finishes from the old block.
    e->callbacks = std::move(c);
}

}  // namespace Engine
