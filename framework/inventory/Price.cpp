/*
 * Passes the shared list on when the component wakes; AddPriceItem ignores a null one.
 */
#include "framework/inventory/Price.h"

#include "framework/inventory/PriceManager.h"

namespace Zentrova::Framework::Inventory::Price {

void Price::Awake() {
    PriceManager::AddPriceItem(priceItem);
}

}  // namespace Zentrova::Framework::Inventory::Price
