#pragma once
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Object.h"
#include "engine/core/SceneSystem.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenQuery.h"

namespace Engine {

class ContentErrors;

class Component;
class Curve;
class GameObject;
class Scene;

// Getter and setter of a custom tweened value, as four floats (a float uses x,
// a 2-vector x and y, and so on).
struct TweenAccessor {
    std::function<glm::vec4()> get;
    std::function<void(const glm::vec4&)> set;
    int components = 1;    // 1..4
    Weak<Component> link;  // the tween also dies with this component when set
};

// The scene's tweens. Advanced once a frame after LateUpdate (OnTweens), on
// scaled time or, per tween, on unscaled time. Every tween has a target object
// and dies with it. Callbacks may create, kill or control any tween: tweens
// created during the pass first run on the next one, and killed ones are
// removed once the pass is over.
class TweenSystem : public SceneSystem {
public:
    TweenSystem();
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    // The scene's tween system; adds one when the scene has none yet.
    static TweenSystem& Of(Scene& scene);

    // Transform tweens.
    Tween Move(GameObject& target, const glm::vec3& to, float duration);                   // world position
    Tween MoveLocal(GameObject& target, const glm::vec3& to, float duration);              // local position
    Tween Rotate(GameObject& target, const glm::quat& to, float duration);                 // world rotation, slerp
    Tween RotateLocalEuler(GameObject& target, const glm::vec3& degrees, float duration);  // kept as set
    Tween ScaleTo(GameObject& target, const glm::vec3& to, float duration);                // local scale
    Tween ScaleTo(GameObject& target, float uniform, float duration);
    // Any transform property; Rotation takes Euler degrees in xyz.
    Tween To(GameObject& target, TweenProperty property, const glm::vec4& to, float duration);

    // Values reached through callbacks (colours, alpha, interface positions).
    Tween ToFloat(GameObject& target, std::function<float()> get, std::function<void(float)> set, float to,
                  float duration);
    Tween ToVec2(GameObject& target, std::function<glm::vec2()> get, std::function<void(glm::vec2)> set,
                 const glm::vec2& to, float duration);
    Tween ToVec3(GameObject& target, std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                 const glm::vec3& to, float duration);
    Tween ToVec4(GameObject& target, std::function<glm::vec4()> get, std::function<void(glm::vec4)> set,
                 const glm::vec4& to, float duration);
    // Setter only, from a given start.
    Tween FromToFloat(GameObject& target, std::function<void(float)> set, float from, float to, float duration);
    Tween FromToVec2(GameObject& target, std::function<void(glm::vec2)> set, const glm::vec2& from, const glm::vec2& to,
                     float duration);
    Tween FromToVec3(GameObject& target, std::function<void(glm::vec3)> set, const glm::vec3& from, const glm::vec3& to,
                     float duration);
    Tween FromToVec4(GameObject& target, std::function<void(glm::vec4)> set, const glm::vec4& from, const glm::vec4& to,
                     float duration);
    Tween ToCustom(GameObject& target, TweenAccessor accessor, const glm::vec4& to, float duration);

    // Named properties that authored tweens may drive besides the transform ones
    // ("position", "localPosition", "rotation", "localEulerAngles", "localScale"),
    // e.g. the interface layer registers "anchoredPosition", "alpha", "color".
    // The binder fills the accessor for an object, or returns false when the
    // object cannot carry that property. Process-wide; registering a name again
    // replaces it.
    using PropertyBinder = std::function<bool(GameObject&, TweenAccessor&)>;
    static void RegisterProperty(const std::string& name, int components, PropertyBinder binder);
    static bool HasProperty(std::string_view name);
    // Parses a property name: a transform property, or Custom with the accessor
    // bound for `target` (false when the name is unknown or cannot bind).
    static bool ResolveProperty(std::string_view name, GameObject& target, TweenProperty& property,
                                TweenAccessor& accessor);
    // Number of value components of a property name (0 when unknown).
    static int PropertyComponents(std::string_view name);

    // Authored tweens: one object or an array of them, or {"tweens": [...]},
    // each {"id", "target" (object name, or "Parent/Child"), "property", "to" and/or
    // "from", "duration", "ease", "delay", "loops", "loopType", "relative",
    // "ignoreTimeScale", "autoPlay", "autoKill", "curve"}. Each becomes a
    // TweenAnimation on its target object. A bad entry is skipped, its lines
    // (file and path) in `errors`; returns the number loaded.
    int LoadAuthored(const nlohmann::json& j, Scene& scene, const std::string& file, ContentErrors& errors);
    // Reads content/<relative> and loads it; a missing or broken file is a line in `errors`.
    int LoadAuthoredFile(const std::string& relative, Scene& scene, ContentErrors& errors);

    // Operations by id, by target object or both; each returns how many tweens it reached.
    int Play(const TweenQuery& q);
    int Pause(const TweenQuery& q);
    int Restart(const TweenQuery& q, bool includeDelay = true);
    int Rewind(const TweenQuery& q);
    int Complete(const TweenQuery& q);
    int PlayForward(const TweenQuery& q);
    int PlayBackwards(const TweenQuery& q);
    int Kill(const TweenQuery& q, bool complete = false);
    // The longest Duration among the matching tweens (all loops; delay added when asked).
    float Duration(const TweenQuery& q, bool includeDelay = false) const;
    bool IsPlaying(const TweenQuery& q) const;
    int Count(const TweenQuery& q) const;
    std::vector<Tween> Find(const TweenQuery& q);

    int ActiveCount() const;
    void KillAll();

    // Per-handle control, used by Tween.
    bool IsActive(TweenHandle h) const;
    void Play(TweenHandle h);
    void Pause(TweenHandle h);
    void Restart(TweenHandle h, bool includeDelay = true);
    void Rewind(TweenHandle h);
    void Complete(TweenHandle h);
    void PlayForward(TweenHandle h);
    void PlayBackwards(TweenHandle h);
    void Kill(TweenHandle h, bool complete = false);
    bool IsPlaying(TweenHandle h) const;
    bool IsComplete(TweenHandle h) const;
    bool IsBackwards(TweenHandle h) const;
    float Duration(TweenHandle h, bool includeLoops = true) const;
    float Delay(TweenHandle h) const;
    float Elapsed(TweenHandle h) const;
    const std::string* Id(TweenHandle h) const;
    GameObject* Target(TweenHandle h) const;

    // Per-handle settings, used by Tween.
    void SetEase(TweenHandle h, Ease ease, const Curve* custom);
    void SetDelay(TweenHandle h, float seconds);
    void SetLoops(TweenHandle h, int count, LoopType type);
    void SetId(TweenHandle h, std::string_view id);
    void SetRelative(TweenHandle h, bool relative);
    void SetIgnoreTimeScale(TweenHandle h, bool ignore);
    void SetAutoKill(TweenHandle h, bool autoKill);
    void SetLink(TweenHandle h, Component& component);
    void SetFrom(TweenHandle h, const glm::vec4& value);
    void SetStartFromCurrent(TweenHandle h);
    void ChangeEndValue(TweenHandle h, const glm::vec4& value);
    void SetOnComplete(TweenHandle h, std::function<void()> callback);
    void SetOnStep(TweenHandle h, std::function<void()> callback);
    void SetOnRewind(TweenHandle h, std::function<void()> callback);

    // Advances every tween by one frame (the scene calls this after LateUpdate).
    void OnTweens(float scaledDt, float unscaledDt) override;
    void OnSceneTeardown() override;

private:
    struct Callbacks;
    struct Entry;
    struct Slot;

    Tween Create(GameObject& target, TweenProperty property, TweenAccessor accessor, const glm::vec4& to,
                 float duration);
    Entry* Live(TweenHandle h);
    const Entry* Live(TweenHandle h) const;
    bool Matches(const Entry& e, const TweenQuery& q) const;
    template <class Fn>
    int ForEach(const TweenQuery& q, Fn&& fn);

    bool TargetAlive(const Entry& e) const;
    glm::vec4 Read(const Entry& e) const;
    void Write(Entry& e, const glm::vec4& v);
    void Startup(Entry& e);
    void Apply(Entry& e);  // writes the value for e's position
    void Advance(Entry& e, double dt);
    void DoComplete(Entry& e);
    void DoRewind(Entry& e, bool fire);
    void MarkKilled(Entry& e);
    void Fire(Entry& e, int which);
    void Compact();
    struct BusyScope;

    std::vector<std::unique_ptr<Slot>> slots_;  // stable addresses: callbacks may add tweens
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> order_;  // live slots, creation order
    uint64_t pass_ = 0;
    int busy_ = 0;
    bool dirty_ = false;
};

}  // namespace Engine
