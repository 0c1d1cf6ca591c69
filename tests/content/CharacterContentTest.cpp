/*
 * Checks the shipped characters, themes, statistics and rewards, above all the rules that tie one
 * JSON file to another. The tests read content through the game's own loaders, and the Shipped
 * helper turns any content error into a test failure before the data is looked at. One test
 * instead edits copies of the character catalogue to see the loader refuse them, and another
 * builds the figures in a scene and measures them. The tests share no state: each loads what it
 * needs, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "framework/rewards/RewardManager.h"
#include "framework/stats/StatsData.h"
#include "game/themes/TemplateLibrary.h"
#include "game/themes/Theme.h"
#include "modules/character/CharacterSettings.h"
#include "support/ContentChecks.h"

namespace {

using Zentrova::Module::Character::CharacterSettings;
using Zentrova::Torvella::Themes::TemplateLibrary;
using Zentrova::Torvella::Themes::Theme;

// What a loader gives for shipped content, which reads without a line.
template <class Load>
auto Shipped(Load load) {
    Engine::ContentErrors errors;
    auto out = load(errors);
    // EXPECT, not ASSERT: a fatal assertion needs a function that returns void. The result is
    // returned even when errors were found, so a caller must still be ready for a null.
    EXPECT_TRUE(errors.empty()) << errors.Text();
    return out;
}

std::shared_ptr<CharacterSettings> ShippedCatalogue() {
    auto catalogue =
        Shipped([](Engine::ContentErrors& e) { return CharacterSettings::Load(CharacterSettings::kDefaultFile, e); });
    // An exception ends the test as a failure here, where ASSERT cannot be used, and saves the
    // callers a null check before they dereference the catalogue.
    if (!catalogue) throw std::runtime_error("the shipped catalogue does not load");
    return catalogue;
}

// Keeps the order of the theme catalogue, so the first element is the first theme listed there.
std::vector<std::shared_ptr<Theme>> ShippedThemes() {
    std::vector<std::shared_ptr<Theme>> out;
    const nlohmann::json catalogue = Engine::Content::Load("themes/catalogue.json");
    for (const auto& f : catalogue["themes"])
        out.push_back(Shipped([&](Engine::ContentErrors& e) { return Theme::Load(f.get<std::string>(), e); }));
    return out;
}

TEST(CharacterContent, CatalogueHoldsWhatTheScreensAndThemesNeed) {
    auto catalogue = ShippedCatalogue();  // the loader's own rules hold
    auto themes = ShippedThemes();
    ASSERT_GE(catalogue->CategoryCount(), 4);
    ASSERT_LE(catalogue->CategoryCount(), 6);  // the reel shows six at most
    EXPECT_EQ(themes.front()->name, "Daybreak");
    EXPECT_GE(static_cast<int>(themes.size()), catalogue->CategoryCount());  // a theme per category
    ASSERT_EQ(catalogue->DefaultCharacters.size(), 1u);
    // The default character belongs to category 0, which is why the fixed unlock order further
    // down must not name 0: a draw from it would lead to no new theme.
    EXPECT_EQ(catalogue->DefaultCharacters.front()->CategoryInt, 0);

    // A short fixed order of random unlocks that leads to new themes.
    EXPECT_GE(catalogue->InitialFixedUnlockOrderCount, 1);
    EXPECT_LE(catalogue->InitialFixedUnlockOrderCount, 3);
    for (int c : catalogue->InitialFixedUnlockOrderInt) EXPECT_NE(c, 0);

    // Players of the default cohort have no coins and no challenges: enough characters
    // unlock by statistics that runs alone feed, and the first comes within a few runs.
    auto stats = Shipped(
        [](Engine::ContentErrors& e) { return Zentrova::Framework::Stats::StatsData::Load("stats/stats.json", e); });
    const std::set<std::string> fedByRuns{"UpdateRuns", "UpdateJumps", "UpdatePerfectJumps", "UpdateScore",
                                          "UpdateDaysPlayedInARow"};
    // The huge start value stands for "none found". If no character unlocks by TotalRuns it stays
    // at 1073741824 and the check for at most 5 runs fails, as it should.
    int byStatistic = 0, priced = 0, random = 0, earliestRuns = 1 << 30;
    std::set<std::string> models;
    std::map<int, int> perCategory;
    for (const auto& c : catalogue->Characters) {
        SCOPED_TRACE(c->Name);
        EXPECT_TRUE(models.insert(c->Model).second) << "a figure of its own";
        ++perCategory[c->CategoryInt];
        // The order of the branches decides the count: a character for sale is counted as priced
        // even if it also has a requirement, and what is left, apart from the default, is counted
        // as a random unlock.
        if (c->UnlockBuy) {
            ++priced;
            EXPECT_GE(c->UnlockBuyPrice, 100);
        } else if (c->UnlockRequirement) {
            ++byStatistic;
            const auto* stat = stats->GetStat(c->Statistic);
            // Fatal, because the next line reads through the pointer; a misspelt statistic name
            // stops the test here.
            ASSERT_NE(stat, nullptr);
            EXPECT_TRUE(fedByRuns.count(stat->statEvent)) << c->Statistic << " is not fed by runs";
            if (c->Statistic == "TotalRuns") earliestRuns = std::min(earliestRuns, c->Value);
            EXPECT_FALSE(c->UnlockDescription1.empty());
        } else if (!catalogue->IsDefaultCharacter(*c)) {
            ++random;
        }
    }
    EXPECT_GE(byStatistic, 8);
    EXPECT_GE(priced, 3);
    EXPECT_GE(random, 5);
    EXPECT_LE(earliestRuns, 5);
    for (const auto& [category, count] : perCategory) EXPECT_GE(count, 4) << "category " << category;
    ASSERT_TRUE(catalogue->PriceItem);
    EXPECT_GT(catalogue->GetPrice("StartPrice"), 0);
}

TEST(CharacterContent, CatalogueRulesRefuseWhatWouldBreakTheGame) {
    const nlohmann::json shipped = Engine::Content::Load("characters/catalogue.json");
    // Each case makes one edit to good content. The lambdas capture nothing, so they convert to
    // plain function pointers; the last field is the JSON path at which the loader must report the
    // error.
    struct Case {
        const char* name;
        void (*edit)(nlohmann::json&);
        const char* where;
    } cases[] = {
        {"three categories",
         [](nlohmann::json& j) {
             // Erasing index 3 twice removes the fourth and fifth entries, since the fifth slides
             // down after the first erase. This takes five categories to three, one under the
             // minimum of four.
             j["Categories"].erase(3);
             j["Categories"].erase(3);
         },
         "/Categories"},
        {"31 characters",
         [](nlohmann::json& j) {
             for (int i = 0; i < 6; ++i) {
                 nlohmann::json c = j["Characters"][1];
                 // The copies get ids 100 to 105, so that they break the limit on the number of
                 // characters and not the rule against an id used twice.
                 c["ID"] = 100 + i;
                 j["Characters"].push_back(c);
             }
         },
         "/Characters"},
        {"two defaults", [](nlohmann::json& j) { j["DefaultCharacters"].push_back(4); }, "/DefaultCharacters"},
        {"a default of another category", [](nlohmann::json& j) { j["Characters"][0]["CategoryInt"] = 1; },
         "/DefaultCharacters/0"},
        {"an id twice", [](nlohmann::json& j) { j["Characters"][2]["ID"] = 2; }, "/Characters/2/ID"},
        {"a misspelt key", [](nlohmann::json& j) { j["Characters"][3]["UnlockPrice"] = 5; },
         "/Characters/3/UnlockPrice"},
        {"a category out of range", [](nlohmann::json& j) { j["Characters"][3]["CategoryInt"] = 9; },
         "/Characters/3/CategoryInt"},
        {"a fixed order longer than its list", [](nlohmann::json& j) { j["InitialFixedUnlockOrderCount"] = 5; },
         "/InitialFixedUnlockOrderCount"},
        {"a fixed order naming no category", [](nlohmann::json& j) { j["InitialFixedUnlockOrderInt"][0] = 12; },
         "/InitialFixedUnlockOrderInt/0"},
        {"a requirement without a statistic", [](nlohmann::json& j) { j["Characters"][1]["Statistic"] = ""; },
         "/Characters/1/Statistic"},
        {"a price on a character not for sale", [](nlohmann::json& j) { j["Characters"][3]["UnlockBuyPrice"] = 40; },
         "/Characters/3/UnlockBuyPrice"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh copy for each case, so edits do not pile up and the error can come only from the
        // edit under test.
        nlohmann::json j = shipped;
        k.edit(j);
        Engine::ContentErrors errors;
        // The path given to the reader becomes the start of the error line. For the repeated id
        // the line must hold "content/characters/catalogue.json: /Characters/2/ID: expected", and
        // the loader must return no catalogue.
        EXPECT_EQ(CharacterSettings::FromJson(Engine::JsonReader(j, "content/characters/catalogue.json"), errors),
                  nullptr);
        EXPECT_TRUE(TorvellaTest::OneErrorLine(
            errors, {std::string("content/characters/catalogue.json: ") + k.where + ": expected"}));
    }
}

// What a figure looks like, roughly: its size, its parts and its colours.
struct Look {
    // The box around all the figure's parts together, in world units.
    glm::vec3 size{0.0f};
    int parts = 0;
    std::set<std::string> colours;
    // A text made from the left eye only: colour and width of each part, then the eye's height,
    // with lengths in hundredths. One part of colour 0.2 grey, 0.12 wide, on an eye at height 0.54
    // gives "333333:12 54".
    std::string eyes;
};

// Rounds each channel to 0..255 and leaves out alpha, so (1, 0.5, 0) becomes "FF8000". Channels
// must lie in 0..1 to give two digits each.
std::string Hex(const glm::vec4& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", int(std::lround(c.r * 255)), int(std::lround(c.g * 255)),
                  int(std::lround(c.b * 255)));
    return buf;
}

TEST(CharacterContent, EveryFigureIsItsOwnWithTheAnimatedPartsWhereTheyBelong) {
    auto catalogue = ShippedCatalogue();
    // All figures are built with this one theme, so a difference found between two of them comes
    // from the figures themselves.
    auto theme = Shipped([](Engine::ContentErrors& e) { return Theme::Load("themes/daybreak.json", e); });
    Engine::Scene scene;
    scene.AddSystem<Engine::RenderSystem>(scene);
    Shipped([&](Engine::ContentErrors& e) { return TemplateLibrary::LoadAll(*theme, e); }).Register(scene);
    std::map<std::string, Look> looks;
    for (const auto& c : catalogue->Characters) {
        SCOPED_TRACE(c->Name);
        // Starts before the figure is built and lasts for one pass of the loop, so messages from
        // building it and from its first frame are charged to this figure alone.
        Engine::LogCapture log;
        Engine::GameObject* figure = scene.Instantiate(c->Model);
        ASSERT_NE(figure, nullptr);
        scene.Frame(1.0 / 60.0);
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning) + log.Count(Engine::LogLevel::Error), 0);
        // The shared animator and the run move these.
        Engine::Transform* body = figure->transform().Find("Body");
        ASSERT_NE(body, nullptr);
        Engine::Transform* l = body->Find("EyeL");
        Engine::Transform* r = body->Find("EyeR");
        ASSERT_TRUE(l && r);
        EXPECT_NEAR(l->localPosition().x, -r->localPosition().x, 1e-4);
        // The difference is signed, so the left eye must be the one at the larger x. Eyes at 0.1
        // and -0.1 give 0.2 and pass; swapped, they are still mirrored but give -0.2 and fail.
        EXPECT_GT(l->localPosition().x - r->localPosition().x, 0.15f);
        EXPECT_NEAR(l->localPosition().y, r->localPosition().y, 1e-4);
        EXPECT_GT(l->localPosition().z, 0.0f);  // on the face, toward the player

        Look look;
        auto renderers = figure->GetComponentsInChildren<Engine::MeshRenderer>();
        ASSERT_FALSE(renderers.empty());
        // Begins with a real part's box, so the total covers the parts and nothing else; adding
        // the first one again in the loop changes nothing.
        Engine::Bounds b = renderers.front()->bounds();
        for (auto* renderer : renderers) {
            b.Encapsulate(renderer->bounds());
            look.colours.insert(Hex(renderer->sharedMaterial()->color()));
        }
        look.size = b.size();
        look.parts = static_cast<int>(renderers.size());
        // Small enough to stand on a block and be seen whole.
        EXPECT_LT(look.size.y, 2.2f);
        EXPECT_LT(std::max(look.size.x, look.size.z), 2.6f);
        EXPECT_GT(look.size.y, 0.9f);
        // One eye is enough for the comparison, as the checks above hold the two to mirrored
        // places.
        for (auto* renderer : l->gameObject().GetComponentsInChildren<Engine::MeshRenderer>())
            look.eyes += Hex(renderer->sharedMaterial()->color()) + ":" +
                         std::to_string(int(std::lround(renderer->bounds().size().x * 100))) + " ";
        look.eyes += std::to_string(int(std::lround(l->localPosition().y * 100)));
        looks[c->Name] = look;
        scene.Destroy(figure);
        // The log was counted earlier in the pass, so nothing this frame logs while the figure
        // goes away is held against it.
        scene.Frame(1.0 / 60.0);
    }
    // Starting the inner loop after the outer one compares each pair once and no figure with
    // itself.
    for (auto a = looks.begin(); a != looks.end(); ++a)
        for (auto b = std::next(a); b != looks.end(); ++b) {
            SCOPED_TRACE(a->first + " and " + b->first);
            const glm::vec3 d = glm::abs(a->second.size - b->second.size);
            // A different number of parts is enough; with equal numbers, the boxes must differ by
            // more than 0.05 along at least one axis. Heights of 1.50 and 1.54 with all else equal
            // would fail.
            EXPECT_TRUE(a->second.parts != b->second.parts || std::max({d.x, d.y, d.z}) > 0.05f) << "same silhouette";
            // Whole sets are compared, so two figures may share colours as long as one has a
            // colour the other lacks.
            EXPECT_NE(a->second.colours, b->second.colours);
            EXPECT_NE(a->second.eyes, b->second.eyes);
        }
}

// Straight-line distance in RGB, without alpha: 0 for equal colours, about 1.73 from black to
// white.
float Distance(const glm::vec4& a, const glm::vec4& b) {
    return glm::length(glm::vec3(a) - glm::vec3(b));
}

TEST(CharacterContent, ThemesOfTheCategoriesAreDistinctAtAGlance) {
    auto themes = ShippedThemes();
    const nlohmann::json catalogue = Engine::Content::Load("themes/catalogue.json");
    for (const auto& f : catalogue["themes"]) {
        // The level select colours unfinished levels with it: authored, not defaulted.
        EXPECT_TRUE(Engine::Content::Load(f.get<std::string>()).contains("levelIncompleteColor")) << f;
    }
    std::set<std::string> grounds;
    for (size_t a = 0; a < themes.size(); ++a) {
        // The first environment object stands for the theme's ground, and the insert fails when an
        // earlier theme already used the same one.
        EXPECT_TRUE(grounds.insert(themes[a]->environmentObjects.front()).second) << themes[a]->name;
        for (size_t b = a + 1; b < themes.size(); ++b) {
            SCOPED_TRACE(themes[a]->name + " and " + themes[b]->name);
            const Theme& x = *themes[a];
            const Theme& y = *themes[b];
            // Sky, fog, blocks, ground and accent together: far apart, and the sky and
            // the blocks each on their own.
            const float sky = Distance(x.Color1, y.Color1) + Distance(x.Color3, y.Color3);
            const float blocks =
                Distance(x.PlatformColor1, y.PlatformColor1) + Distance(x.PlatformColor2, y.PlatformColor2);
            // Each theme has to define a colour named "ground", because the result is
            // dereferenced.
            const float ground = Distance(*x.NamedColor("ground"), *y.NamedColor("ground"));
            const float accent = Distance(x.levelCompleteColor, y.levelCompleteColor);
            EXPECT_GT(sky, 0.25f);
            // The sky has its own floor of 0.25, and the rest counts through this sum. With a sky
            // of 0.3, blocks, ground, accent and fog must add more than 0.7 between them.
            EXPECT_GT(sky + blocks + ground + accent + Distance(x.fogColor, y.fogColor), 1.0f);
        }
    }
}

TEST(CharacterContent, CharacterRewardsNameCharactersOfTheCatalogue) {
    auto catalogue = ShippedCatalogue();
    auto rewards =
        Shipped([](Engine::ContentErrors& e) { return Zentrova::Framework::Rewards::RewardManager::LoadAll(e); });
    auto random = rewards.Find("RandomCharacter");
    ASSERT_TRUE(random);
    EXPECT_FALSE(random->intListValue.empty());
    for (const auto& reward : rewards.Rewards) {
        if (reward->rewardType.rewardType == "CharacterCategory") {
            // The value is a category index counted from 0, so it must stay below the number of
            // categories.
            EXPECT_LT(reward->intValue, catalogue->CategoryCount());
        }
        if (reward->rewardType.rewardType != "Character") continue;
        for (int id : reward->intListValue) {
            SCOPED_TRACE(reward->name + " " + std::to_string(id));
            std::shared_ptr<const Zentrova::Module::Character::CharacterItem> c;
            for (const auto& item : catalogue->Characters)
                if (item->ID == id) c = item;
            // The search leaves the pointer null when no character has the id, so this catches a
            // reward that names a character missing from the catalogue.
            ASSERT_TRUE(c);
            EXPECT_FALSE(catalogue->IsDefaultCharacter(*c));
        }
    }
    // A random character means one a random draw could give.
    for (int id : random->intListValue) {
        for (const auto& item : catalogue->Characters)
            if (item->ID == id) {
                // A character tied to a statistic is earned by reaching its value, so it must not
                // be in the random list.
                EXPECT_FALSE(item->UnlockRequirement) << item->Name;
            }
    }
}

}  // namespace
