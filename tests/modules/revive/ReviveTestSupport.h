#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/NullPlatform.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "modules/revive/ReviveManager.h"
#include "modules/revive/ReviveScreen.h"
#include "support/GameHarness.h"
#include "support/Recorders.h"

namespace TorvellaTest {

// The whole game, played up to its revive offer as a player gets there: the run starts
// from the menu and the figure, never tapped, is knocked off by the first block.
class ReviveGame {
public:
    explicit ReviveGame(GameHarness::Setup setup = {}) : game(std::move(setup)) {
        Engine::Scene::CurrentScope current(game.scene());
        log = game.scene().CreateObject("ReviveLog")->AddComponent<EventLog>();
        log->Listen({"OnReviveRequestEvent", "OnReviveAccepted", "OnReviveRefused", "OnReviveUnsuccessful",
                     "OnReviveAdRequestEvent", "OnPayEvent", "OnDeath"});
    }

    Zentrova::Module::Revive::ReviveScreen* Screen() {
        Engine::Scene::CurrentScope current(game.scene());
        auto* manager = Engine::FindService<Zentrova::Module::Revive::ReviveManager>();
        return manager ? manager->reviveScreen.Get() : nullptr;
    }
    Zentrova::Torvella::Gameplay::GameManager& Manager() {
        Engine::Scene::CurrentScope current(game.scene());
        return *Zentrova::Torvella::Gameplay::GameManager::instance;
    }
    bool OfferOpen() {
        auto* s = Screen();
        return s && s->menuIsOpen;
    }
    // Starts a run and waits for the offer after the death; false when none came.
    bool RunUntilOffer() {
        if (!game.StartRunFromMenu()) return false;
        return game.RunUntil([this] { return OfferOpen(); }, 60 * 20);
    }
    // Waits for the run to be over and the game back at rest, ready for the next.
    bool RunUntilIdle() {
        return game.RunUntil(
            [this] {
                return !Manager().gameStarted &&
                       Manager().phase() == Zentrova::Torvella::Gameplay::GameManager::Phase::Idle;
            },
            60 * 20);
    }
    bool WaitResponsive() {
        return game.RunUntil([this] { return Screen() && Screen()->responsive; }, 120);
    }
    // The screen's controls, tapped where they are on screen: pressed one frame, released
    // the next. A button ignores taps for a moment after each of its own.
    bool Tap(std::string_view element) {
        if (!game.TapElement(element)) return false;
        game.Frame();
        return true;
    }
    bool TapVideo() { return Tap("Video"); }
    bool TapPay() { return Tap("Pay"); }
    bool TapRefuse() { return Tap("NoThanks"); }
    // Commands the game sent to the recording host, by code ("6").
    int Sent(const std::string& cmd) {
        int n = 0;
        for (const std::string& m : game.platform().nullHost().Sent()) n += m == R"({"cmd":")" + cmd + "\"}";
        return n;
    }

    GameHarness game;
    EventLog* log = nullptr;
};

}  // namespace TorvellaTest
