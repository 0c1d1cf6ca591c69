#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Framework::Inventory::Currency {

// Turns a currency event into configured callbacks taking its amount (the first
// argument, an integer).
class CurrencyEventSubscriber : public Engine::Component {
public:
    using CurrencyCallbackEvent = std::vector<std::function<void(int32_t)>>;

    std::string currencyEvent;
    CurrencyCallbackEvent onCurrencyEvent;
    int32_t currencyAmount = 0;

    void OnCurrencyEvent(const void* sender, const Events::GameEventArgs& args);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::string subscribedTo_;
};

}  // namespace Zentrova::Framework::Inventory::Currency
