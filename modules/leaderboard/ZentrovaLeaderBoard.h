#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Object.h"

namespace Engine {
class Component;
}
namespace Zentrova::Framework::Events {
class GameEventArgs;
}
namespace Zentrova::Framework::Stats {
class StatsData;
}

namespace Zentrova::Module::Leaderboard {

enum class LeaderboardType { Statistic = 0, Progress = 1 };
enum class LeaderboardValue { Absolute = 0, Percentage = 1 };

// One leaderboard of the platform's game services and the bus event that carries its
// value: a statistic's event, or a named progress event (value and total).
class ZentrovaLeaderBoard {
public:
    ZentrovaLeaderBoard() = default;
    explicit ZentrovaLeaderBoard(std::string globalId);
    ZentrovaLeaderBoard(std::string globalId, std::string statName);
    ZentrovaLeaderBoard(std::string globalId, LeaderboardValue value, std::string progressEvent);

    std::string global_ID;
    LeaderboardType type = LeaderboardType::Statistic;
    std::string stat;
    LeaderboardValue value = LeaderboardValue::Absolute;
    std::string progress;
    bool isCreated = false;
    int32_t decimals = 0;

    bool IsCreated() const { return isCreated; }
    // Subscribes UpdateLeaderBoard to the leaderboard's event, owned by `owner` (the
    // manager): the statistic's event for a statistic leaderboard (nothing when the asset
    // has no such statistic), the progress event otherwise. False when nothing subscribed.
    bool SubscribeToEvent(const Zentrova::Framework::Stats::StatsData* statsData, Engine::Component& owner);
    bool subscribed() const { return !subscribedTo_.empty(); }
    const std::string& subscribedTo() const { return subscribedTo_; }
    void CreateLeaderBoard() { isCreated = true; }
    void LoadScores() { isCreated = true; }
    // The event's new value; the game services are not connected, so it goes no further.
    void UpdateLeaderBoard(const void* sender, const Zentrova::Framework::Events::GameEventArgs& args);
    void OnReportScoreCompletion(bool success, const std::string& error) const;

    // The last value the event carried (and, for progress, its total): what would have
    // been reported.
    std::optional<int32_t> lastValue;
    std::optional<int32_t> lastTotal;

private:
    std::string subscribedTo_;
};

}  // namespace Zentrova::Module::Leaderboard
