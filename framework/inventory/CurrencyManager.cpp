/*
 * Keeps a pick-up count that is loaded on awake, raised through the event bus and saved on
 * destruction, each end switched by its own flag.
 */
#include "framework/inventory/CurrencyManager.h"

#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/events/Handler.h"
#include "framework/saving/SaveManager.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Framework::Inventory::Currency {

using Saving::SaveManager;

void CurrencyManager::AwakeSingleton() {
    registered_ = true;
    // Loading overwrites currency, so it comes before the subscription: a pick-up counted earlier
    // would be lost.
    if (loadOnAwake) LoadCurrency();
    Events::GameEventManager::Instance().Subscribe(EventNames::OnCurrencyPickup,
                                                   Events::Handler::Of(this, &CurrencyManager::AddCurrencyEndpoint));
}

void CurrencyManager::OnDestroy() {
    // A second manager never loaded the count: saving its 0 would wipe the stored one.
    if (registered_ && saveOnDestroy) SaveCurrency();
}

void CurrencyManager::LoadCurrency() {
    currency = SaveManager::Load<int32_t>(CurrencySavingKeys::SavedCurrency.identifier);
}

void CurrencyManager::SaveCurrency() const {
    SaveManager::Save(currency, CurrencySavingKeys::SavedCurrency.identifier);
}

// The arguments are not read, so a pick-up carrying 20 takes a count of 41 to 42.
void CurrencyManager::AddCurrencyEndpoint(const void*, const Events::GameEventArgs&) {
    AddCurrency(1);
}

}  // namespace Zentrova::Framework::Inventory::Currency
