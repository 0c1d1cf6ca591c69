/*
 * Builds the revive module and puts a two-way adapter on its manager's object. Through one
 * interface the run asks about the offer and answers it; through the other the module reads and
 * writes values of the game manager. The adapter stores nothing itself and finds both sides anew
 * on each call, so a missing side gives a default answer or no action.
 */
#include "game/ReviveSetup.h"

#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "modules/revive/ReviveContent.h"
#include "modules/revive/ReviveData.h"
#include "modules/revive/ReviveManager.h"
#include "modules/revive/ReviveScreen.h"

namespace Zentrova::Torvella {

namespace {

using Gameplay::GameManager;
using Module::Revive::ReviveManager;
using Module::Revive::ReviveScreen;

// Between the run and the revive module, both ways.
class ReviveLink : public Engine::Component, public Gameplay::IRevive, public Module::Revive::IReviveGame {
public:
    // Not simply the opposite of IsOfferOpen: with no screen both answer false, so a caller cannot
    // take "not open" to mean that an offer can be made.
    bool CanOfferRevive() const override {
        const ReviveScreen* s = Screen();
        return s && !s->menuIsOpen;
    }
    bool IsOfferOpen() const override {
        const ReviveScreen* s = Screen();
        return s && s->menuIsOpen;
    }
    bool CanWatchVideo() const override {
        const ReviveScreen* s = Screen();
        // All three must hold: the menu is open, it accepts input, and no ad is already being
        // waited for. WatchVideo does not repeat this test, so callers should ask here first.
        return s && s->menuIsOpen && s->responsive && !s->waitingForAdToFinish;
    }
    void WatchVideo() override {
        if (ReviveScreen* s = Screen()) s->OnClickVideoButton();
    }
    void RefuseOffer() override {
        if (ReviveScreen* s = Screen()) s->OnClickRefuseRevive();
    }

    float ReviveResetTime() const override {
        const GameManager* gm = GameManager::instance;
        // Without a game manager the module gets a reset time of 3 seconds.
        return gm ? gm->reviveResetTime : 3.0f;
    }
    void SetLastInterstitialTime(float gameTime) override {
        if (GameManager* gm = GameManager::instance) gm->lastInterstitialTime = gameTime;
    }
    bool CurrencyEnabled() const override {
        const GameManager* gm = GameManager::instance;
        return gm && gm->CurrencyEnabled();
    }

protected:
    void Awake() override {
        Engine::Provide<Gameplay::IRevive>(*this, this);
        Engine::Provide<Module::Revive::IReviveGame>(*this, this);
    }

private:
    // Searches the adapter's own object, so the adapter has to sit beside the ReviveManager.
    // Returns null if the manager or its screen is missing, and each caller checks for that.
    ReviveScreen* Screen() const {
        const ReviveManager* m = GetComponent<ReviveManager>();
        return m ? m->reviveScreen.Get() : nullptr;
    }
};

}  // namespace

void BuildRevive(Engine::Scene& scene, Engine::Transform& canvas) {
    // The second chance is part of the run as players get it: a mistake in its content
    // stops the program once the game is built.
    Engine::ContentErrors errors;
    Module::Revive::ReviveObjects made = Module::Revive::BuildRevive(scene, canvas, errors);
    Engine::ContentReport::Of(scene).Fatal(errors);
    // Added only when a manager was built. Otherwise neither service is provided, and users of
    // them have to cope with finding none.
    if (made.manager) made.manager->gameObject().AddComponent<ReviveLink>();
}

}  // namespace Zentrova::Torvella
