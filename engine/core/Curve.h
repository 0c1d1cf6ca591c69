#pragma once
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

enum class WrapMode { Clamp, Loop, PingPong };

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

    // {"keys": [[time, value, inTangent, outTangent], ...] or [{"time":..,"value":..,"in":..,"out":..}],
    //  "preWrap": "clamp|loop|pingpong", "postWrap": ...}. Throws ContentError with `where` in it.
    static Curve FromJson(const nlohmann::json& j, const std::string& where);

private:
    void Sort();
    std::vector<Keyframe> keys_;
};

}  // namespace Engine
