/*
 * Keeps colour keys sorted by time and blends between the two around a given time. The constructor
 * and AddKey both keep that order, which Evaluate relies on. ReadField builds a whole new gradient
 * from JSON and hands it over only when no key raised an error.
 */
#include "engine/render/Gradient.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Fields.h"

namespace Engine {

Gradient::Gradient(std::vector<Key> keys) : keys_(std::move(keys)) {
    // The stable sort keeps keys of equal time in their given order, so two keys at one time make
    // a hard step.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

void Gradient::AddKey(float time, const glm::vec4& color) {
    // upper_bound places a new key after those of equal time, matching the constructor.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Key& k) { return t < k.time; });
    keys_.insert(it, Key{time, color});
}

glm::vec4 Gradient::Evaluate(float t) const {
    if (keys_.empty()) return glm::vec4(1.0f);
    if (t <= keys_.front().time) return keys_.front().color;
    if (t >= keys_.back().time) return keys_.back().color;
    for (size_t i = 1; i < keys_.size(); ++i) {
        const Key& b = keys_[i];
        if (t <= b.time) {
            const Key& a = keys_[i - 1];
            float span = b.time - a.time;
            // With keys at 0.2 and 0.6, t = 0.3 gives 0.1 / 0.4 = 0.25.
            float f = span > 0 ? (t - a.time) / span : 1.0f;
            return glm::mix(a.color, b.color, f);
        }
    }
    // Reached when t is NaN, for which every comparison above is false.
    return keys_.back().color;
}

Gradient Gradient::Constant(const glm::vec4& color) {
    return Gradient({{0.0f, color}});
}

Gradient Gradient::Linear(const glm::vec4& from, const glm::vec4& to) {
    return Gradient({{0.0f, from}, {1.0f, to}});
}

std::string Gradient::FieldWhat() {
    return "a gradient: [[time, colour], ...]";
}

void Gradient::ReadField(const JsonReader& at, Gradient& out, const FieldContext& ctx) {
    JsonReader list = at;
    if (at.json().is_object()) {
        for (const auto& [key, value] : at.Members())
            if (key != "keys") at.Fail(key, "the field keys", "an unknown key");
        list = at.At("keys");
    }
    if (!list.json().is_array() || list.json().empty()) list.FailHere("a non-empty list of [time, colour] keys");
    std::vector<Key> keys;
    // The list may already hold problems from other fields, so only growth from here on counts.
    const size_t before = ctx.errors.size();
    for (const JsonReader& k : list.Elements()) {
        ctx.errors.Guard(k, [&] {
            if (!k.json().is_array() || k.json().size() != 2) k.FailHere("[time, colour]");
            const std::vector<JsonReader> pair = k.Elements();
            Key key;
            key.time = pair[0].AsFloat();
            FieldValue<glm::vec4>::Read(pair[1], key.color, ctx);
            keys.push_back(key);
        });
    }
    // After a problem, out keeps its former value.
    if (ctx.errors.size() == before) out = Gradient(std::move(keys));
}

}  // namespace Engine
