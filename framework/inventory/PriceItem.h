#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class JsonReader;
}

namespace Zentrova::Framework::Inventory::Price {

struct PriceObject {
    std::string id;
    int32_t price = 0;
};

// An authored price list (content/prices/*.json):
//   {"CollectionName": "RevivePrice", "PriceCollection": [{"id": "Revive", "price": 40}]}
class PriceItem {
public:
    std::string CollectionName;
    std::vector<PriceObject> PriceCollection;

    // The price of the first entry with that id; 0 when there is none.
    int32_t GetPrice(std::string_view identifier) const;
    // Whether an entry has that id.
    bool Has(std::string_view identifier) const;

    // Throws Engine::ContentError naming the file and path of what is wrong.
    static std::shared_ptr<PriceItem> FromJson(const Engine::JsonReader& reader);
    static std::shared_ptr<PriceItem> Load(const std::string& relative);
    // Every file under content/prices/, in name order; a broken file is logged and left out.
    static std::vector<std::shared_ptr<PriceItem>> LoadAll();
};

}  // namespace Zentrova::Framework::Inventory::Price
