/*
 * Keeps clips by state name and builds such a set from JSON. Reading goes in two stages: the field
 * descriptions fill a plain struct, then the states are checked against each other and missing
 * lengths are worked out. Problems go to the caller's error list, and FromJson gives a controller
 * only if that list did not grow.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Fields.h"

namespace Engine {

void AnimatorController::AddState(AnimationClip clip) {
    // The name is copied out because the clip is moved from on the next line. A state already
    // stored under that name is replaced.
    std::string name = clip.name;
    states_[name] = std::move(clip);
}

const AnimationClip* AnimatorController::Find(std::string_view state) const {
    auto it = states_.find(state);
    return it == states_.end() ? nullptr : &it->second;
}

namespace {
// The file as authored: {"states": {name: clip, ...}, "default": name}.
struct ControllerFile {
    std::map<std::string, AnimationClip, std::less<>> states;
    std::string defaultState;

    static const Fields<ControllerFile>& AuthoredFields() {
        static const Fields<ControllerFile> fields = Fields<ControllerFile>()
                                                         .Add("states", &ControllerFile::states, Required())
                                                         .Add("default", &ControllerFile::defaultState);
        return fields;
    }
};
}  // namespace

std::optional<AnimatorController> AnimatorController::FromJson(const JsonReader& r, ContentErrors& errors) {
    // The list may already hold errors from other content, so success is judged by growth, not by
    // emptiness.
    const size_t before = errors.size();
    ControllerFile file;
    ControllerFile::AuthoredFields().Apply(r, file, errors);
    if (errors.size() != before) return std::nullopt;
    const JsonReader states = r.At("states");
    AnimatorController c;
    for (auto& [name, clip] : file.states) {
        const JsonReader s = states.At(name);
        clip.name = name;
        // Without a length the clip lasts until its last key.
        if (!s.Has("length")) {
            // With last keys at 0.5 and 1.2 the length becomes 1.2. Taking each curve's last key
            // relies on keys being in time order. If no key lies after 0, the length stays 0 and
            // is reported.
            float lastKey = 0.0f;
            for (const AnimationTrack& t : clip.tracks)
                if (!t.curve.empty()) lastKey = std::max(lastKey, t.curve.keys().back().time);
            clip.length = lastKey;
            if (!(clip.length > 0.0f)) errors.Add(s.ErrorAt("length", "seconds above 0", "nothing (missing)"));
        }
        // Checked against the whole file, so a state may name one authored later, or itself.
        if (!clip.next.empty() && !file.states.count(clip.next))
            errors.Add(s.At("next").ErrorHere("the name of a state"));
        c.states_[name] = clip;
    }
    c.default_ = file.defaultState;
    // An empty default is allowed: the animator then stays idle until Play is called.
    if (!c.default_.empty() && !c.Has(c.default_)) errors.Add(r.At("default").ErrorHere("the name of a state"));
    if (errors.size() != before) return std::nullopt;
    return c;
}

// The result is never null. On failure it is a default-constructed controller, and the reasons are
// in `errors`.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& relative, ContentErrors& errors) {
    if (std::optional<nlohmann::json> j = Content::LoadChecked(relative, errors))
        if (auto c = FromJson(JsonReader(*j, Content::Name(relative)), errors))
            return std::make_shared<const AnimatorController>(std::move(*c));
    return std::make_shared<const AnimatorController>();
}

}  // namespace Engine
