/*
 * Reads a tween from JSON through one table that names each key, checks its value and then checks
 * the fields against each other. Applying the table fills a tween and takes the error list; if it
 * fails, no tween is returned. The start and end values depend on the property, whose component
 * count decides how many numbers they need.
 */
#include "engine/tween/AuthoredTween.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Curve.h"
#include "engine/core/Fields.h"
#include "engine/tween/TweenSystem.h"

namespace Engine {

namespace {

// components must be at most 4, the size of the vector, and the places beyond it stay 0. With 3,
// the number 2 gives (2, 2, 2, 0), the array [1, 2, 3] gives (1, 2, 3, 0), and [1, 2] is refused.
glm::vec4 ReadValue(const JsonReader& at, int components) {
    const nlohmann::json& v = at.json();
    glm::vec4 out(0.0f);
    if (v.is_number()) {
        // One number sets every component: a uniform scale, a single alpha.
        const float x = at.AsFloat();
        for (int i = 0; i < components; ++i) out[i] = x;
        return out;
    }
    const std::string expected =
        components == 1 ? "a number" : "a number or [" + std::to_string(components) + " numbers]";
    if (!v.is_array() || static_cast<int>(v.size()) != components) at.FailHere(expected);
    const std::vector<JsonReader> e = at.Elements();
    for (int i = 0; i < components; ++i) {
        if (!e[static_cast<size_t>(i)].json().is_number()) at.FailHere(expected);
        out[i] = e[static_cast<size_t>(i)].AsFloat();
    }
    return out;
}

// "to" and "from" have as many numbers as the property; a property that is
// not known is reported on its own key.
Fields<AuthoredTween>::Reader Value(std::optional<glm::vec4> AuthoredTween::*member) {
    return [member](const JsonReader& v, AuthoredTween& t, const FieldContext&) {
        // Uses the property already read into t, so the table must list "property" ahead of "to"
        // and "from". A count of 0 skips the value, because without a known property there is no
        // length to check it against.
        const int components = TweenSystem::PropertyComponents(t.property);
        if (components > 0) t.*member = ReadValue(v, components);
    };
}

constexpr std::pair<std::string_view, LoopType> kLoopTypes[] = {
    {"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental}};

}  // namespace

// The unnamed argument serves to pick the overload by type. The list is built once, on the first
// call.
EnumNames<Ease> FieldEnumNames(Ease) {
    // Custom is what a "curve" makes, never written as an ease.
    static const auto names = [] {
        std::vector<std::pair<std::string_view, Ease>> out;
        for (Ease e : Easing::kBuiltIn) out.emplace_back(Easing::Name(e), e);
        return out;
    }();
    return {names};
}

EnumNames<LoopType> FieldEnumNames(LoopType) {
    return {kLoopTypes};
}

const Fields<AuthoredTween>& AuthoredTween::AuthoredFields() {
    using T = AuthoredTween;
    static const Fields<T> fields =
        Fields<T>()
            .Add("id", &T::id)
            .Add("target", &T::target)
            .Add("property", &T::property, Required(),
                 Expect{"a tween property (position, localPosition, rotation, localEulerAngles, localScale or a "
                        "registered one)",
                        [](const std::string& p) { return TweenSystem::PropertyComponents(p) > 0; }})
            .Custom("to", Value(&T::to))
            .Custom("from", Value(&T::from))
            .Add("duration", &T::duration, Required(), AtLeast(0))
            .Add("delay", &T::delay, AtLeast(0))
            .Custom("curve",  // before "ease": with both, "ease" then takes the curve's place
                    [](const JsonReader& v, T& t, const FieldContext& ctx) {
                        if (!v.json().is_object()) v.FailHere("a curve {\"keys\": [...]}");
                        Curve c;
                        Curve::ReadField(v, c, ctx);
                        // Shared and const, so copies of the tween use one curve and cannot change
                        // it through this pointer.
                        t.curve = std::make_shared<const Curve>(std::move(c));
                        t.ease = Ease::Custom;
                    })
            .Add("ease", &T::ease)
            .Add("loops", &T::loops, Expect{"-1 (forever) or a count above 0", [](int n) { return n == -1 || n > 0; }})
            .Add("loopType", &T::loopType)
            .Add("relative", &T::relative)
            .Add("ignoreTimeScale", &T::ignoreTimeScale)
            .Add("autoPlay", &T::autoPlay)
            .Add("autoKill", &T::autoKill)
            .Rule("to",
                  [](const T& t) -> std::optional<std::string> {
                      // A start value alone is enough; with neither, the tween has nothing to move
                      // from or to.
                      if (!t.to && !t.from) return "an end value (or a \"from\" start value)";
                      // A relative tween needs "to" because that is where its offset is written,
                      // so "from" alone does not do.
                      if (t.relative && !t.to) return "an offset for a relative tween";
                      return std::nullopt;
                  })
            .Rule("ease",
                  [](const T& t) -> std::optional<std::string> {
                      // Reading the curve set ease to Custom. Any other value at this point means
                      // an "ease" key was read after it and replaced that.
                      if (t.curve && t.ease != Ease::Custom) return "either \"ease\" or \"curve\", not both";
                      return std::nullopt;
                  })
            .Rule("duration", [](const T& t) -> std::optional<std::string> {
                // A duration of 0 is allowed with a counted loop, but endless passes of no length
                // would never use up any time.
                if (t.loops == -1 && t.duration <= 0.0f) return "seconds above 0 for an endless loop";
                return std::nullopt;
            });
    return fields;
}

std::optional<AuthoredTween> AuthoredTween::FromJson(const JsonReader& r, ContentErrors& errors) {
    AuthoredTween t;
    if (!AuthoredFields().Apply(r, t, errors)) return std::nullopt;
    return t;
}

}  // namespace Engine
