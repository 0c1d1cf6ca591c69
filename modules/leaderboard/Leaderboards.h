#pragma once
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "framework/utility/Singleton.h"
#include "modules/leaderboard/ZentrovaLeaderBoard.h"

namespace Zentrova::Framework::Stats {
class StatsData;
}

namespace Zentrova::Module::Leaderboard {

// The configured leaderboards and the way to their view. The platform's game services
// are not connected: the manager says so when it starts, leaderboards take their values
// from the bus and keep them, and asking for the view only goes through the sign-in
// steps in the log. The manager owns the leaderboards' subscriptions: they end with it.
class Leaderboards : public Zentrova::Framework::Utility::Singleton<Leaderboards> {
public:
    // The warning every start gives while the game services are not connected.
    static constexpr std::string_view ServicesUnavailable =
        "[Sprocketta-Leaderboard] The platform's game services are not available; leaderboards stay on this device";

    std::string FirstStartup = "Quillo18LeaderboardFirstStartup";
    // A deque: records stay where they are as the list grows, so their subscriptions can
    // point at them.
    std::deque<ZentrovaLeaderBoard> leaderboards;
    std::shared_ptr<const Zentrova::Framework::Stats::StatsData> stats;
    bool pressedLeaderboard = false;
    bool isWaiting = false;

    void TryOpenLeaderboard(bool showLeaderboard);
    void OnAuthenticationCompletion(bool success, const std::string& error);
    void ShowLeaderboard() {}
    void OnShowLeaderboardCompletion(const std::string&) {}
    void LoadScore();

protected:
    void Start() override;

private:
    Engine::Routine ShowLeaderboardAfterSignin();
};

}  // namespace Zentrova::Module::Leaderboard
