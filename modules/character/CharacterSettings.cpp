/*
 * Reads the character catalogue from JSON, checks it and answers lookups on it. Each type's field
 * table reads its members and holds the rules that one object can be judged by; FromJson applies
 * the table of the whole catalogue, then checks what depends on several entries at once, such as
 * unique ids and category indices. Problems are collected in the caller's error list, and a
 * catalogue that added some is dropped. Characters get their links to the catalogue as the last
 * step, once their indices are known to be valid.
 */
#include "modules/character/CharacterSettings.h"

#include <algorithm>
#include <set>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "framework/inventory/PriceItem.h"

namespace Zentrova::Module::Character {

namespace {

using Engine::FieldContext;
using Engine::Fields;
using Engine::JsonReader;
using Framework::Inventory::Price::PriceItem;

// The character with that id, or the id's error.
std::shared_ptr<CharacterItem> ById(const CharacterSettings& s, const JsonReader& at) {
    const int id = at.AsInt();
    // Takes the first match. Repeated ids are not noticed here; FromJson reports them once the
    // whole catalogue is read.
    for (const auto& c : s.Characters)
        if (c && c->ID == id) return c;
    // No return follows, so this relies on FailHere leaving the function instead of coming back.
    at.FailHere("the id of a character of the catalogue");
}

void ReadDefaults(const JsonReader& v, CharacterSettings& s, const FieldContext& ctx) {
    // Characters that did not read have their own lines already.
    if (s.Characters.empty()) return;
    // Each element has its own guard, so a bad id is reported at its place and the ones after it
    // are still read.
    for (const JsonReader& d : v.Elements())
        ctx.errors.Guard(d, [&] {
            auto c = ById(s, d);
            // Unlocked from the start and the first selection: nothing may stand in its way.
            if (c->CategoryInt != 0) d.FailHere("a default character of category 0");
            if (c->UnlockRequirement || c->UnlockBuy) d.FailHere("a default character without requirement or price");
            // Compares with the defaults accepted so far: for the list 3, 3 the first is added and
            // the second fails.
            if (s.IsDefaultCharacter(*c)) d.FailHere("a character not listed twice");
            s.DefaultCharacters.push_back(c);
        });
}

// The list is checked in a local pointer and handed to the catalogue at the very end, so
// s.PriceItem is not set to a list that failed a check.
void ReadPrices(const JsonReader& v, CharacterSettings& s, const FieldContext& ctx) {
    const std::string file = v.AsString();
    std::shared_ptr<PriceItem> prices = PriceItem::Load(file, ctx.errors);
    // Load was given the error list, so a null result adds no further message here.
    if (!prices) return;
    // Presence is checked before the values are compared, so a missing price is reported by its id
    // and not as a bad range.
    for (const char* id : {"StartPrice", "IncreasePrice", "MaxPrice"})
        if (!prices->Has(id))
            v.FailHere("a price list with \"" + std::string(id) + "\" (" + Engine::Content::Name(file) + ")");
    // Start 100, increase 0 and max 100 pass, which gives a constant price; start 600 with max 500
    // fails.
    if (prices->GetPrice("MaxPrice") < prices->GetPrice("StartPrice") || prices->GetPrice("StartPrice") < 1 ||
        prices->GetPrice("IncreasePrice") < 0)
        v.FailHere("prices with 1 <= StartPrice <= MaxPrice and IncreasePrice >= 0 (" + Engine::Content::Name(file) +
                   ")");
    s.PriceItem = std::move(prices);
}

}  // namespace

// The table is built on the first call and shared by later ones. Name is the one field marked as
// required here.
const Engine::Fields<CharacterCategory>& CharacterCategory::AuthoredFields() {
    using C = CharacterCategory;
    static const Fields<C> fields = Fields<C>()
                                        .Add("Name", &C::Name, Engine::Required(), Engine::NonEmpty())
                                        .Add("Color", &C::Color)
                                        .Add("Image", &C::Image)
                                        .Add("HideLockedCharacters", &C::HideLockedCharacters)
                                        .Add("IncludeInUnlockingMachine", &C::IncludeInUnlockingMachine)
                                        .Add("CategoryTermName", &C::CategoryTermName);
    return fields;
}

// Holds the checks that need a single character. The upper limit of CategoryInt depends on the
// number of categories and uniqueness of ID on the other characters, so both are left to FromJson.
// A rule returns the text of what was expected, or nullopt to accept.
const Engine::Fields<CharacterItem>& CharacterItem::AuthoredFields() {
    using C = CharacterItem;
    static const Fields<C> fields =
        Fields<C>()
            .Add("ID", &C::ID, Engine::Required(), Engine::AtLeast(1))
            .Add("Name", &C::Name, Engine::Required(), Engine::NonEmpty())
            .Add("Description", &C::Description)
            .Add("DescriptionTermData", &C::DescriptionTermData)
            .Add("CategoryInt", &C::CategoryInt, Engine::Required())
            .Add("Model", &C::Model, Engine::Required(), Engine::NonEmpty())
            .Add("PreviewImage", &C::PreviewImage)
            .Add("PreviewLockedImage", &C::PreviewLockedImage)
            .Add("TrailParticles", &C::TrailParticles)
            .Add("DeathParticles", &C::DeathParticles)
            .Add("UnlockRequirement", &C::UnlockRequirement)
            .Add("StatisticInt", &C::StatisticInt)
            .Add("Statistic", &C::Statistic)
            .Add("Value", &C::Value)
            .Add("UnlockDescription1", &C::UnlockDescription1)
            .Add("UnlockDescription2", &C::UnlockDescription2)
            .Add("UnlockBuy", &C::UnlockBuy)
            .Add("UnlockBuyPrice", &C::UnlockBuyPrice, Engine::Range(0, 1000000))
            .Rule("UnlockBuyPrice",
                  [](const C& c) -> std::optional<std::string> {
                      // The range above allows 0 because most uses of it are for characters that
                      // are not for sale; once UnlockBuy is set, 0 is refused.
                      if (c.UnlockBuy && c.UnlockBuyPrice < 1)
                          return "a coin price of 1 or more for a character that can be bought";
                      // The reverse case: a price of 50 without UnlockBuy is refused. With both
                      // checks passed, a price of 0 means the same as not for sale, which is what
                      // the next two rules test.
                      if (!c.UnlockBuy && c.UnlockBuyPrice != 0)
                          return "0 for a character that cannot be bought (set UnlockBuy)";
                      return std::nullopt;
                  })
            // A requirement that a statistic reaches 0 (or names none) would hold from the start.
            .Rule("Statistic",
                  [](const C& c) -> std::optional<std::string> {
                      // A character with a price is exempt: at 200 coins it may have
                      // UnlockRequirement set and still name no statistic.
                      if (c.UnlockRequirement && c.UnlockBuyPrice == 0 && c.Statistic.empty())
                          return "the name of the statistic to reach";
                      return std::nullopt;
                  })
            .Rule("Value", [](const C& c) -> std::optional<std::string> {
                // Same exemption as for the statistic. For a character without a price, a Value of
                // 0 fails and 1 is the lowest that passes.
                if (c.UnlockRequirement && c.UnlockBuyPrice == 0 && c.Value < 1) return "a required value of 1 or more";
                return std::nullopt;
            });
    return fields;
}

// Searches in catalogue order and shares ownership of the match. An unknown id gives null and a
// warning, so callers have to test the result.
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

// The pointer refers into the Categories vector: it is not owned by the caller and becomes invalid
// when the vector reallocates or the catalogue is destroyed. With 3 categories, ids 0 to 2 are
// found, while -1 and 3 give null.
const CharacterCategory* CharacterSettings::GetCategoryFromID(int id) const {
    if (id >= 0 && id < CategoryCount()) return &Categories[static_cast<size_t>(id)];
    Engine::Log::Warning("The character catalogue has no category " + std::to_string(id) + " (it has " +
                         std::to_string(CategoryCount()) + ")");
    return nullptr;
}

// Compares addresses, not ids, so a copy of a default character does not count as one.
bool CharacterSettings::IsDefaultCharacter(const CharacterItem& c) const {
    return std::any_of(DefaultCharacters.begin(), DefaultCharacters.end(),
                       [&](const auto& d) { return d.get() == &c; });
}

// Finds the smallest positive id not in use, filling gaps first: 1, 2, 4 gives 3, and an empty
// catalogue gives 1. The id is not reserved, so a second call before a character takes it returns
// the same number.
int CharacterSettings::GetFreshID() const {
    std::set<int> used;
    for (const auto& c : Characters)
        if (c) used.insert(c->ID);
    int id = 1;
    while (used.count(id)) ++id;
    return id;
}

// Names come in category order, so a position in the result is also the CategoryInt of that
// category.
std::vector<std::string> CharacterSettings::GetCategoryNames() const {
    std::vector<std::string> out;
    for (const auto& c : Categories) out.push_back(c.Name);
    return out;
}

// Categories without a term name still contribute an empty string, which keeps positions equal to
// category indices.
std::vector<std::string> CharacterSettings::GetCategoryTermNames() const {
    std::vector<std::string> out;
    for (const auto& c : Categories) out.push_back(c.CategoryTermName);
    return out;
}

// Categories outside the unlocking machine are marked instead of left out, so that positions still
// match category indices: an excluded "Rare" becomes "(Do not use)/Rare".
std::vector<std::string> CharacterSettings::GetUnlockCategoryNames() const {
    std::vector<std::string> out;
    for (const auto& c : Categories) out.push_back((c.IncludeInUnlockingMachine ? "" : "(Do not use)/") + c.Name);
    return out;
}

// Without a price list the answer is 0. ReadPrices demands a StartPrice of at least 1, so for a
// catalogue read from JSON a StartPrice of 0 means that there is no list.
int CharacterSettings::GetPrice(std::string_view id) const {
    return PriceItem ? PriceItem->GetPrice(id) : 0;
}

// Gives each character its way back to the catalogue and a copy of its category's name. The name
// is a copy, so renaming a category later needs another call.
void CharacterSettings::LinkCharacters() {
    // The catalogue owns its characters through shared pointers, so a strong pointer back would
    // form a cycle that is never freed. weak_from_this yields a usable pointer only if a
    // shared_ptr already owns the catalogue, as it does after make_shared in FromJson.
    std::weak_ptr<const CharacterSettings> self = weak_from_this();
    for (const auto& c : Characters) {
        if (!c) continue;
        c->CharacterSettings = self;
        // An index outside the list leaves Category as it was instead of reading past the vector.
        if (c->CategoryInt >= 0 && c->CategoryInt < CategoryCount())
            c->Category = Categories[static_cast<size_t>(c->CategoryInt)].Name;
    }
}

// The position of the entries matters: DefaultCharacters and LikeToUnlockCharacter look up ids
// through ById, so they have to stay after Characters.
const Engine::Fields<CharacterSettings>& CharacterSettings::AuthoredFields() {
    using S = CharacterSettings;
    static const Fields<S> fields = Fields<S>()
                                        .Add("Categories", &S::Categories, Engine::Required())
                                        .Add("Characters", &S::Characters, Engine::Required())
                                        // Ids of characters, read once the characters are.
                                        .Custom("DefaultCharacters", &ReadDefaults, "a list of character ids")
                                        .Add("DefaultPreviewImage", &S::DefaultPreviewImage)
                                        .Add("DefaultTrailParticles", &S::DefaultTrailParticles)
                                        .Add("DefaultDeathParticles", &S::DefaultDeathParticles)
                                        .Custom("LikeToUnlockCharacter",
                                                [](const JsonReader& v, S& s, const FieldContext&) {
                                                    // Null stands for no such character. With no
                                                    // characters read, the id could not be resolved and
                                                    // would only add a misleading second error, so it is
                                                    // skipped.
                                                    if (!v.json().is_null() && !s.Characters.empty())
                                                        s.LikeToUnlockCharacter = ById(s, v);
                                                })
                                        .Add("HiddenCharacterPreview", &S::HiddenCharacterPreview)
                                        .Add("HiddenCharacterColor", &S::HiddenCharacterColor)
                                        .Add("InitialFixedUnlockOrderInt", &S::InitialFixedUnlockOrderInt)
                                        .Add("InitialFixedUnlockOrderCount", &S::InitialFixedUnlockOrderCount)
                                        .Add("InitialFixedUnlockOrder", &S::InitialFixedUnlockOrder)
                                        .Add("IncludeInProgress", &S::IncludeInProgress)
                                        .Add("ProgressSortPriority", &S::ProgressSortPriority)
                                        .Custom("PriceItem", &ReadPrices)
                                        .Add("UnlockAll", &S::UnlockAll);
    return fields;
}

// Works in stages: read the fields, check the number of categories, then check everything that
// refers to them. A stage that fails returns null before the next one relies on its result.
std::shared_ptr<CharacterSettings> CharacterSettings::FromJson(const JsonReader& r, const Rules& rules,
                                                               Engine::ContentErrors& errors) {
    auto s = std::make_shared<CharacterSettings>();
    // The caller's list may already hold errors from other content, so success means that the
    // count did not grow, not that the list is empty: 3 on entry and 3 at the end is a pass.
    const size_t before = errors.size();
    if (!AuthoredFields().Apply(r, *s, errors)) return nullptr;
    // What needs the whole catalogue.
    const int categories = s->CategoryCount();
    if (categories < rules.minCategories || categories > rules.maxCategories)
        errors.Add(r.At("Categories")
                       .ErrorHere(std::to_string(rules.minCategories) + " to " + std::to_string(rules.maxCategories) +
                                      " categories",
                                  std::to_string(categories)));
    // The characters' categories mean nothing against a wrong list of them.
    if (errors.size() != before) return nullptr;
    // The JSON elements run parallel to s->Characters, so a fault in character i can be reported
    // at element i. This needs both lists to keep the same length and order.
    const std::vector<JsonReader> characters = r.At("Characters").Elements();
    std::set<int> ids;
    for (size_t i = 0; i < s->Characters.size(); ++i) {
        const CharacterItem& c = *s->Characters[i];
        // insert reports false in second for a value already present: with ids 4, 7, 4 the error
        // lands on the third character.
        if (!ids.insert(c.ID).second) errors.Add(characters[i].At("ID").ErrorHere("an id no other character has"));
        if (c.CategoryInt < 0 || c.CategoryInt >= categories)
            errors.Add(
                characters[i].At("CategoryInt").ErrorHere("a category index in 0.." + std::to_string(categories - 1)));
    }
    // The checks from here on add their errors and carry on, so one load can report several
    // independent problems.
    const int count = static_cast<int>(s->Characters.size());
    if (count < rules.minCharacters || count > rules.maxCharacters)
        errors.Add(r.At("Characters")
                       .ErrorHere(std::to_string(rules.minCharacters) + " to " + std::to_string(rules.maxCharacters) +
                                      " characters",
                                  std::to_string(count)));
    // With 3 categories and characters in 0 and 2 only, the error is placed on the element of
    // category 1.
    for (int k = 0; k < categories; ++k)
        if (std::none_of(s->Characters.begin(), s->Characters.end(),
                         [k](const auto& c) { return c->CategoryInt == k; }))
            errors.Add(r.At("Categories")
                           .Elements()[static_cast<size_t>(k)]
                           .ErrorHere("a category with at least one character", "an empty category"));
    // The field table does not mark DefaultCharacters as required and ReadDefaults accepts
    // several, so both a missing list (0 characters) and a list of two valid ids are caught here.
    if (s->DefaultCharacters.size() != 1)
        errors.Add(r.ErrorAt("DefaultCharacters", "exactly one default character",
                             std::to_string(s->DefaultCharacters.size()) + " characters"));
    const int order = static_cast<int>(s->InitialFixedUnlockOrderInt.size());
    // A count left out means the whole order: a list of 5 entries gives 5. It has to be filled in
    // before the range check below.
    if (!r.Has("InitialFixedUnlockOrderCount")) s->InitialFixedUnlockOrderCount = order;
    if (s->InitialFixedUnlockOrderCount < 0 || s->InitialFixedUnlockOrderCount > order)
        errors.Add(
            r.At("InitialFixedUnlockOrderCount")
                .ErrorHere("a count of 0 to the length of InitialFixedUnlockOrderInt (" + std::to_string(order) + ")"));
    // Goes through the whole list, including entries beyond InitialFixedUnlockOrderCount.
    for (int i = 0; i < order; ++i) {
        const int c = s->InitialFixedUnlockOrderInt[static_cast<size_t>(i)];
        // The two range tests come first because they guard the lookup in Categories: with 4
        // categories, an entry of 4 is reported without being used as an index.
        if (c < 0 || c >= categories || !s->Categories[static_cast<size_t>(c)].IncludeInUnlockingMachine)
            errors.Add(r.At("InitialFixedUnlockOrderInt")
                           .Elements()[static_cast<size_t>(i)]
                           .ErrorHere("the index of a category of the unlocking machine"));
    }
    if (errors.size() != before) return nullptr;
    // Done last because the object is now owned by a shared_ptr and each CategoryInt has been
    // found valid, so each character receives its category name.
    s->LinkCharacters();
    return s;
}

// Null covers both a file that could not be loaded and a catalogue that failed its checks; the
// details are in errors. The content's name is passed along to the reader together with the JSON.
std::shared_ptr<CharacterSettings> CharacterSettings::Load(const std::string& relative, Engine::ContentErrors& errors) {
    std::optional<nlohmann::json> j = Engine::Content::LoadChecked(relative, errors);
    return j ? FromJson(JsonReader(*j, Engine::Content::Name(relative)), errors) : nullptr;
}

}  // namespace Zentrova::Module::Character
