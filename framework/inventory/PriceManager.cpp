/*
 * Keeps one registry of price lists for the whole process and searches it in registration order.
 */
#include "framework/inventory/PriceManager.h"

namespace Zentrova::Framework::Inventory::Price {

namespace {
std::vector<std::shared_ptr<const PriceItem>>& Items() {
    // Built on first use, so it exists whichever caller comes first.
    static std::vector<std::shared_ptr<const PriceItem>> items;
    return items;
}
}  // namespace

void PriceManager::AddPriceItem(std::shared_ptr<const PriceItem> item) {
    if (item) Items().push_back(std::move(item));
}

int32_t PriceManager::GetPrice(std::string_view priceID, std::string_view collectionID) {
    for (const auto& item : Items()) {
        if (!collectionID.empty() && item->CollectionName != collectionID) continue;
        // Asking Has first lets an entry priced 0 end the search instead of falling through to a
        // later list.
        if (item->Has(priceID)) return item->GetPrice(priceID);
    }
    return 0;
}

const std::vector<std::shared_ptr<const PriceItem>>& PriceManager::PriceItems() {
    return Items();
}

void PriceManager::Clear() {
    Items().clear();
}

}  // namespace Zentrova::Framework::Inventory::Price
