#include "engine/tween/AuthoredTween.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Curve.h"
#include "engine/tween/TweenSystem.h"

namespace Engine {

namespace {
constexpr std::string_view kKnownKeys[] = {
    "id",       "target",   "property",        "to",       "from",    "duration", "delay", "ease", "curve", "loops",
    "loopType", "relative", "ignoreTimeScale", "autoPlay", "autoKill"};

std::string EaseList() {
    std::string s;
    for (Ease e : Easing::kBuiltIn) {
        if (!s.empty()) s += ", ";
        s += Easing::Name(e);
    }
    return "one of " + s;
}

glm::vec4 ReadValue(const JsonReader& r, std::string_view key, int components) {
    const nlohmann::json& v = r.json().at(std::string(key));
    glm::vec4 out(0.0f);
    if (v.is_number()) {
        // One number sets every component: a uniform scale, a single alpha.
        float x = v.get<float>();
        for (int i = 0; i < components; ++i) out[i] = x;
        return out;
    }
    const std::string expected =
        components == 1 ? "a number" : "a number or [" + std::to_string(components) + " numbers]";
    if (!v.is_array() || static_cast<int>(v.size()) != components) r.Fail(key, expected, JsonReader::Describe(v));
    for (int i = 0; i < components; ++i) {
        if (!v[static_cast<size_t>(i)].is_number()) r.Fail(key, expected, JsonReader::Describe(v));
        out[i] = v[static_cast<size_t>(i)].get<float>();
    }
    return out;
}
}  // namespace

AuthoredTween AuthoredTween::FromJson(const nlohmann::json& j, const std::string& file, const std::string& path) {
    return FromJson(JsonReader(j, file, path));
}

AuthoredTween AuthoredTween::FromJson(const JsonReader& r) {
    if (!r.json().is_object()) r.FailHere("a tween object");
    for (const auto& [key, value] : r.json().items()) {
        bool known = key.starts_with("_") || key == "comment";
        for (std::string_view k : kKnownKeys) known = known || k == key;
        // A misspelt field would silently fall back to its default: name it instead.
        if (!known)
            r.Fail(key, "a tween field (id, target, property, to, from, duration, ease, ...)", "\"" + key + "\"");
    }
    AuthoredTween t;
    t.id = r.String("id", "");
    t.target = r.String("target", "");
    t.property = r.String("property");
    const int components = TweenSystem::PropertyComponents(t.property);
    if (components == 0)
        r.Fail("property",
               "a tween property (position, localPosition, rotation, localEulerAngles, localScale or a registered one)",
               "\"" + t.property + "\"");
    if (r.Has("to")) t.to = ReadValue(r, "to", components);
    if (r.Has("from")) t.from = ReadValue(r, "from", components);
    if (!t.to && !t.from) r.Fail("to", "an end value (or a \"from\" start value)", "nothing (missing)");

    t.duration = r.Float("duration");
    if (!(t.duration >= 0.0f)) r.Fail("duration", "seconds, 0 or more", std::to_string(t.duration));
    t.delay = r.Float("delay", 0.0f);
    if (!(t.delay >= 0.0f)) r.Fail("delay", "seconds, 0 or more", std::to_string(t.delay));

    if (auto curve = r.OptionalChild("curve")) {
        t.curve = std::make_shared<const Curve>(Curve::FromJson(curve->json(), r.file() + ": " + curve->path()));
        t.ease = Ease::Custom;
        if (r.Has("ease")) r.Fail("ease", "either \"ease\" or \"curve\", not both", "both");
    } else {
        const std::string ease = r.String("ease", "OutQuad");
        auto parsed = Easing::Parse(ease);
        if (!parsed || *parsed == Ease::Custom) r.Fail("ease", EaseList(), "\"" + ease + "\"");
        t.ease = *parsed;
    }

    t.loops = r.Int("loops", 1);
    if (t.loops == 0 || t.loops < -1) r.Fail("loops", "-1 (forever) or a count above 0", std::to_string(t.loops));
    if (t.loops == -1 && t.duration <= 0.0f) r.Fail("duration", "seconds above 0 for an endless loop", "0");
    const std::string loopType = r.String("loopType", "Restart");
    if (loopType == "Restart")
        t.loopType = LoopType::Restart;
    else if (loopType == "Yoyo")
        t.loopType = LoopType::Yoyo;
    else if (loopType == "Incremental")
        t.loopType = LoopType::Incremental;
    else
        r.Fail("loopType", "one of Restart, Yoyo, Incremental", "\"" + loopType + "\"");

    t.relative = r.Bool("relative", false);
    if (t.relative && !t.to) r.Fail("to", "an offset for a relative tween", "nothing (missing)");
    t.ignoreTimeScale = r.Bool("ignoreTimeScale", false);
    t.autoPlay = r.Bool("autoPlay", true);
    t.autoKill = r.Bool("autoKill", false);
    return t;
}

}  // namespace Engine
