/*
 * Evaluates keyed curves and reads them from content. Evaluate first brings a time outside the
 * keys back into their span, then blends the two keys around it, which needs `keys_` sorted by
 * time; the constructor, AddKey and ReadKeys each sort for that reason. On the content side,
 * ReadField takes a curve name or an inline object, and the inline object goes through
 * AuthoredFields to ReadKeys and ReadKey.
 */
#include "engine/core/Curve.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Fields.h"

namespace Engine {

void Curve::Sort() {
    // Stable, so keys that share a time keep the order they were given in, and AddKey puts a new
    // key after those already at its time. Evaluate's result at that time depends on this.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void Curve::AddKey(Keyframe k) {
    keys_.push_back(k);
    Sort();
}

namespace {
float WrapTime(float t, float start, float end, WrapMode mode) {
    float len = end - start;
    // Keys that all share one time leave no span, and fmod by zero would give NaN.
    if (len <= 0) return start;
    switch (mode) {
        case WrapMode::Clamp:
            return std::clamp(t, start, end);
        case WrapMode::Loop: {
            // fmod keeps the sign of its first argument, hence the correction below. With keys
            // from 1 to 3, t = 0 gives -1, then 1, and so time 2.
            float x = std::fmod(t - start, len);
            if (x < 0) x += len;
            return start + x;
        }
        case WrapMode::PingPong: {
            // One period runs there and back, so it is twice the span. With keys from 1 to 3, t =
            // 4 gives x = 3, past the span of 2, and folds back to 4 - 3 = 1, which is time 2.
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
    // Only times strictly outside are wrapped, so a looping curve still gives its last key's value
    // exactly at `end`.
    const float start = keys_.front().time, end = keys_.back().time;
    if (t < start)
        t = WrapTime(t, start, end, preWrap);
    else if (t > end)
        t = WrapTime(t, start, end, postWrap);
    // Finds the first key later than t, so at a key's own time that key is `a`. Where several
    // share the time, the last of them counts.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
    if (it == keys_.begin()) return keys_.front().value;
    if (it == keys_.end()) return keys_.back().value;
    const Keyframe& a = *(it - 1);
    const Keyframe& b = *it;
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    // Holds `a`'s value until `b`'s time. This must come before the blend, where an infinite
    // tangent times a zero weight would give NaN.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    float u = (t - a.time) / dt;
    float u2 = u * u, u3 = u2 * u;
    float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
    // Tangents are slopes per unit of time, so `dt` scales them to the 0..1 range of u. Keys (0,
    // 0) and (2, 4) with slopes of 2 give 0.5 + 2 - 0.5 = 2 at t = 1.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // The same slope at both ends makes the blend a straight line; equal times get 0 rather than a
    // division by zero.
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

constexpr std::pair<std::string_view, WrapMode> kWrapNames[] = {
    {"clamp", WrapMode::Clamp}, {"once", WrapMode::Clamp}, {"loop", WrapMode::Loop}, {"pingpong", WrapMode::PingPong}};

constexpr std::string_view kTangent = "a number, \"inf\" or \"step\"";

float Tangent(const JsonReader& v) {
    if (v.json().is_string() && (v.json() == "inf" || v.json() == "step")) return INFINITY;
    if (!v.json().is_number()) v.FailHere(kTangent);
    return v.AsFloat();
}

// [time, value, inTangent?, outTangent?] or {"time", "value", "in", "out"}; out defaults to in.
Keyframe ReadKey(const JsonReader& k) {
    Keyframe kf;
    if (k.json().is_array()) {
        const std::vector<JsonReader> a = k.Elements();
        if (a.size() < 2 || a.size() > 4) k.FailHere("[time, value, inTangent?, outTangent?]");
        kf.time = a[0].AsFloat();
        kf.value = a[1].AsFloat();
        if (a.size() > 2) kf.inTangent = Tangent(a[2]);
        kf.outTangent = a.size() > 3 ? Tangent(a[3]) : kf.inTangent;
        return kf;
    }
    if (!k.json().is_object()) k.FailHere("a key: [time, value, inTangent?, outTangent?] or {\"time\", \"value\"}");
    // Checked by hand because keys are not read through Fields; a misspelt tangent would otherwise
    // pass unnoticed.
    for (const auto& [key, value] : k.Members())
        if (key != "time" && key != "value" && key != "in" && key != "out")
            k.Fail(key, "one of the fields time, value, in, out", "an unknown key");
    kf.time = k.At("time").AsFloat();
    kf.value = k.At("value").AsFloat();
    if (k.Has("in")) kf.inTangent = Tangent(k.At("in"));
    kf.outTangent = k.Has("out") ? Tangent(k.At("out")) : kf.inTangent;
    return kf;
}

}  // namespace

EnumNames<WrapMode> FieldEnumNames(WrapMode) {
    // EnumNames holds only a span, so the table must outlive it, as this namespace-scope array
    // does.
    return {kWrapNames};
}

const Fields<Curve>& Curve::AuthoredFields() {
    static const Fields<Curve> fields = Fields<Curve>()
                                            .Custom("keys", &Curve::ReadKeys, "a list of keys")
                                            .Add("preWrap", &Curve::preWrap)
                                            .Add("postWrap", &Curve::postWrap);
    return fields;
}

void Curve::ReadKeys(const JsonReader& v, Curve& into, const FieldContext& ctx) {
    std::vector<Keyframe> keys;
    const size_t before = ctx.errors.size();
    // Each key has its own guard, so one bad key does not hide the next. The guard swallows the
    // exception, so the error count is what tells whether to keep the list; on any new line `into`
    // keeps its old keys.
    for (const JsonReader& k : v.Elements()) ctx.errors.Guard(k, [&] { keys.push_back(ReadKey(k)); });
    if (v.json().empty()) v.FailHere("at least one key");
    if (ctx.errors.size() != before) return;
    into.keys_ = std::move(keys);
    into.Sort();
}

std::string Curve::FieldWhat() {
    return "a curve (the name of a curve or {\"keys\": [...]})";
}

void Curve::ReadField(const JsonReader& at, Curve& out, const FieldContext& ctx) {
    if (at.json().is_string()) {
        const std::string name = at.AsString();
        auto found = ctx.curves ? ctx.curves->find(name) : CurveSet::const_iterator();
        // The next line dereferences `found`, so this relies on FailHere not returning.
        if (!ctx.curves || found == ctx.curves->end()) at.FailHere("the name of a curve in the curve file");
        out = found->second;
        return;
    }
    if (!at.json().is_object()) at.FailHere(FieldWhat());
    // Inline: a fresh curve, not the default's keys with the content's on top.
    Curve c;
    if (AuthoredFields().Apply(at, c, ctx)) out = std::move(c);
}

std::optional<Curve> Curve::Read(const JsonReader& r, ContentErrors& errors) {
    Curve c;
    const size_t before = errors.size();
    // No curve set is given, so a curve name is an error here.
    FieldContext ctx{errors};
    errors.Guard(r, [&] { ReadField(r, c, ctx); });
    if (errors.size() != before) return std::nullopt;
    return c;
}

}  // namespace Engine
