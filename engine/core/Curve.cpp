#include "engine/core/Curve.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"

namespace Engine {

void Curve::Sort() {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void Curve::AddKey(Keyframe k) {
    keys_.push_back(k);
    Sort();
}

namespace {
float WrapTime(float t, float start, float end, WrapMode mode) {
    float len = end - start;
    if (len <= 0) return start;
    switch (mode) {
        case WrapMode::Clamp:
            return std::clamp(t, start, end);
        case WrapMode::Loop: {
            float x = std::fmod(t - start, len);
            if (x < 0) x += len;
            return start + x;
        }
        case WrapMode::PingPong: {
            float x = std::fmod(t - start, 2 * len);
            if (x < 0) x += 2 * len;
            return start + (x <= len ? x : 2 * len - x);
        }
    }
    return t;
}
}  // namespace

float Curve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (keys_.size() == 1) return keys_[0].value;
    const float start = keys_.front().time, end = keys_.back().time;
    if (t < start)
        t = WrapTime(t, start, end, preWrap);
    else if (t > end)
        t = WrapTime(t, start, end, postWrap);
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
    if (it == keys_.begin()) return keys_.front().value;
    if (it == keys_.end()) return keys_.back().value;
    const Keyframe& a = *(it - 1);
    const Keyframe& b = *it;
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    float u = (t - a.time) / dt;
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
    return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

Curve Curve::Constant(float value) {
    return Curve({{0, value, 0, 0}, {1, value, 0, 0}});
}

namespace {
WrapMode ParseWrap(const JsonReader& r, const char* key) {
    std::string s = r.String(key, "clamp");
    if (s == "clamp" || s == "once") return WrapMode::Clamp;
    if (s == "loop") return WrapMode::Loop;
    if (s == "pingpong") return WrapMode::PingPong;
    r.Fail(key, "one of clamp, loop, pingpong", s);
    return WrapMode::Clamp;
}
// A number, or "inf" / "step" for a step; anything else is the key's error.
float Tangent(const JsonReader& key, const nlohmann::json& v) {
    if (v.is_string() && (v == "inf" || v == "step")) return INFINITY;
    if (!v.is_number() || !std::isfinite(v.get<float>()))
        key.FailHere("[time, value, inTangent?, outTangent?]: numbers, a tangent may be \"step\"");
    return v.get<float>();
}
}  // namespace

Curve Curve::FromJson(const nlohmann::json& j, const std::string& where) {
    JsonReader r(j, where);
    Curve c;
    for (const JsonReader& k : r.Array("keys")) {
        Keyframe kf;
        if (k.json().is_array()) {
            const auto& a = k.json();
            auto finite = [](const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<float>()); };
            if (a.size() < 2 || a.size() > 4 || !finite(a[0]) || !finite(a[1]))
                k.FailHere("[time, value, inTangent?, outTangent?] numbers");
            kf.time = a[0].get<float>();
            kf.value = a[1].get<float>();
            if (a.size() > 2) kf.inTangent = Tangent(k, a[2]);
            kf.outTangent = a.size() > 3 ? Tangent(k, a[3]) : kf.inTangent;
        } else {
            kf.time = k.Float("time");
            kf.value = k.Float("value");
            kf.inTangent = k.Float("in", 0.0f);
            kf.outTangent = k.Float("out", kf.inTangent);
        }
        c.keys_.push_back(kf);
    }
    if (c.keys_.empty()) r.Fail("keys", "at least one key", "an empty list");
    c.preWrap = ParseWrap(r, "preWrap");
    c.postWrap = ParseWrap(r, "postWrap");
    c.Sort();
    return c;
}

}  // namespace Engine
