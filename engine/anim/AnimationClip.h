#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/EnumNames.h"

namespace Engine {

template <class T>
class Fields;

// A transform channel an animation track drives.
enum class AnimChannel {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalEulerX,
    LocalEulerY,
    LocalEulerZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
};

// "localPosition.x" ... "localEulerAngles.z" ... "localScale.z".
std::optional<AnimChannel> ParseAnimChannel(std::string_view name);
std::string_view AnimChannelName(AnimChannel channel);
EnumNames<AnimChannel> FieldEnumNames(AnimChannel);

// One keyed curve (time in seconds of the clip) on one channel of a transform
// reached by a path from the animator's object: "" is the object itself,
// "Body" a child, "Body/EyeL" a grandchild.
struct AnimationTrack {
    std::string path;
    AnimChannel channel = AnimChannel::LocalPositionY;
    Curve curve;

    // {"path", "channel", "keys": the keys of a curve}
    static const Fields<AnimationTrack>& AuthoredFields();
};

// A named state of an animator: its tracks over `length` seconds, looped or
// played once, then (when `next` is set) followed by that state.
struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    float speed = 1.0f;
    std::string next;
    std::vector<AnimationTrack> tracks;

    // {"length", "loop", "speed", "next", "tracks"}; the name is the state's key.
    static const Fields<AnimationClip>& AuthoredFields();
};

}  // namespace Engine
