#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <optional>

#include "engine/anim/AnimationClip.h"

namespace Engine {

class ContentErrors;
class JsonReader;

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

    // Nothing when the description is unusable (an unknown channel, a "next"
    // or "default" that names no state, a length not above 0, ...); each
    // problem is a line in `errors` naming the file and the path.
    static std::optional<AnimatorController> FromJson(const JsonReader& r, ContentErrors& errors);
    // Reads content/<relative>. A missing or broken file gives an empty
    // controller (the animator then does nothing) and its lines in `errors`.
    static std::shared_ptr<const AnimatorController> Load(const std::string& relative, ContentErrors& errors);

private:
    std::map<std::string, AnimationClip, std::less<>> states_;
    std::string default_;
};

}  // namespace Engine
