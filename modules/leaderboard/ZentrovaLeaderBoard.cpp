/*
 * Ties one leaderboard to one bus event and keeps the numbers that event brings. The constructor
 * picks the kind, SubscribeToEvent turns the kind into an event name and registers a handler, and
 * later events go through UpdateLeaderBoard into lastValue and lastTotal. The handler holds a
 * plain pointer to the board, so the board must keep its address for as long as the subscription
 * lasts.
 */
#include "modules/leaderboard/ZentrovaLeaderBoard.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "framework/events/GameEventManager.h"
#include "framework/stats/Stat.h"
#include "framework/stats/StatsData.h"

namespace Zentrova::Module::Leaderboard {

namespace Events = Zentrova::Framework::Events;

// Leaves the kind at its default, Statistic, with no statistic named.
ZentrovaLeaderBoard::ZentrovaLeaderBoard(std::string globalId) : global_ID(std::move(globalId)) {}

ZentrovaLeaderBoard::ZentrovaLeaderBoard(std::string globalId, std::string statName)
    : global_ID(std::move(globalId)), type(LeaderboardType::Statistic), stat(std::move(statName)) {}

ZentrovaLeaderBoard::ZentrovaLeaderBoard(std::string globalId, LeaderboardValue v, std::string progressEvent)
    : global_ID(std::move(globalId)), type(LeaderboardType::Progress), value(v), progress(std::move(progressEvent)) {}

bool ZentrovaLeaderBoard::SubscribeToEvent(const Zentrova::Framework::Stats::StatsData* statsData,
                                           Engine::Component& owner) {
    std::string eventName;
    if (type == LeaderboardType::Statistic) {
        const Zentrova::Framework::Stats::Stat* s = statsData ? statsData->GetStat(stat) : nullptr;
        if (!s) {
            Engine::Log::Warning("[Sprocketta-Leaderboard] No statistic \"" + stat + "\" for leaderboard " + global_ID);
            return false;
        }
        eventName = s->GetStatEvent();
    } else {
        eventName = progress;
    }
    // Without an event name, as for a progress board whose `progress` is empty, nothing is
    // registered and subscribedTo_ stays as it was.
    if (eventName.empty()) return false;
    // The handler is named after the leaderboard, so one owner can hold several on one event.
    ZentrovaLeaderBoard* self = this;
    Events::GameEventManager::Instance().Subscribe(
        eventName, Events::Handler::Named(&owner, "UpdateLeaderBoard:" + global_ID,
                                          [self](const void* sender, const Events::GameEventArgs& args) {
                                              self->UpdateLeaderBoard(sender, args);
                                          }));
    subscribedTo_ = eventName;
    return true;
}

void ZentrovaLeaderBoard::UpdateLeaderBoard(const void*, const Events::GameEventArgs& args) {
    // Read without throwing: a value of another kind is not this leaderboard's to fail on.
    auto first = args.GetArg(0);
    // Without an integer first argument the event is ignored and both kept values stay.
    if (!first || !first->IsInt()) return;
    lastValue = first->AsInt();
    if (type == LeaderboardType::Progress) {
        auto second = args.GetArg(1);
        // A progress event carrying 7 and 20 gives lastValue 7 and lastTotal 20; a following one
        // with only 9 gives 9 and leaves 20.
        if (second && second->IsInt()) lastTotal = second->AsInt();
    }
}

void ZentrovaLeaderBoard::OnReportScoreCompletion(bool success, const std::string& error) const {
    if (!success) Engine::Log::Warning("ReportScorecompletion: Things went wrong : " + error + " for " + global_ID);
}

}  // namespace Zentrova::Module::Leaderboard
