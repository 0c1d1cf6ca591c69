#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EnumNames.h"

namespace Engine {

class ContentErrors;
class JsonReader;
struct FieldContext;
template <class T>
class Fields;

enum class WrapMode { Clamp, Loop, PingPong };
EnumNames<WrapMode> FieldEnumNames(WrapMode);

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// A keyed cubic Hermite curve. Outside its keys it clamps, loops or ping-pongs
// (before and after separately). An infinite tangent makes a step.
class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { Sort(); }

    float Evaluate(float t) const;
    const std::vector<Keyframe>& keys() const { return keys_; }
    void AddKey(Keyframe k);
    bool empty() const { return keys_.empty(); }
    float Duration() const { return keys_.empty() ? 0.0f : keys_.back().time - keys_.front().time; }

    WrapMode preWrap = WrapMode::Clamp;
    WrapMode postWrap = WrapMode::Clamp;

    static Curve Linear(float t0, float v0, float t1, float v1);
    static Curve EaseInOut(float t0, float v0, float t1, float v1);
    static Curve Constant(float value);

    // As content writes it: {"keys": [[time, value, inTangent?, outTangent?], ...]
    // (or {"time", "value", "in", "out"} objects), "preWrap": "clamp", "loop" or
    // "pingpong", "postWrap": ...}. A tangent may be "inf" or "step" for a step.
    // As a field it may also be the name of a curve of the context's curve set.
    static const Fields<Curve>& AuthoredFields();
    static void ReadField(const JsonReader& at, Curve& out, const FieldContext& ctx);
    static std::string FieldWhat();
    // The "keys" list alone, into `into` (an animation track's keys).
    static void ReadKeys(const JsonReader& keys, Curve& into, const FieldContext& ctx);
    // An inline curve; problems go to `errors` and give nothing.
    static std::optional<Curve> Read(const JsonReader& r, ContentErrors& errors);

private:
    void Sort();
    std::vector<Keyframe> keys_;
};

}  // namespace Engine
