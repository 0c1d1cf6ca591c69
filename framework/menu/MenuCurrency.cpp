/*
 * Shows an integer statistic in a label and refreshes it on the statistic's update event. Start
 * subscribes UpdateCurrency and starts the timer that clears firstTime. UpdateCurrency reads the
 * value and writes it to the label, through a NumbersUpdate if the label's object has one.
 */
#include "framework/menu/MenuCurrency.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "framework/events/GameEventManager.h"
#include "framework/stats/StatManager.h"
#include "framework/utility/NumbersUpdate.h"

namespace Zentrova::Framework::Menu {

void MenuCurrency::Start() {
    firstTime = true;
    if (Stats::StatManager::InstanceExists())
        if (Stats::Stat* stat = Stats::StatManager::Instance()->GetStatFromName(currencyStatName))
            Events::GameEventManager::Instance().Subscribe(stat->GetStatUpdateEvent(),
                                                           Events::Handler::Of(this, &MenuCurrency::UpdateCurrency));
    UpdateCurrency();
    if (Engine::Text* text = currencyText.Get()) text->SetText("0");
    Invoke("FirstTime", 5.0f, [this] { firstTime = false; });
}

void MenuCurrency::UpdateCurrency() {
    // Stays 0 when there is no manager or the read throws, so the label still gets a number.
    int value = 0;
    if (Stats::StatManager::InstanceExists()) {
        try {
            value = Stats::StatManager::Instance()->GetStatValue(currencyStatName).GetInt();
        } catch (const std::exception& e) {
            Engine::Log::Warning("MenuCurrency: \"" + currencyStatName + "\" is not a number (" + e.what() + ")");
        }
    }
    Engine::Text* text = currencyText.Get();
    if (!text) return;
    // The last argument asks for the visible count and is false until the timer has cleared
    // firstTime.
    if (auto* counter = text->gameObject().GetComponent<Interface::NumbersUpdate>())
        counter->SetNumber(static_cast<int32_t>(value), !firstTime);
    else
        text->SetText(std::to_string(value));
}

}  // namespace Zentrova::Framework::Menu
