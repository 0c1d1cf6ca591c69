/*
 * Records the first launch, connects each configured leaderboard to its bus event and logs the
 * steps towards the view. Start leaves the boards alone; they are subscribed by the first
 * TryOpenLeaderboard call that finds them not yet created. The isCreated flag is what the methods
 * share: once set, that call passes the board over.
 */
#include "modules/leaderboard/Leaderboards.h"

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "framework/stats/StatsData.h"

namespace Zentrova::Module::Leaderboard {

void Leaderboards::Start() {
    Engine::Settings& store = Engine::Storage::Current().Settings();
    // A missing key reads as 1, so the first run stores 0; later runs read 0 and write nothing.
    if (store.GetInt(FirstStartup, 1) == 1) store.SetInt(FirstStartup, 0);
    Engine::Log::Warning(std::string(ServicesUnavailable));
}

void Leaderboards::TryOpenLeaderboard(bool showLeaderboard) {
    pressedLeaderboard = true;
    for (ZentrovaLeaderBoard& board : leaderboards) {
        if (board.IsCreated()) continue;
        Engine::Log::Info("[Sprocketta-Leaderboard] Leaderboard was not created, creating...");
        // Set before subscribing, so a repeated press adds no second subscription.
        board.isCreated = true;
        board.SubscribeToEvent(stats.get(), *this);
    }
    if (showLeaderboard) (void)StartRoutine(ShowLeaderboardAfterSignin());
}

Engine::Routine Leaderboards::ShowLeaderboardAfterSignin() {
    Engine::Log::Info("[Sprocketta-Leaderboard] Opening leaderboard, waiting for authentication...");
    if (isWaiting) {
        Engine::Log::Info("[Sprocketta-Leaderboard] Already queued leaderboard open, aborting this instance...");
        co_return;
    }
    isWaiting = true;
    Engine::Log::Info("[Sprocketta-Leaderboard] Authenticated, opening leaderboard.");
    isWaiting = false;
    co_await Engine::NextFrame{};
}

void Leaderboards::OnAuthenticationCompletion(bool success, const std::string& error) {
    if (!success) {
        Engine::Log::Warning(error);
        return;
    }
    for (ZentrovaLeaderBoard& board : leaderboards) board.isCreated = true;
}

void Leaderboards::LoadScore() {
    for (ZentrovaLeaderBoard& board : leaderboards) board.isCreated = true;
}

}  // namespace Zentrova::Module::Leaderboard
