#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/AnimationClip.h"

namespace Engine {

// The states of an animator, authored in content:
//   {"states": {"Idle": {"loop": true, "length": 1.0,
//                        "tracks": [{"path": "Body", "channel": "localScale.y",
//                                    "keys": [[0, 1], [0.5, 1.04], [1, 1]]}]},
//               "Jump": {"length": 0.4, "next": "Idle", "tracks": [...]}},
//    "default": "Idle"}
// Keys are [time, value] or [time, value, inTangent, outTangent] (or the Curve
// object form). "length" defaults to the last key time; "speed" to 1.
class AnimatorController {
public:
    AnimatorController() = default;

    void AddState(AnimationClip clip);
    const AnimationClip* Find(std::string_view state) const;
    bool Has(std::string_view state) const { return Find(state) != nullptr; }
    const std::map<std::string, AnimationClip, std::less<>>& states() const { return states_; }
    const std::string& defaultState() const { return default_; }
    void SetDefaultState(std::string state) { default_ = std::move(state); }

    // Throws ContentError naming the file and the path (unknown channel, a
    // "next" or "default" that names no state, a length not above 0, ...).
    static AnimatorController FromJson(const nlohmann::json& j, const std::string& file);
    // Reads content/<relative>. A missing or broken file is logged and gives an
    // empty controller (the animator then does nothing).
    static std::shared_ptr<const AnimatorController> Load(const std::string& relative);

private:
    std::map<std::string, AnimationClip, std::less<>> states_;
    std::string default_;
};

}  // namespace Engine
