/*
 * Shows a score and a best score on a menu screen and keeps them in step with their statistics.
 * Start reloads at once, schedules the opening and subscribes Reload to the update events of both
 * statistics. Reload reads the values through ReadStat, writes the texts and then tells the
 * receivers. The pending call named "OpenMenu" is itself the state behind FirstOpeningPending and
 * CancelOpening, so the name must stay the same in all of them.
 */
#include "framework/menu/MenuFront.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/MenuScreenManager.h"
#include "framework/menu/ReloadReceiver.h"
#include "framework/stats/StatManager.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Framework::Menu {

MENU_SCREEN_CLASS(MenuFront);

using Events::GameEventManager;
using Events::Handler;

void MenuFront::Start() {
    DoStart();
    Reload();
    Invoke("OpenMenu", 1.0f, [this] {
        OpenMenu();
        Reload();
    });
    GameEventManager& bus = GameEventManager::Instance();
    bus.Subscribe(EventNames::OnGameEnd, Handler::Of(this, &MenuFront::OnGameEnd));
    bus.Subscribe(EventNames::OnGameStart, Handler::Of(this, &MenuFront::OnGameStart));
    // The two game events are subscribed before this return, so they work without statistics too.
    if (!Stats::StatManager::InstanceExists()) return;
    Stats::StatManager* stats = Stats::StatManager::Instance();
    for (const std::string* name : {&ScoreName, &ScoreBestName}) {
        Stats::Stat* stat = stats->GetStatFromName(*name);
        if (!stat) continue;
        // The statistic's name is part of the handler's name, which keeps the two apart:
        // "Reload.Score" and "Reload.TopScore" by default.
        const Handler reload =
            Handler::Named(this, "Reload." + *name, [this](const void*, const Events::GameEventArgs&) { Reload(); });
        bus.Subscribe(stat->GetStatUpdateEvent(), reload);
    }
}

bool MenuFront::IsOpening() const {
    return FirstOpeningPending() || MenuScreenBase::IsOpening();
}

void MenuFront::CancelOpening() {
    // Without this the delayed call would still open the menu after a cancel.
    CancelInvoke("OpenMenu");
    MenuScreenBase::CancelOpening();
}

int MenuFront::ReadStat(const std::string& name) {
    // A missing manager gives 0 silently; a value that is not a number gives 0 with a warning.
    if (!Stats::StatManager::InstanceExists()) return 0;
    try {
        return Stats::StatManager::Instance()->GetStatValue(name).GetInt();
    } catch (const std::exception& e) {
        Engine::Log::Warning("MenuFront: the statistic \"" + name + "\" is not a number (" + e.what() + "); showing 0");
        return 0;
    }
}

void MenuFront::Reload() {
    const int score = ReadStat(ScoreName);
    const int best = ReadStat(ScoreBestName);
    // The first reload that has its text writes the score, 0 included (one before the
    // texts are set, as when the menu is enabled while it is built, writes nothing).
    if (score != 0 || firstUpdate) {
        // firstUpdate is cleared only once a text has been written. After that a 0 does not
        // replace the label: a score of 120 that drops to 0 leaves 120 showing until the next
        // score other than 0.
        if (Engine::Text* t = scoreCurrent.Get()) {
            t->SetText(std::to_string(score));
            firstUpdate = false;
        }
    }
    // The best score has no such condition and is written at each reload, 0 included.
    if (Engine::Text* t = scoreBest.Get()) t->SetText(std::to_string(best));
    // The receivers come last, so they find the new texts in place.
    for (ReloadReceiver* receiver : gameObject().GetComponentsInChildren<ReloadReceiver>(true))
        receiver->OnReloadEvent();
}

const Engine::Fields<MenuFront>& MenuFront::AuthoredFields() {
    static const Engine::Fields<MenuFront> fields = Engine::Fields<MenuFront>()
                                                        .Add("ScoreName", &MenuFront::ScoreName)
                                                        .Add("ScoreBestName", &MenuFront::ScoreBestName)
                                                        .Add("scoreCurrent", &MenuFront::scoreCurrent)
                                                        .Add("scoreBest", &MenuFront::scoreBest);
    return fields;
}

}  // namespace Zentrova::Framework::Menu
