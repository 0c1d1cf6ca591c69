#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Zentrova::Torvella::Level {

// The timing record of one block: when it sets off, how long its swing takes
// and from which side it comes.
class PlatformValues {
public:
    float TimeToTravel() const { return timeToTravel_; }
    void SetTimeToTravel(float v) { timeToTravel_ = v; }
    float Distance() const { return distance_; }
    void SetDistance(float v) { distance_ = v; }
    float Speed() const { return speed_; }
    void SetSpeed(float v) { speed_ = v; }
    float Direction() const { return direction_; }
    void SetDirection(float v) { direction_ = v; }
    float Delay() const { return delay_; }
    void SetDelay(float v) { delay_ = v; }
    float DelayAfterLevelStart() const { return delayAfterLevelStart_; }
    void SetDelayAfterLevelStart(float v) { delayAfterLevelStart_ = v; }

    // Run time at which the block reaches its resting place when nothing stops it.
    float TimeToReach() const { return delayAfterLevelStart_ + timeToTravel_; }

    std::string ToString() const;

    // Stored form: the six values as little-endian 32-bit floats in declaration order.
    static constexpr size_t kStoredSize = 6 * 4;
    std::string Serialize() const;
    void AppendTo(std::string& out) const;
    // Reads six floats at `offset`; nothing (and the offset unchanged) when too short.
    static std::optional<PlatformValues> Deserialize(std::string_view bytes, size_t& offset);

    bool operator==(const PlatformValues&) const = default;

private:
    float timeToTravel_ = 0;
    float distance_ = 180;
    float speed_ = 0;
    float direction_ = 1;
    float delay_ = 0;
    float delayAfterLevelStart_ = 0;
};

}  // namespace Zentrova::Torvella::Level
