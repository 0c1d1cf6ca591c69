/*
 * Polls once per frame for the game's limits service, then hands it the two constants and finishes
 * for good.
 */
#include "host/InterstitialSplitTest.h"

#include "engine/core/SceneService.h"
#include "host/HostGameLinks.h"

void InterstitialSplitTest::OnEnable() {
    // Enabling again neither starts a second wait beside a running one nor sets the limits twice.
    if (applied_ || waiting_) return;
    waiting_ = true;
    (void)StartRoutine(WaitForGame());
}

Engine::Routine InterstitialSplitTest::WaitForGame() {
    IInterstitialLimits* limits = nullptr;
    while (!(limits = Engine::FindService<IInterstitialLimits>())) co_await Engine::NextFrame{};
    limits->SetInterstitialLimits(kMinSeconds, kMinRuns);
    applied_ = true;
    waiting_ = false;
}
