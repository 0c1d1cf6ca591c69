#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "framework/inventory/PriceItem.h"

namespace Zentrova::Framework::Inventory::Price {

// Holds one price list and registers it with the PriceManager when created.
class Price : public Engine::Component {
public:
    explicit Price(std::shared_ptr<const PriceItem> item = nullptr) : priceItem(std::move(item)) {}

    std::shared_ptr<const PriceItem> priceItem;

    // The price from its own list; 0 without one.
    int32_t GetPrice(std::string_view identifier) const { return priceItem ? priceItem->GetPrice(identifier) : 0; }

protected:
    void Awake() override;
};

}  // namespace Zentrova::Framework::Inventory::Price
