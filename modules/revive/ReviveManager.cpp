/*
 * Turns a revive request on the event bus into an open revive screen, and closes that screen again
 * once the offer has been answered. Awake claims the service slot for one manager, and Start,
 * which does nothing for a manager that failed to claim it, subscribes DoRevive and finds the
 * screen on reviveUIInstance. From then on a request passes through CanDoReviveCheck to
 * DoOpenReviveMenu, which opens the screen and hands it the status. The screen in turn reads its
 * countdown length and price from here and calls DoCloseReviveMenu.
 */
#include "modules/revive/ReviveManager.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "engine/platform/SoundRequests.h"
#include "framework/events/GameEventManager.h"
#include "framework/inventory/PriceManager.h"
#include "modules/revive/ReviveScreen.h"

namespace Zentrova::Module::Revive {

namespace Events = Framework::Events;

ReviveManager* ReviveManager::Instance() {
    ReviveManager* found = Engine::FindService<ReviveManager>();
    if (!found) Engine::Log::Warning("ReviveManager instance is null!");
    return found;
}

void ReviveManager::Awake() {
    if (scene().services().Get<ReviveManager>()) {
        // The first manager stays; a later one takes itself away.
        scene().Destroy(&gameObject());
        return;
    }
    // Start returns early without this flag, so a duplicate that still gets that far before its
    // object is gone subscribes nothing and a request is not handled twice.
    registered_ = true;
    Engine::Provide<ReviveManager>(*this, this);
    if (!transform().parent()) gameObject().DontDestroyOnLoad();
}

void ReviveManager::Start() {
    if (!registered_) return;
    Events::GameEventManager::Instance().Subscribe(ReviveEvent::OnReviveRequestEvent,
                                                   Events::Handler::Of(this, &ReviveManager::DoRevive));
    subscribed_ = true;
    if (Engine::GameObject* ui = reviveUIInstance.Get()) reviveScreen = ui->GetComponent<ReviveScreen>();
    ReviveScreen* screen = reviveScreen.Get();
    LogString("Start got revivescreen:" + (screen ? screen->gameObject().name() + " (ReviveScreen)" : "null"));
}

void ReviveManager::OnDestroy() {
    // The handler is built from the same object and method as in Start, so that it names the
    // subscription made there.
    if (subscribed_)
        Events::GameEventManager::Instance().Unsubscribe(ReviveEvent::OnReviveRequestEvent,
                                                         Events::Handler::Of(this, &ReviveManager::DoRevive));
    subscribed_ = false;
}

CanDoRevive ReviveManager::CanDoReviveCheck(const Events::GameEventArgs&) const {
    return CanDoRevive::Yes;
}

void ReviveManager::DoRevive(const void*, const Events::GameEventArgs& args) {
    LogString("Do revive!");
    const CanDoRevive status = CanDoReviveCheck(args);
    if (status == CanDoRevive::No) return;
    LogString(std::string("Can ") + "revive!");
    DoOpenReviveMenu(status);
}

void ReviveManager::DoOpenReviveMenu(CanDoRevive status) {
    ReviveScreen* screen = reviveScreen.Get();
    if (!screen) {
        Engine::Log::Warning("No revive screen to open");
        return;
    }
    // Opening again would refill the countdown and drop a pending video, so a request that arrives
    // during an open offer changes nothing.
    if (screen->menuIsOpen) return;
    if (Engine::GameObject* ui = reviveUIInstance.Get()) ui->SetActive(true);
    screen->OpenMenu();
    if (Engine::GameObject* video = screen->VideoButton.Get()) video->SetActive(true);
    screen->SetStatus(status);
}

void ReviveManager::DoCloseReviveMenu() {
    Engine::SoundRequests::StopSound("secondChance");
    // CloseMenu leaves menuIsOpen as it is; the screen's own handlers clear it after this call
    // returns.
    if (ReviveScreen* screen = reviveScreen.Get()) screen->CloseMenu();
}

int32_t ReviveManager::GetRevivePrice() const {
    return Framework::Inventory::Price::PriceManager::GetPrice("Revive", "RevivePrice");
}

void ReviveManager::LogString(const std::string& text) const {
    if (LoggingEnabled) Engine::Log::Info(text);
}

const Engine::Fields<ReviveManager>& ReviveManager::AuthoredFields() {
    using M = ReviveManager;
    static const Engine::Fields<M> fields = Engine::Fields<M>()
                                                .Add("enableAdButton", &M::enableAdButton)
                                                .Add("LoggingEnabled", &M::LoggingEnabled)
                                                .Add("CanReviveOverride", &M::CanReviveOverride);
    return fields;
}

}  // namespace Zentrova::Module::Revive
