#include "modules/character/CharacterSettings.h"

#include <algorithm>
#include <set>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "framework/inventory/PriceItem.h"

namespace Zentrova::Module::Character {

namespace {

using Engine::JsonReader;
using Framework::Inventory::Price::PriceItem;

// A misspelt key would be ignored and the character would quietly keep a default.
void CheckKeys(const JsonReader& r, std::initializer_list<std::string_view> known) {
    if (!r.json().is_object()) r.FailHere("an object");
    for (auto it = r.json().begin(); it != r.json().end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) != known.end()) continue;
        std::string list;
        for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        r.Fail(it.key(), "one of the keys " + list, "an unknown key");
    }
}

JsonReader At(const JsonReader& r, std::string_view key) {
    return JsonReader(r.json()[std::string(key)], r.file(), r.path() + "/" + std::string(key));
}

std::vector<int> ReadInts(const JsonReader& r, std::string_view key) {
    std::vector<int> out;
    if (!r.Has(key)) return out;
    for (const JsonReader& e : r.Array(key)) out.push_back(e.AsInt());
    return out;
}

CharacterCategory ReadCategory(const JsonReader& r) {
    CheckKeys(r, {"Name", "Color", "Image", "HideLockedCharacters", "IncludeInUnlockingMachine", "CategoryTermName"});
    CharacterCategory c;
    c.Name = r.String("Name");
    if (c.Name.empty()) r.Fail("Name", "a category name", "an empty text");
    c.Color = r.Color("Color", c.Color);
    c.Image = r.String("Image", "");
    c.HideLockedCharacters = r.Bool("HideLockedCharacters", c.HideLockedCharacters);
    c.IncludeInUnlockingMachine = r.Bool("IncludeInUnlockingMachine", c.IncludeInUnlockingMachine);
    c.CategoryTermName = r.String("CategoryTermName", "");
    return c;
}

std::shared_ptr<CharacterItem> ReadCharacter(const JsonReader& r, int categories) {
    CheckKeys(r, {"ID", "Name", "Description", "DescriptionTermData", "CategoryInt", "Model", "PreviewImage",
                  "PreviewLockedImage", "TrailParticles", "DeathParticles", "UnlockRequirement", "StatisticInt",
                  "Statistic", "Value", "UnlockDescription1", "UnlockDescription2", "UnlockBuy", "UnlockBuyPrice"});
    auto c = std::make_shared<CharacterItem>();
    c->ID = r.Int("ID");
    if (c->ID < 1) r.Fail("ID", "an id of 1 or more", std::to_string(c->ID));
    c->Name = r.String("Name");
    if (c->Name.empty()) r.Fail("Name", "a character name", "an empty text");
    c->Description = r.String("Description", "");
    c->DescriptionTermData = r.String("DescriptionTermData", "");
    c->CategoryInt = r.Int("CategoryInt");
    if (c->CategoryInt < 0 || c->CategoryInt >= categories)
        r.Fail("CategoryInt", "a category index in 0.." + std::to_string(categories - 1),
               std::to_string(c->CategoryInt));
    c->Model = r.String("Model");
    if (c->Model.empty()) r.Fail("Model", "the name of the figure's template", "an empty text");
    c->PreviewImage = r.String("PreviewImage", "");
    c->PreviewLockedImage = r.String("PreviewLockedImage", "");
    c->TrailParticles = r.String("TrailParticles", "");
    c->DeathParticles = r.String("DeathParticles", "");
    c->UnlockRequirement = r.Bool("UnlockRequirement", false);
    c->StatisticInt = r.Int("StatisticInt", 0);
    c->Statistic = r.String("Statistic", "");
    c->Value = r.Int("Value", 0);
    c->UnlockDescription1 = r.String("UnlockDescription1", "");
    c->UnlockDescription2 = r.String("UnlockDescription2", "");
    c->UnlockBuy = r.Bool("UnlockBuy", false);
    c->UnlockBuyPrice = r.Int("UnlockBuyPrice", 0);
    if (c->UnlockBuy && c->UnlockBuyPrice < 1)
        r.Fail("UnlockBuyPrice", "a coin price of 1 or more for a character that can be bought",
               std::to_string(c->UnlockBuyPrice));
    if (!c->UnlockBuy && c->UnlockBuyPrice != 0)
        r.Fail("UnlockBuyPrice", "0 for a character that cannot be bought (set UnlockBuy)",
               std::to_string(c->UnlockBuyPrice));
    // A requirement that a statistic reaches 0 (or names none) would hold from the start.
    if (c->UnlockRequirement && c->UnlockBuyPrice == 0) {
        if (c->Statistic.empty()) r.Fail("Statistic", "the name of the statistic to reach", "an empty text");
        if (c->Value < 1) r.Fail("Value", "a required value of 1 or more", std::to_string(c->Value));
    }
    return c;
}

}  // namespace

std::shared_ptr<const CharacterItem> CharacterSettings::GetCharacterFromID(int id) const {
    for (const auto& c : Characters) {
        if (c && c->ID == id) {
            Engine::Log::Info("charid " + std::to_string(id) + " name " + c->Name);
            return c;
        }
    }
    Engine::Log::Warning("The character catalogue has no character with id " + std::to_string(id));
    return nullptr;
}

const CharacterCategory* CharacterSettings::GetCategoryFromID(int id) const {
    if (id >= 0 && id < CategoryCount()) return &Categories[static_cast<size_t>(id)];
    Engine::Log::Warning("The character catalogue has no category " + std::to_string(id) + " (it has " +
                         std::to_string(CategoryCount()) + ")");
    return nullptr;
}

bool CharacterSettings::IsDefaultCharacter(const CharacterItem& c) const {
    return std::any_of(DefaultCharacters.begin(), DefaultCharacters.end(),
                       [&](const auto& d) { return d.get() == &c; });
}

int CharacterSettings::GetFreshID() const {
    std::set<int> used;
    for (const auto& c : Characters)
        if (c) used.insert(c->ID);
    int id = 1;
    while (used.count(id)) ++id;
    return id;
}

std::vector<std::string> CharacterSettings::GetCategoryNames() const {
    std::vector<std::string> out;
    for (const auto& c : Categories) out.push_back(c.Name);
    return out;
}

std::vector<std::string> CharacterSettings::GetCategoryTermNames() const {
    std::vector<std::string> out;
    for (const auto& c : Categories) out.push_back(c.CategoryTermName);
    return out;
}

std::vector<std::string> CharacterSettings::GetUnlockCategoryNames() const {
    std::vector<std::string> out;
    for (const auto& c : Categories) out.push_back((c.IncludeInUnlockingMachine ? "" : "(Do not use)/") + c.Name);
    return out;
}

int CharacterSettings::GetPrice(std::string_view id) const {
    return PriceItem ? PriceItem->GetPrice(id) : 0;
}

void CharacterSettings::LinkCharacters() {
    std::weak_ptr<const CharacterSettings> self = weak_from_this();
    for (const auto& c : Characters) {
        if (!c) continue;
        c->CharacterSettings = self;
        if (c->CategoryInt >= 0 && c->CategoryInt < CategoryCount())
            c->Category = Categories[static_cast<size_t>(c->CategoryInt)].Name;
    }
}

std::shared_ptr<CharacterSettings> CharacterSettings::FromJson(const JsonReader& r, const Rules& rules) {
    CheckKeys(r, {"Categories", "Characters", "DefaultCharacters", "DefaultPreviewImage", "DefaultTrailParticles",
                  "DefaultDeathParticles", "LikeToUnlockCharacter", "HiddenCharacterPreview", "HiddenCharacterColor",
                  "InitialFixedUnlockOrderCount", "InitialFixedUnlockOrderInt", "InitialFixedUnlockOrder",
                  "IncludeInProgress", "ProgressSortPriority", "PriceItem", "UnlockAll"});
    auto s = std::make_shared<CharacterSettings>();

    for (const JsonReader& c : r.Array("Categories")) s->Categories.push_back(ReadCategory(c));
    const int categories = s->CategoryCount();
    if (categories < rules.minCategories || categories > rules.maxCategories)
        r.Fail("Categories",
               std::to_string(rules.minCategories) + " to " + std::to_string(rules.maxCategories) + " categories",
               std::to_string(categories));

    std::set<int> ids;
    for (const JsonReader& c : r.Array("Characters")) {
        auto item = ReadCharacter(c, categories);
        if (!ids.insert(item->ID).second) c.Fail("ID", "an id no other character has", std::to_string(item->ID));
        s->Characters.push_back(std::move(item));
    }
    const int count = static_cast<int>(s->Characters.size());
    if (count < rules.minCharacters || count > rules.maxCharacters)
        r.Fail("Characters",
               std::to_string(rules.minCharacters) + " to " + std::to_string(rules.maxCharacters) + " characters",
               std::to_string(count));
    for (int k = 0; k < categories; ++k)
        if (std::none_of(s->Characters.begin(), s->Characters.end(),
                         [k](const auto& c) { return c->CategoryInt == k; }))
            At(r, "Categories").Fail(std::to_string(k), "a category with at least one character", "an empty category");

    auto byId = [&](const JsonReader& at, int id) {
        for (const auto& c : s->Characters)
            if (c->ID == id) return c;
        at.FailHere("the id of a character of the catalogue");
    };

    for (const JsonReader& d : r.Array("DefaultCharacters")) {
        auto c = byId(d, d.AsInt());
        // Unlocked from the start and the first selection: nothing may stand in its way.
        if (c->CategoryInt != 0) d.FailHere("a default character of category 0");
        if (c->UnlockRequirement || c->UnlockBuy) d.FailHere("a default character without requirement or price");
        if (s->IsDefaultCharacter(*c)) d.FailHere("a character not listed twice");
        s->DefaultCharacters.push_back(c);
    }
    if (s->DefaultCharacters.size() != 1)
        r.Fail("DefaultCharacters", "exactly one default character",
               std::to_string(s->DefaultCharacters.size()) + " characters");

    s->DefaultPreviewImage = r.String("DefaultPreviewImage", "");
    s->DefaultTrailParticles = r.String("DefaultTrailParticles", "");
    s->DefaultDeathParticles = r.String("DefaultDeathParticles", "");
    if (r.Has("LikeToUnlockCharacter") && !r.json()["LikeToUnlockCharacter"].is_null())
        s->LikeToUnlockCharacter = byId(At(r, "LikeToUnlockCharacter"), r.Int("LikeToUnlockCharacter"));
    s->HiddenCharacterPreview = r.String("HiddenCharacterPreview", "");
    s->HiddenCharacterColor = r.Color("HiddenCharacterColor", s->HiddenCharacterColor);

    s->InitialFixedUnlockOrderInt = ReadInts(r, "InitialFixedUnlockOrderInt");
    s->InitialFixedUnlockOrderCount =
        r.Int("InitialFixedUnlockOrderCount", static_cast<int>(s->InitialFixedUnlockOrderInt.size()));
    if (s->InitialFixedUnlockOrderCount < 0 ||
        s->InitialFixedUnlockOrderCount > static_cast<int>(s->InitialFixedUnlockOrderInt.size()))
        r.Fail("InitialFixedUnlockOrderCount",
               "a count of 0 to the length of InitialFixedUnlockOrderInt (" +
                   std::to_string(s->InitialFixedUnlockOrderInt.size()) + ")",
               std::to_string(s->InitialFixedUnlockOrderCount));
    const std::vector<JsonReader> order =
        r.Has("InitialFixedUnlockOrderInt") ? r.Array("InitialFixedUnlockOrderInt") : std::vector<JsonReader>{};
    for (size_t i = 0; i < order.size(); ++i) {
        const int c = s->InitialFixedUnlockOrderInt[i];
        if (c < 0 || c >= categories || !s->Categories[static_cast<size_t>(c)].IncludeInUnlockingMachine)
            order[i].FailHere("the index of a category of the unlocking machine");
    }
    if (r.Has("InitialFixedUnlockOrder"))
        for (const JsonReader& e : r.Array("InitialFixedUnlockOrder"))
            s->InitialFixedUnlockOrder.push_back(e.AsString());

    s->IncludeInProgress = r.Bool("IncludeInProgress", s->IncludeInProgress);
    s->ProgressSortPriority = r.Int("ProgressSortPriority", s->ProgressSortPriority);
    s->UnlockAll = r.Bool("UnlockAll", s->UnlockAll);
    if (r.Has("PriceItem")) {
        const std::string file = r.String("PriceItem");
        auto prices = PriceItem::Load(file);
        for (const char* id : {"StartPrice", "IncreasePrice", "MaxPrice"})
            if (!prices->Has(id))
                At(r, "PriceItem").FailHere("a price list with \"" + std::string(id) + "\" (content/" + file + ")");
        if (prices->GetPrice("MaxPrice") < prices->GetPrice("StartPrice") || prices->GetPrice("StartPrice") < 1 ||
            prices->GetPrice("IncreasePrice") < 0)
            At(r, "PriceItem")
                .FailHere("prices with 1 <= StartPrice <= MaxPrice and IncreasePrice >= 0 (content/" + file + ")");
        s->PriceItem = std::move(prices);
    }
    s->LinkCharacters();
    return s;
}

std::shared_ptr<CharacterSettings> CharacterSettings::Load(const std::string& relative) {
    nlohmann::json j = Engine::Content::Load(relative);
    return FromJson(JsonReader(j, "content/" + relative));
}

}  // namespace Zentrova::Module::Character
