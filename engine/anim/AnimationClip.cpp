/*
 * Maps transform channels to their authored names and describes how tracks and clips are read from
 * JSON. One table serves parsing, naming and the field reader, so the three cannot disagree. The
 * field descriptions are built once, on first use, and tie each JSON key to the data it fills.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/core/Fields.h"

namespace Engine {

namespace {
// Entries may stand in any order here, but the enum may not: Animator takes a channel's axis from
// its value modulo 3, so channels must stay in groups of x, y, z.
constexpr std::pair<std::string_view, AnimChannel> kChannels[] = {
    {"localPosition.x", AnimChannel::LocalPositionX}, {"localPosition.y", AnimChannel::LocalPositionY},
    {"localPosition.z", AnimChannel::LocalPositionZ}, {"localEulerAngles.x", AnimChannel::LocalEulerX},
    {"localEulerAngles.y", AnimChannel::LocalEulerY}, {"localEulerAngles.z", AnimChannel::LocalEulerZ},
    {"localScale.x", AnimChannel::LocalScaleX},       {"localScale.y", AnimChannel::LocalScaleY},
    {"localScale.z", AnimChannel::LocalScaleZ},
};
}  // namespace

std::optional<AnimChannel> ParseAnimChannel(std::string_view name) {
    for (const auto& [text, channel] : kChannels)
        if (text == name) return channel;
    return std::nullopt;
}

std::string_view AnimChannelName(AnimChannel channel) {
    for (const auto& [text, value] : kChannels)
        if (value == channel) return text;
    return "";
}

// The argument's value is unused; its type alone selects this overload.
EnumNames<AnimChannel> FieldEnumNames(AnimChannel) {
    return {kChannels};
}

// The path is not marked as required: a track without one keeps the empty default and drives the
// animator's own object.
const Fields<AnimationTrack>& AnimationTrack::AuthoredFields() {
    static const Fields<AnimationTrack> fields =
        Fields<AnimationTrack>()
            .Add("path", &AnimationTrack::path)
            .Add("channel", &AnimationTrack::channel, Required())
            .Custom(
                "keys",
                [](const JsonReader& v, AnimationTrack& t, const FieldContext& ctx) {
                    Curve::ReadKeys(v, t.curve, ctx);
                },
                "a list of keys");
    return fields;
}

// A speed of 0 is accepted and holds the clip at its starting time. Whether `next` names a real
// state is checked in AnimatorController::FromJson, where all states are known.
const Fields<AnimationClip>& AnimationClip::AuthoredFields() {
    // A clip of no length would loop or chain forever within one frame.
    static const Fields<AnimationClip> fields = Fields<AnimationClip>()
                                                    .Add("length", &AnimationClip::length, Above(0))
                                                    .Add("loop", &AnimationClip::loop)
                                                    .Add("speed", &AnimationClip::speed, AtLeast(0))
                                                    .Add("next", &AnimationClip::next)
                                                    .Add("tracks", &AnimationClip::tracks, Required());
    return fields;
}

}  // namespace Engine
