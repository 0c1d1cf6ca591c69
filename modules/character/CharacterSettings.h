#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "modules/character/CharacterItem.h"

namespace Engine {
class ContentErrors;
class JsonReader;
template <class T>
class Fields;
}  // namespace Engine

namespace Zentrova::Framework::Inventory::Price {
class PriceItem;
}

namespace Zentrova::Module::Character {

// One category of the catalogue; its index is the characters' CategoryInt and the
// position of its theme.
struct CharacterCategory {
    std::string Name;
    glm::vec4 Color{1.0f};
    std::string Image;
    bool HideLockedCharacters = false;
    // The category takes part in random draws (and has a slice on the wheel).
    bool IncludeInUnlockingMachine = true;
    std::string CategoryTermName;

    static const Engine::Fields<CharacterCategory>& AuthoredFields();
};

// The character catalogue, read from content/characters/catalogue.json:
//   {"Categories": [{"Name": "Meadow", "Color": "#9CDB8A", ...}, ...],
//    "Characters": [{"ID": 1, "Name": "Sprout", "CategoryInt": 0, "Model": "Player", ...}, ...],
//    "DefaultCharacters": [1], "InitialFixedUnlockOrderInt": [1, 3],
//    "InitialFixedUnlockOrderCount": 2, "PriceItem": "prices/characters.json", ...}
class CharacterSettings : public std::enable_shared_from_this<CharacterSettings> {
public:
    // What a shipped catalogue must hold (the carousel, the wheel's six slices and the
    // theme list are laid out for these); tests build smaller ones in code.
    struct Rules {
        int minCategories = 4, maxCategories = 6;
        int minCharacters = 24, maxCharacters = 30;
    };

    std::vector<std::shared_ptr<CharacterItem>> Characters;
    // Unlocked from the start; the first is the default selection.
    std::vector<std::shared_ptr<CharacterItem>> DefaultCharacters;
    std::string DefaultPreviewImage;
    std::string DefaultTrailParticles;
    std::string DefaultDeathParticles;
    std::shared_ptr<CharacterItem> LikeToUnlockCharacter;
    std::string HiddenCharacterPreview;
    glm::vec4 HiddenCharacterColor{0.12f, 0.16f, 0.27f, 1.0f};
    std::vector<CharacterCategory> Categories;
    int InitialFixedUnlockOrderCount = 0;
    std::vector<int> InitialFixedUnlockOrderInt;
    std::vector<std::string> InitialFixedUnlockOrder;
    bool IncludeInProgress = true;
    int ProgressSortPriority = 0;
    // "StartPrice", "IncreasePrice", "MaxPrice" of the coin-bought random unlock.
    std::shared_ptr<const Framework::Inventory::Price::PriceItem> PriceItem;
    // Every character counts as unlocked (a development setting).
    bool UnlockAll = false;

    // The first character with that id; none (with a warning) when there is none.
    std::shared_ptr<const CharacterItem> GetCharacterFromID(int id) const;
    // Categories[id]; none (with a warning) for an index outside the list.
    const CharacterCategory* GetCategoryFromID(int id) const;
    bool IsDefaultCharacter(const CharacterItem& c) const;
    bool IsDefaultCharacter(const std::shared_ptr<const CharacterItem>& c) const { return c && IsDefaultCharacter(*c); }
    // The smallest id of 1 or more that no character has.
    int GetFreshID() const;
    int CategoryCount() const { return static_cast<int>(Categories.size()); }
    std::vector<std::string> GetCategoryNames() const;
    std::vector<std::string> GetCategoryTermNames() const;
    // Names, with "(Do not use)/" before each category outside the unlocking machine.
    std::vector<std::string> GetUnlockCategoryNames() const;
    // The price of one entry of PriceItem; 0 without a price list.
    int GetPrice(std::string_view id) const;

    // Points every character back at this catalogue and gives it its category's name;
    // call once the catalogue is complete (loading does it).
    void LinkCharacters();

    // The catalogue's fields; the rules that need the whole catalogue (its sizes, ids
    // seen once, categories in range) are checked by FromJson.
    static const Engine::Fields<CharacterSettings>& AuthoredFields();
    // Null when the catalogue is unusable; each problem is a line in `errors` naming
    // the file, the path and what was expected.
    static std::shared_ptr<CharacterSettings> FromJson(const Engine::JsonReader& r, const Rules& rules,
                                                       Engine::ContentErrors& errors);
    static std::shared_ptr<CharacterSettings> FromJson(const Engine::JsonReader& r, Engine::ContentErrors& errors) {
        return FromJson(r, Rules{}, errors);
    }
    // content/<relative>, as FromJson.
    static std::shared_ptr<CharacterSettings> Load(const std::string& relative, Engine::ContentErrors& errors);

    static constexpr const char* kDefaultFile = "characters/catalogue.json";
};

}  // namespace Zentrova::Module::Character
