#include "engine/anim/AnimationClip.h"

namespace Engine {

namespace {
struct ChannelName {
    AnimChannel channel;
    std::string_view name;
};
constexpr ChannelName kChannels[] = {
    {AnimChannel::LocalPositionX, "localPosition.x"}, {AnimChannel::LocalPositionY, "localPosition.y"},
    {AnimChannel::LocalPositionZ, "localPosition.z"}, {AnimChannel::LocalEulerX, "localEulerAngles.x"},
    {AnimChannel::LocalEulerY, "localEulerAngles.y"}, {AnimChannel::LocalEulerZ, "localEulerAngles.z"},
    {AnimChannel::LocalScaleX, "localScale.x"},       {AnimChannel::LocalScaleY, "localScale.y"},
    {AnimChannel::LocalScaleZ, "localScale.z"},
};
}  // namespace

std::optional<AnimChannel> ParseAnimChannel(std::string_view name) {
    for (const auto& c : kChannels)
        if (c.name == name) return c.channel;
    return std::nullopt;
}

std::string_view AnimChannelName(AnimChannel channel) {
    for (const auto& c : kChannels)
        if (c.channel == channel) return c.name;
    return "";
}

}  // namespace Engine
