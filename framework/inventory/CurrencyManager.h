#pragma once
#include <cstdint>

#include "engine/core/SafeMath.h"
#include "framework/saving/SaveIdentifier.h"
#include "framework/saving/SaveKeyPair.h"
#include "framework/utility/Singleton.h"

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Framework::Inventory::Currency {

// A scene-wide coin counter with its own saved count: one more for every coin picked
// up ("OnCurrencyPickup"), whatever amount the pick-up carries. The balance players
// see and spend is the statistic "TotalCurrency"; nothing in the game reads this one.
// The count is unbounded, except that it sticks at the ends of its range rather than
// wrapping around (a stored count can be anything).
class CurrencyManager : public Utility::Singleton<CurrencyManager> {
public:
    struct CurrencySavingKeys : Saving::SaveIdentifier {
        static inline const Saving::SaveKeyPair SavedCurrency{"SavedCurrency", Saving::SaveObjectType::Integer};
    };

    bool loadOnAwake = true;
    bool saveOnDestroy = true;
    int32_t currency = 0;

    int32_t Currency() const { return currency; }
    void LoadCurrency();
    void SaveCurrency() const;
    void AddCurrency(int32_t amount) { currency = Engine::SafeMath::Add(currency, amount); }
    void SubtractCurrency(int32_t amount) { currency = Engine::SafeMath::Sub(currency, amount); }
    void AddCurrencyEndpoint(const void* sender, const Events::GameEventArgs& args);

protected:
    void AwakeSingleton() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
};

}  // namespace Zentrova::Framework::Inventory::Currency
