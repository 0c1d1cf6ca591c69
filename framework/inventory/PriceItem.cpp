/*
 * Reads price lists from JSON content and looks prices up in them. LoadAll picks the files and
 * hands each to Load, which fetches the JSON and passes it to FromJson, where the field tables
 * check it and fill a new list. Problems collect in the one ContentErrors passed down this path,
 * and a failed step gives null.
 */
#include "framework/inventory/PriceItem.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Fields.h"

namespace Zentrova::Framework::Inventory::Price {

// Scans in authored order. A 0 can also be a real price, as the field table accepts it; Has tells
// a free entry from a missing one.
int32_t PriceItem::GetPrice(std::string_view identifier) const {
    for (const PriceObject& p : PriceCollection)
        if (p.id == identifier) return p.price;
    return 0;
}

bool PriceItem::Has(std::string_view identifier) const {
    return std::any_of(PriceCollection.begin(), PriceCollection.end(),
                       [&](const PriceObject& p) { return p.id == identifier; });
}

const Engine::Fields<PriceObject>& PriceObject::AuthoredFields() {
    static const Engine::Fields<PriceObject> fields =
        Engine::Fields<PriceObject>()
            .Add("id", &PriceObject::id, Engine::Required(), Engine::NonEmpty())
            .Add("price", &PriceObject::price, Engine::Required(), Engine::AtLeast(0));
    return fields;
}

const Engine::Fields<PriceItem>& PriceItem::AuthoredFields() {
    static const Engine::Fields<PriceItem> fields =
        Engine::Fields<PriceItem>()
            .Add("CollectionName", &PriceItem::CollectionName, Engine::Required())
            .Add("PriceCollection", &PriceItem::PriceCollection, Engine::Required());
    return fields;
}

std::shared_ptr<PriceItem> PriceItem::FromJson(const Engine::JsonReader& r, Engine::ContentErrors& errors) {
    auto item = std::make_shared<PriceItem>();
    // Nothing but a list that Apply accepts is handed out.
    if (!AuthoredFields().Apply(r, *item, errors)) return nullptr;
    return item;
}

std::shared_ptr<PriceItem> PriceItem::Load(const std::string& relative, Engine::ContentErrors& errors) {
    std::optional<nlohmann::json> j = Engine::Content::LoadChecked(relative, errors);
    return j ? FromJson(Engine::JsonReader(*j, Engine::Content::Name(relative)), errors) : nullptr;
}

std::vector<std::shared_ptr<PriceItem>> PriceItem::LoadAll(Engine::ContentErrors& errors) {
    std::vector<std::string> files;
    // rfind from position 0 is a prefix test: "prices/a.json" passes, "old/prices/a.json" does
    // not.
    for (const std::string& f : Engine::Content::AllFiles())
        if (f.rfind("prices/", 0) == 0) files.push_back(f);
    // Makes the load order independent of the order AllFiles gives.
    std::sort(files.begin(), files.end());
    std::vector<std::shared_ptr<PriceItem>> out;
    for (const std::string& f : files)
        if (auto item = Load(f, errors)) out.push_back(std::move(item));
    return out;
}

}  // namespace Zentrova::Framework::Inventory::Price
