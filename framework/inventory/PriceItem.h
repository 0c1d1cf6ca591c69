#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class ContentErrors;
class JsonReader;
template <class T>
class Fields;
}  // namespace Engine

namespace Zentrova::Framework::Inventory::Price {

struct PriceObject {
    std::string id;
    int32_t price = 0;

    static const Engine::Fields<PriceObject>& AuthoredFields();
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

    static const Engine::Fields<PriceItem>& AuthoredFields();
    // Null when the list is wrong; each problem is a line in `errors` naming the file and path.
    static std::shared_ptr<PriceItem> FromJson(const Engine::JsonReader& reader, Engine::ContentErrors& errors);
    static std::shared_ptr<PriceItem> Load(const std::string& relative, Engine::ContentErrors& errors);
    // Every file under content/prices/, in name order; a broken file is left out.
    static std::vector<std::shared_ptr<PriceItem>> LoadAll(Engine::ContentErrors& errors);
};

}  // namespace Zentrova::Framework::Inventory::Price
