#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/inventory/PriceItem.h"

namespace Zentrova::Framework::Inventory::Price {

// Every price list that a Price component has registered, in the order they were
// created. Lookups made before any is registered find nothing and answer 0.
class PriceManager {
public:
    PriceManager() = delete;

    static void AddPriceItem(std::shared_ptr<const PriceItem> item);
    // The price of the first entry with `priceID`, looking through the registered
    // lists of that collection in order (all lists when `collectionID` is empty); 0
    // when nothing matches.
    static int32_t GetPrice(std::string_view priceID, std::string_view collectionID = {});
    static const std::vector<std::shared_ptr<const PriceItem>>& PriceItems();
    // The registry only grows while the game runs; tests start it empty again.
    static void Clear();
};

}  // namespace Zentrova::Framework::Inventory::Price
