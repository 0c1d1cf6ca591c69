/*
 * Checks how fractions reported by progress items become one percentage, and how a screen draws
 * them as bars and rings. Items join the manager on their first frame, are sorted by priority,
 * highest first, and count equally in the mean. A statistic event just marks the manager dirty;
 * the next frame recalculates. The worlds build on one another: statistics, then a manager with
 * items, then a canvas with templates and a progress screen. Frames must run between adding items
 * and opening the screen, so that there is something to draw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/localization/LocalizedText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "framework/menu/MenuScreenManager.h"
#include "framework/progress/ProgressItem.h"
#include "framework/progress/ProgressManager.h"
#include "framework/progress/ProgressScreen.h"
#include "framework/progress/ProgressStatItem.h"
#include "framework/stats/StatsTestSupport.h"

namespace ProgressTest {
namespace {

using StatsTest::MakeStat;
using StatsTest::StatsWorld;
using Zentrova::Framework::Menu::MenuScreenManager;
using Zentrova::Framework::Progress::ProgressFraction;
using Zentrova::Framework::Progress::ProgressItem;
using Zentrova::Framework::Progress::ProgressManager;
using Zentrova::Framework::Progress::ProgressScreen;
using Zentrova::Framework::Progress::ProgressStatItem;
using Zentrova::Framework::Stats::StatManager;
using Zentrova::Framework::Stats::StatType;

// A collection reporting a set fraction, or one statistic's value out of a total.
class TestItem : public ProgressItem {
public:
    TestItem(std::string id, ProgressFraction f, int priority = 0, bool enable = true)
        : fraction(f), priority_(priority), enable_(enable) {
        ID = std::move(id);
    }
    std::string GetName() const override { return ID; }
    // With a statistic name, the fraction supplies the total alone and the done part is read
    // afresh on each call, so a change in the statistic shows at the next recalculation. Without a
    // statistics manager the done part is 0.
    ProgressFraction GetProgress() const override {
        if (statName.empty()) return fraction;
        const int done = StatManager::InstanceExists() ? StatManager::Instance()->GetStatValue(statName).GetInt() : 0;
        return {done, fraction.Divisor};
    }
    ProgressFraction fraction;
    std::string statName;

protected:
    // Priority and the enabled switch are set here, not in the constructor, so the tests prove
    // that the manager reads them after OnStart. An item switched off here never enters the list.
    void OnStart() override {
        SortPriority = priority_;
        Enabled = enable_;
    }

private:
    int priority_;
    bool enable_;
};

class ProgressWorld : public StatsWorld {
public:
    ProgressWorld() { manager = scene().CreateObject("Progress")->AddComponent<ProgressManager>(); }
    TestItem* Add(std::string id, ProgressFraction f, int priority = 0, bool enable = true) {
        return scene().CreateObject(id)->AddComponent<TestItem>(id, f, priority, enable);
    }
    // Gives the ids in the manager's own order. An item whose object was destroyed leaves an empty
    // reference in the list and appears as "(gone)".
    std::vector<std::string> Order() {
        std::vector<std::string> out;
        for (auto& item : manager->ProgressItems) out.push_back(item.Get() ? item.Get()->ID : "(gone)");
        return out;
    }
    // Turns seconds into whole frames at 60 a second. Adding 0.5 rounds to the nearest count, so
    // 0.3 s gives 18 frames even if the float product falls slightly below 18.
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) Frame();
    }
    ProgressManager* manager;
};

TEST(ProgressTest, ThePercentageIsTheMeanOfTheItems) {
    ProgressWorld world;
    world.Add("Challenges", {5, 10}, 2);
    world.Add("Characters", {1, 4}, 1);
    world.Frame();
    // (50 + 25) / 2. The items weigh the same whatever their totals; pooling the counts as 6 of 14
    // would give about 42.9.
    EXPECT_FLOAT_EQ(world.manager->ProgressPercentage, 37.5f);
    EXPECT_EQ(world.manager->ProgressItemPercentages, (std::vector<float>{50.0f, 25.0f}));
    EXPECT_EQ(world.manager->PrintProgress(), "Progress: 37.50%\nChallenges: 50.00%\nCharacters: 25.00%\n");
}

TEST(ProgressTest, ItemsRegisterOnTheirFirstFrameInPriorityOrder) {
    ProgressWorld world;
    world.Add("One", {1, 1}, 1);
    world.Add("Five", {0, 1}, 5);
    world.Add("Hidden", {1, 1}, 9, false);  // switched off in OnStart
    world.Add("Three", {0, 1}, 3);
    // Creating the components registers nothing yet; that waits for the first frame.
    EXPECT_TRUE(world.manager->ProgressItems.empty());
    world.Frame();
    EXPECT_EQ(world.Order(), (std::vector<std::string>{"Five", "Three", "One"}));
    world.Frame();
    // Five and Three report 0 and One reports 100, so the mean is 100 / 3. If Hidden were counted,
    // it would be 200 / 4 = 50.
    EXPECT_NEAR(world.manager->ProgressPercentage, 100.0f / 3.0f, 1e-4f);

    // A collection that goes away keeps counting with what it last reported, sorted last.
    world.scene().Destroy(world.scene().Find("Five"));
    world.Frame();
    world.Add("Late", {1, 2}, 0);
    world.Frame();
    EXPECT_EQ(world.Order(), (std::vector<std::string>{"Three", "One", "Late", "(gone)"}));
    // Five is gone, but its last report of 0 of 1 still takes a quarter of the mean: 150 / 4 =
    // 37.5, where leaving it out would give 50.
    world.manager->RecalculateProgress();
    EXPECT_FLOAT_EQ(world.manager->ProgressPercentage, (0.0f + 100.0f + 50.0f + 0.0f) / 4.0f);
}

TEST(ProgressTest, AnItemWithNothingToTrackCountsAsNone) {
    ProgressWorld world;
    world.Add("Empty", {0, 0});
    world.Add("Half", {1, 2});
    world.Frame(2);
    // Dividing 0 by 0 as floats would give NaN and spoil the whole mean. The item counts as 0
    // percent and still takes its share: (0 + 50) / 2 = 25.
    EXPECT_TRUE(std::isfinite(world.manager->ProgressPercentage));
    EXPECT_FLOAT_EQ(world.manager->ProgressPercentage, 25.0f);
}

TEST(ProgressTest, StatisticEventsRefreshTheProgressOnTheNextFrame) {
    ProgressWorld world;
    world.AddManager({MakeStat("CharactersUnlocked", "OnCharacterUnlock", StatType::Total)});
    TestItem* characters = world.Add("Characters", {0, 8});
    // Set before the first frame, so the item reads the statistic from its first report on; the 8
    // given above stays as the total.
    characters->statName = "CharactersUnlocked";
    world.Frame(2);
    EXPECT_FLOAT_EQ(world.manager->ProgressPercentage, 0.0f);
    // The statistic takes the 2 during this call, while the manager just sets its flag. Several
    // events in one frame would therefore cost one recalculation. The next frame gives 2 / 8 = 25
    // percent and clears the flag.
    Zentrova::Framework::Events::GameEventManager::Instance().Notify("OnCharacterUnlock", {2});
    EXPECT_TRUE(world.manager->isDirty);
    EXPECT_FLOAT_EQ(world.manager->ProgressPercentage, 0.0f);  // not at once
    world.Frame();
    EXPECT_FLOAT_EQ(world.manager->ProgressPercentage, 25.0f);
    EXPECT_FALSE(world.manager->isDirty);
}

TEST(ProgressTest, StatisticItemsShowTheirValueWithTheirDecimals) {
    StatsWorld world;
    StatManager* stats = world.AddManager(
        {MakeStat("TotalRuns", "UpdateRuns", StatType::Total),
         MakeStat("AverageScore", "UpdateScore", StatType::Average, Zentrova::Framework::Stats::StatValueType::Float)});
    stats->GetStatFromName("TotalRuns")->value = 1234;
    stats->GetStatFromName("AverageScore")->value = 12.25f;
    // Resetting drops the 12.25 set just before, so the case below expects "0.0": a zero is still
    // written with its decimals.
    stats->GetStatFromName("AverageScore")->value.ResetValue();
    struct Case {
        const char* stat;
        int decimals;
        const char* expected;
    };
    // Thousands are grouped with a comma, and decimals are added to whole-number statistics too. A
    // name that no statistic has reads as 0 instead of failing.
    for (const Case& c : {Case{"TotalRuns", 0, "1,234"}, Case{"TotalRuns", 2, "1,234.00"},
                          Case{"AverageScore", 1, "0.0"}, Case{"Unknown", 0, "0"}}) {
        // The item is a plain local outside any scene. Formatted needs just its two fields and the
        // statistics manager of the world above.
        ProgressStatItem item;
        item.StatName = c.stat;
        item.Decimals = c.decimals;
        EXPECT_EQ(item.Formatted(), c.expected) << c.stat;
    }
}

// A progress screen in a canvas, with bar and ring templates as a designer would make them.
class ScreenWorld : public ProgressWorld {
public:
    ScreenWorld() {
        scene().CreateObject("Menus")->AddComponent<MenuScreenManager>();
        // The screen fills in a bar through the parts of this tree: the background image, the name
        // and the count. The name carries a LocalizedText because it is set as a term, not as
        // plain text.
        scene().RegisterTemplate("StatBar", [](Engine::Scene&, Engine::Transform* parent) {
            Engine::RectTransform* bar = Engine::UiBuilder::CreateElement(*parent, "StatBar");
            bar->SetAnchoredPosition({0, 300});
            Engine::Image* background = Engine::UiBuilder::CreateImage(bar->transform(), "Background", glm::vec4(1));
            Engine::Text* name = Engine::UiBuilder::CreateText(background->transform(), "Name", "");
            name->gameObject().AddComponent<Engine::LocalizedText>();
            Engine::UiBuilder::CreateText(background->transform(), "Count", "");
            return &bar->gameObject();
        });
        scene().RegisterTemplate("Ring", [](Engine::Scene&, Engine::Transform* parent) {
            return &Engine::UiBuilder::CreateImage(*parent, "Ring", glm::vec4(1))->gameObject();
        });
        auto* canvas = Engine::UiBuilder::CreateCanvas(scene(), "Canvas");
        Engine::GameObject* object = scene().CreateObject("ProgressScreen", &canvas->transform());
        screen = object->AddComponent<ProgressScreen>();
        Engine::GameObject* content = scene().CreateObject("Content", &object->transform());
        Engine::GameObject* bars = &Engine::UiBuilder::CreateElement(content->transform(), "Bars")->gameObject();
        Engine::GameObject* rings = &Engine::UiBuilder::CreateElement(content->transform(), "Rings")->gameObject();
        // Background first, cover second: their order as siblings is what the rings are later
        // inserted between.
        ringBackground = Engine::UiBuilder::CreateImage(rings->transform(), "RingBackground", glm::vec4(0.2f));
        ringCover = Engine::UiBuilder::CreateImage(rings->transform(), "RingCover", glm::vec4(1.0f));
        total = Engine::UiBuilder::CreateText(content->transform(), "Total", "");
        screen->menuScreen = content;
        screen->StatBarTemplate = "StatBar";
        screen->CircleBarTemplate = "Ring";
        screen->StatBarHolder = bars;
        screen->CircleBarHolder = rings;
        screen->TotalPercentageText = total;
        // Switched off once everything is in place, so the screen starts closed, as OpenMenu
        // expects.
        content->SetActive(false);
    }
    ProgressScreen* screen;
    Engine::Text* total;
    Engine::Image* ringBackground;
    Engine::Image* ringCover;
};

TEST(ProgressScreenTest, BarsAndRingsShowEachItemAndTogetherTheTotal) {
    ScreenWorld world;
    world.Add("Challenges", {5, 10}, 2);
    world.Add("Characters", {1, 4}, 1);
    world.Frame(2);
    // The manager has found the screen by itself during the two frames; no test code links them.
    ASSERT_EQ(world.manager->progressMenu.Get(), world.screen);
    world.screen->OpenMenu();
    world.Seconds(0.3f);

    ASSERT_EQ(world.screen->ProgressStatBars.size(), 2u);
    const auto& bars = world.screen->ProgressStatBars;
    EXPECT_EQ(bars[0].StatProgressText.Get()->text(), "5/10");
    EXPECT_EQ(bars[1].StatProgressText.Get()->text(), "1/4");
    EXPECT_EQ(bars[0].StatNameText.Get()->term(), "Challenges");
    // A ring ends where the running total stands. With two items, 50 percent adds 0.5 / 2 = 0.25
    // and 25 percent adds 0.125, so the second ring reaches 0.375. It starts from zero as well,
    // and in front it would cover the first ring.
    EXPECT_FLOAT_EQ(bars[0].CircleBar.Get()->fillAmount(), 0.25f);
    EXPECT_FLOAT_EQ(bars[1].CircleBar.Get()->fillAmount(), 0.375f);
    // 37.5 is shown rounded to a whole percent.
    EXPECT_EQ(world.total->text(), "38%");
    // Rings go between the holder's background and its cover, the one reaching furthest
    // furthest back.
    EXPECT_EQ(world.ringBackground->transform().GetSiblingIndex(), 0);
    EXPECT_EQ(bars[1].CircleBar.Get()->transform().GetSiblingIndex(), 1);
    EXPECT_EQ(bars[0].CircleBar.Get()->transform().GetSiblingIndex(), 2);
    EXPECT_EQ(world.ringCover->transform().GetSiblingIndex(), 3);
    // The anchored position belongs to the root of the bar's template, one level above the
    // background image, hence the step up to the parent.
    auto* first = bars[0]
                      .BackgroundBar.Get()
                      ->gameObject()
                      .transform()
                      .parent()
                      ->gameObject()
                      .GetComponent<Engine::RectTransform>();
    auto* second = bars[1]
                       .BackgroundBar.Get()
                       ->gameObject()
                       .transform()
                       .parent()
                       ->gameObject()
                       .GetComponent<Engine::RectTransform>();
    // Y grows upwards, so the second bar sits one step below the first.
    EXPECT_FLOAT_EQ(first->anchoredPosition().y - second->anchoredPosition().y, ProgressScreen::kBarStep);

    // An open screen follows a change on the next frame.
    world.Add("Themes", {1, 1}, 0);
    world.Frame(2);
    EXPECT_EQ(world.total->text(), "58%");                 // (50 + 25 + 100) / 3
    EXPECT_EQ(world.screen->ProgressStatBars.size(), 2u);  // built once
}

TEST(ProgressScreenTest, ColoursRepeatWhenThereAreMoreItemsThanColours) {
    ScreenWorld world;
    const glm::vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    world.screen->StatColors = {red, green, blue};
    // Falling priorities from 10 to 6 keep the sorted order equal to the creation order, so bar i
    // belongs to item i.
    for (int i = 0; i < 5; ++i) world.Add("Item" + std::to_string(i), {1, 2}, 10 - i);
    world.Frame(2);
    world.screen->OpenMenu();
    world.Seconds(0.6f);
    ASSERT_EQ(world.screen->ProgressStatBars.size(), 5u);
    // The colour index wraps at the number of colours: bar 3 takes 3 % 3 = 0, red, and bar 4 takes
    // green.
    const glm::vec4 expected[] = {red, green, blue, red, green};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto& bar = world.screen->ProgressStatBars[static_cast<size_t>(i)];
        EXPECT_EQ(bar.CircleBar.Get()->color(), expected[i]);
        // The bar shares the ring's colour but has its alpha replaced by the constant.
        EXPECT_EQ(bar.BackgroundBar.Get()->color(), glm::vec4(glm::vec3(expected[i]), ProgressScreen::kBarAlpha));
    }
    world.screen->StatColors.clear();
    // An empty list gives white for any index, so the wrap never divides by zero.
    EXPECT_EQ(world.screen->GetStatColor(7), glm::vec4(1.0f));
}

}  // namespace
}  // namespace ProgressTest
