#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace Engine {

void AnimatorController::AddState(AnimationClip clip) {
    std::string name = clip.name;
    states_[name] = std::move(clip);
}

const AnimationClip* AnimatorController::Find(std::string_view state) const {
    auto it = states_.find(state);
    return it == states_.end() ? nullptr : &it->second;
}

namespace {
constexpr std::string_view kChannelList = "one of localPosition.x/y/z, localEulerAngles.x/y/z, localScale.x/y/z";

AnimationTrack ReadTrack(const JsonReader& r) {
    AnimationTrack t;
    t.path = r.String("path", "");
    const std::string channel = r.String("channel");
    auto parsed = ParseAnimChannel(channel);
    if (!parsed) r.Fail("channel", kChannelList, "\"" + channel + "\"");
    t.channel = *parsed;
    if (!r.Has("keys")) r.Fail("keys", "a list of keys", "nothing (missing)");
    // The keys of a track are the keys of a Curve; reuse its reader (and its errors).
    nlohmann::json curve = {{"keys", r.json().at("keys")}};
    t.curve = Curve::FromJson(curve, r.file() + ": " + r.path());
    return t;
}
}  // namespace

AnimatorController AnimatorController::FromJson(const nlohmann::json& j, const std::string& file) {
    JsonReader root(j, file);
    AnimatorController c;
    JsonReader states = root.Child("states");
    for (const auto& [name, s] : states.Members()) {
        AnimationClip clip;
        clip.name = name;
        clip.loop = s.Bool("loop", false);
        clip.speed = s.Float("speed", 1.0f);
        clip.next = s.String("next", "");
        for (const JsonReader& tr : s.Array("tracks")) clip.tracks.push_back(ReadTrack(tr));
        float lastKey = 0.0f;
        for (const AnimationTrack& t : clip.tracks)
            if (!t.curve.empty()) lastKey = std::max(lastKey, t.curve.keys().back().time);
        clip.length = s.Float("length", lastKey);
        // A clip of no length would loop or chain forever within one frame.
        if (!(clip.length > 0.0f)) s.Fail("length", "seconds above 0", std::to_string(clip.length));
        if (!(clip.speed >= 0.0f)) s.Fail("speed", "0 or more", std::to_string(clip.speed));
        c.states_[name] = std::move(clip);
    }
    for (const auto& [name, s] : states.Members()) {
        const std::string& next = c.states_[name].next;
        if (!next.empty() && !c.Has(next)) s.Fail("next", "the name of a state", "\"" + next + "\"");
    }
    c.default_ = root.String("default", "");
    if (!c.default_.empty() && !c.Has(c.default_))
        root.Fail("default", "the name of a state", "\"" + c.default_ + "\"");
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& relative) {
    try {
        return std::make_shared<const AnimatorController>(FromJson(Content::Load(relative), "content/" + relative));
    } catch (const ContentError& e) {
        Log::Error(e.what());
        return std::make_shared<const AnimatorController>();
    }
}

}  // namespace Engine
