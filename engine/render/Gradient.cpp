#include "engine/render/Gradient.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"

namespace Engine {

Gradient::Gradient(std::vector<Key> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

void Gradient::AddKey(float time, const glm::vec4& color) {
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
            float f = span > 0 ? (t - a.time) / span : 1.0f;
            return glm::mix(a.color, b.color, f);
        }
    }
    return keys_.back().color;
}

Gradient Gradient::Constant(const glm::vec4& color) {
    return Gradient({{0.0f, color}});
}

Gradient Gradient::Linear(const glm::vec4& from, const glm::vec4& to) {
    return Gradient({{0.0f, from}, {1.0f, to}});
}

Gradient Gradient::FromJson(const nlohmann::json& j, const std::string& where) {
    const nlohmann::json* list = &j;
    if (j.is_object()) {
        if (!j.contains("keys")) throw ContentError(where + ": expected a \"keys\" array in the gradient");
        list = &j["keys"];
    }
    if (!list->is_array() || list->empty())
        throw ContentError(where + ": expected a non-empty array of [time, colour] keys, found " +
                           JsonReader::Describe(*list));
    std::vector<Key> keys;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& k = (*list)[i];
        std::string at = where + "/" + std::to_string(i);
        if (!k.is_array() || k.size() != 2 || !k[0].is_number())
            throw ContentError(at + ": expected [time, colour], found " + JsonReader::Describe(k));
        bool ok = false;
        glm::vec4 c = JsonReader::ParseColor(k[1], ok);
        if (!ok) throw ContentError(at + "/1: expected a colour, found " + JsonReader::Describe(k[1]));
        keys.push_back({k[0].get<float>(), c});
    }
    return Gradient(std::move(keys));
}

}  // namespace Engine
