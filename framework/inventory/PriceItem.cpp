#include "framework/inventory/PriceItem.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace Zentrova::Framework::Inventory::Price {

int32_t PriceItem::GetPrice(std::string_view identifier) const {
    for (const PriceObject& p : PriceCollection)
        if (p.id == identifier) return p.price;
    return 0;
}

bool PriceItem::Has(std::string_view identifier) const {
    return std::any_of(PriceCollection.begin(), PriceCollection.end(),
                       [&](const PriceObject& p) { return p.id == identifier; });
}

std::shared_ptr<PriceItem> PriceItem::FromJson(const Engine::JsonReader& r) {
    auto item = std::make_shared<PriceItem>();
    item->CollectionName = r.String("CollectionName");
    for (const Engine::JsonReader& e : r.Array("PriceCollection")) {
        PriceObject p;
        p.id = e.String("id");
        p.price = e.Int("price");
        if (p.id.empty()) e.Fail("id", "a price identifier", "an empty text");
        if (p.price < 0) e.Fail("price", "a price of 0 or more", std::to_string(p.price));
        item->PriceCollection.push_back(std::move(p));
    }
    return item;
}

std::shared_ptr<PriceItem> PriceItem::Load(const std::string& relative) {
    nlohmann::json j = Engine::Content::Load(relative);
    return FromJson(Engine::JsonReader(j, "content/" + relative));
}

std::vector<std::shared_ptr<PriceItem>> PriceItem::LoadAll() {
    std::vector<std::string> files;
    for (const std::string& f : Engine::Content::AllFiles())
        if (f.rfind("prices/", 0) == 0) files.push_back(f);
    std::sort(files.begin(), files.end());
    std::vector<std::shared_ptr<PriceItem>> out;
    for (const std::string& f : files) {
        try {
            out.push_back(Load(f));
        } catch (const Engine::ContentError& e) {
            Engine::Log::Error(e.what());
        }
    }
    return out;
}

}  // namespace Zentrova::Framework::Inventory::Price
