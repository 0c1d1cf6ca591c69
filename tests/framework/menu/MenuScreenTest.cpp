/*
 * Drives menu screens through opening, closing and cancelling, and after a counted number of
 * physics steps checks what is shown and what can be pressed. The fixture gives a screen an active
 * root with a canvas group and a hidden content child, and its animators are children of that
 * content. A first frame has to run before a test opens anything, because transition lengths and
 * the manager's list of screens are read after it. The static moveDelay carries the length of one
 * screen's transition to the next and outlives a test. The last test builds no scene: it searches
 * the source headers for screen classes.
 */
#include "framework/menu/MenuScreenBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "framework/animation/AnimationTestSupport.h"
#include "framework/menu/MenuScreenManager.h"

namespace {

using namespace Zentrova::Framework;
using namespace Zentrova::Framework::Menu;
using AnimationTest::Entry;

// Screens whose content holds animators that move plain objects; one frame is one
// physics step of 0.02 s.
struct Screens : AnimationTest::World {
    MenuScreenManager* manager = scene.CreateObject("MenuScreenManager")->AddComponent<MenuScreenManager>();

    // The root stays active and just the content child starts switched off. Being shown is
    // therefore read from the content, while being pressable is read from the canvas group on the
    // root; the two change at different moments of an opening.
    MenuScreenBase* Screen(const std::string& name) {
        auto* root = scene.CreateObject(name);
        root->AddComponent<Engine::CanvasGroup>();
        auto* screen = root->AddComponent<MenuScreenBase>();
        auto* content = scene.CreateObject(name + "Content", &root->transform());
        content->SetActive(false);
        screen->menuScreen = content;
        return screen;
    }
    // An animator on a new child of the screen's content, listed as an in-animation.
    ZentrovaAnimator* In(MenuScreenBase* screen, const std::string& id, float duration, float delay = 0.0f) {
        // The wrapper moves the object to x = 1 from where it was created, so a position of 0
        // after a closing means the move was played back to its start.
        auto* object = scene.CreateObject(id, &screen->menuScreen->transform());
        auto w = Entry(object, AnimationType::Position, duration);
        w->animationPositionType = AnimationPositionType::Point;
        w->position = {1, 0, 0};
        w->startDelay = delay;
        auto* animator = object->AddComponent<ZentrovaAnimator>(w, id);
        screen->inAnimations.emplace_back(animator);
        return animator;
    }
    static bool Shown(const MenuScreenBase* s) { return s->menuScreen->activeSelf(); }
    static bool Interactable(const MenuScreenBase* s) { return s->canvasGroup->interactable(); }
};

TEST(MenuScreen, OpeningWithDelayFollowsThePreviousTransitionOutThenWaitsItAgain) {
    Screens w;
    MenuScreenBase* a = w.Screen("A");
    MenuScreenBase* b = w.Screen("B");
    w.In(a, "A.in", 0.8f);
    w.In(b, "B.in", 0.5f);
    w.Frames(1);
    // A was given no out-animations, yet its way out lasts 0.8 s: the in-animations are played
    // backwards to close, and their length counts for both directions.
    ASSERT_FLOAT_EQ(a->screenTransitionOutDuration, 0.8f);
    ASSERT_FLOAT_EQ(b->screenTransitionInDuration, 0.5f);
    a->OpenMenu();
    // 60 frames are 1.2 s, enough for the 0.8 s opening to end before A is closed again.
    w.Frames(60);
    ASSERT_TRUE(Screens::Interactable(a));

    a->CloseMenu();
    b->OpenMenuWithDelay();
    EXPECT_FLOAT_EQ(MenuScreenManager::moveDelay, 0.8f);
    // The delay of 0.8 s is 40 steps. After 39 (0.78 s) B must still be hidden, and after 41 (0.82
    // s) it is shown. Checking one step to either side keeps float rounding of the sum out of the
    // result.
    w.Frames(39);
    EXPECT_FALSE(Screens::Shown(b));
    w.Frames(2);
    EXPECT_TRUE(Screens::Shown(b));
    EXPECT_FALSE(Screens::Shown(a));
    EXPECT_FALSE(Screens::Interactable(b));
    // B's own animation of 0.5 s would be over by about frame 65, but at frame 79 (1.58 s) B is
    // still not pressable: it waits the 0.8 s of A a second time, until 1.6 s.
    w.Frames(38);
    EXPECT_FALSE(Screens::Interactable(b));
    EXPECT_FLOAT_EQ(MenuScreenManager::moveDelay, 0.8f);
    w.Frames(2);
    EXPECT_TRUE(Screens::Interactable(b));
    // With the second wait over, B publishes its own 0.5 s for whichever screen comes next.
    EXPECT_FLOAT_EQ(MenuScreenManager::moveDelay, 0.5f);
    EXPECT_FALSE(b->isAnimating);
}

TEST(MenuScreen, OpeningWithoutDelayPublishesItsInDurationBeforeWaitingIt) {
    Screens w;
    MenuScreenBase* a = w.Screen("A");
    w.In(a, "A.in", 0.8f);
    w.Frames(1);
    // The static may still hold a value from an earlier test. Clearing it proves that the 0.8
    // checked below was written by OpenMenu itself.
    MenuScreenManager::moveDelay = 0.0f;
    a->OpenMenu();
    EXPECT_FLOAT_EQ(MenuScreenManager::moveDelay, 0.8f);
    EXPECT_TRUE(Screens::Shown(a));
    EXPECT_TRUE(a->isAnimating);
    EXPECT_FALSE(Screens::Interactable(a));
    // 41 steps are 0.82 s, just past the 0.8 s that the screen published and then waited.
    w.Frames(41);
    EXPECT_TRUE(Screens::Interactable(a));
    EXPECT_FALSE(a->isAnimating);
}

// What came in last goes out first: each backwards play waits the rest of the closing.
TEST(MenuScreen, ClosingBackwardsMirrorsTheOpening) {
    Screens w;
    MenuScreenBase* s = w.Screen("S");
    ZentrovaAnimator* late = w.In(s, "Late", 0.5f, 0.2f);
    ZentrovaAnimator* longOne = w.In(s, "Long", 1.0f);
    w.Frames(1);
    // Late ends at 0.2 + 0.5 = 0.7 s and Long at 1.0 s. The screen lasts as long as its latest
    // end, not as long as the sum.
    EXPECT_FLOAT_EQ(s->screenTransitionInDuration, 1.0f);
    s->OpenMenu();
    w.Frames(60);
    // The counters are attached after the opening has finished, so they count the starts of the
    // closing alone.
    int lateStarts = 0, longStarts = 0;
    late->animationWrapper->OnStarted.Add([&] { ++lateStarts; });
    longOne->animationWrapper->OnStarted.Add([&] { ++longStarts; });

    s->CloseMenu();
    // Long ended the opening, so its remaining wait is 1.0 - 1.0 = 0 and it starts inside
    // CloseMenu, before another frame runs.
    EXPECT_EQ(longStarts, 1);
    EXPECT_EQ(lateStarts, 0);
    w.Frames(14);
    EXPECT_EQ(lateStarts, 0);
    w.Frames(2);  // 0.3 s: 1.0 - (0.5 + 0.2)
    EXPECT_EQ(lateStarts, 1);
    // 56 frames since CloseMenu make 1.12 s, past the full 1.0 s, so the content is hidden and
    // Late is back at x = 0.
    w.Frames(40);
    EXPECT_FALSE(Screens::Shown(s));
    EXPECT_EQ(late->gameObject().transform().position().x, 0.0f);
}

TEST(MenuScreen, TheTrailIsCutBackOnARevisitAndGoingBackOpensThePreviousScreen) {
    Screens w;
    MenuScreenBase* a = w.Screen("A");
    MenuScreenBase* b = w.Screen("B");
    MenuScreenBase* c = w.Screen("C");
    MenuScreenBase* popup = w.Screen("Popup");
    popup->includedInBreadcrumbs = false;
    w.Frames(1);
    ASSERT_EQ(w.manager->menuScreens.size(), 4u);
    // All four screens share this class name; the lookup gives the one created first.
    EXPECT_EQ(w.manager->GetMenuScreen("MenuScreenBase"), a);

    // The trail grows to A, B, C. Opening B again finds it in the trail and drops what came after
    // it, leaving A, B instead of A, B, C, B.
    for (MenuScreenBase* s : {a, b, c, b}) s->OpenMenu();
    ASSERT_EQ(w.manager->screensVisitedTrace.size(), 2u);
    EXPECT_EQ(w.manager->screensVisitedTrace[0].Get(), a);
    EXPECT_EQ(w.manager->screensVisitedTrace[1].Get(), b);

    // A screen outside the trail leaves it alone; leaving it makes the trail's end current.
    popup->OpenMenu();
    EXPECT_EQ(w.manager->GetCurrentScreen(), popup);
    EXPECT_EQ(w.manager->screensVisitedTrace.size(), 2u);
    popup->CloseMenu();
    EXPECT_EQ(w.manager->GetCurrentScreen(), b);

    w.Frames(5);
    // B is taken off the trail and closed while A opens. A is not added a second time, so one
    // entry remains, and GetLastScreen means the end of the trail, not the screen before it.
    w.manager->GoToPreviousScreen();
    EXPECT_EQ(w.manager->GetCurrentScreen(), a);
    ASSERT_EQ(w.manager->screensVisitedTrace.size(), 1u);
    EXPECT_EQ(w.manager->GetLastScreen(), a);
    w.Frames(5);
    EXPECT_FALSE(Screens::Shown(b));
    EXPECT_TRUE(Screens::Shown(a));
}

TEST(MenuScreen, AnAnimationNameNarrowsTheListToMatchingIds) {
    Screens w;
    MenuScreenBase* s = w.Screen("S");
    ZentrovaAnimator* title = w.In(s, "Intro_Title", 0.4f);
    // Two more animators on the same object, neither of them put in the screen's list. One has an
    // id that must not match.
    auto* outro = title->gameObject().AddComponent<ZentrovaAnimator>(
        Entry(&title->gameObject(), AnimationType::Scale, 2.0f), "outro");
    auto* intro2 = title->gameObject().AddComponent<ZentrovaAnimator>(
        Entry(&title->gameObject(), AnimationType::Scale, 0.6f), "INTRO_badge");
    (void)outro;
    // Set before the first frame, which rebuilds the list from the animators found under the
    // content. Case is ignored, so INTRO_badge joins although it was never listed. The 2.0 s of
    // outro stays out of the duration, which is the longer of 0.4 and 0.6.
    s->inAnimationName = "intro";
    w.Frames(1);
    ASSERT_EQ(s->inAnimations.size(), 2u);
    EXPECT_EQ(s->inAnimations[0].Get(), title);
    EXPECT_EQ(s->inAnimations[1].Get(), intro2);
    EXPECT_FLOAT_EQ(s->screenTransitionInDuration, 0.6f);
}

// A menu the player turns away from half way: a delayed opening cancelled before it
// shows leaves the screen closed; a closing cancelled leaves it shown and pressable.
TEST(MenuScreen, AnOpeningOrAClosingOnItsWayCanBeCancelled) {
    Screens w;
    MenuScreenBase* a = w.Screen("A");
    w.In(a, "A.in", 0.8f);
    w.Frames(1);
    // Stands in for a previous screen with a 0.8 s way out, so the delayed opening has something
    // to wait for.
    MenuScreenManager::moveDelay = 0.8f;
    a->OpenMenuWithDelay();
    EXPECT_TRUE(a->IsOpening());
    w.Frames(10);
    a->CancelOpening();
    EXPECT_FALSE(a->IsOpening());
    // 2 s is longer than the delay and the second wait together (1.6 s), so an opening that was
    // still running would have shown the screen by now.
    w.Frames(100);
    EXPECT_FALSE(Screens::Shown(a));

    a->OpenMenu();
    w.Frames(60);
    ASSERT_TRUE(Screens::Interactable(a));
    a->CloseMenu();
    EXPECT_TRUE(a->IsClosing());
    // 0.2 s into a closing of 0.8 s. The 100 frames after the cancel exceed the 0.6 s left, so a
    // closing that went on would have hidden the content.
    w.Frames(10);
    a->CancelClosing();
    EXPECT_FALSE(a->IsClosing());
    w.Frames(100);
    EXPECT_TRUE(Screens::Shown(a));
    EXPECT_TRUE(Screens::Interactable(a));
    EXPECT_FALSE(a->isAnimating);
}

// Every class of the game's source that derives from MenuScreenBase, or from a class that
// does, is named for the authoring tools: a screen added later is listed too.
TEST(MenuScreenManagerNames, EveryScreenClassOfTheSourceIsListed) {
    namespace fs = std::filesystem;
    // Captures the class name and the last part of its first public base: "class ProgressScreen :
    // public Menu::MenuScreenBase" gives ProgressScreen and MenuScreenBase. Namespaces are
    // dropped, so classes are matched by bare name.
    const std::regex derived(R"(class\s+(\w+)\s*(?:final\s*)?:\s*public\s+(?:[\w:]*::)?(\w+))");
    std::map<std::string, std::string> bases;  // class -> base
    for (const char* folder : {"framework", "modules", "game"}) {
        const fs::path root = fs::path(TORVELLA_SOURCE_DIR) / folder;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            for (std::sregex_iterator it(source.begin(), source.end(), derived), end; it != end; ++it)
                bases[(*it)[1]] = (*it)[2];
        }
    }
    std::set<std::string> screens;
    // The map is walked in alphabetical order, so a class can come before its base is known to be
    // a screen. Passes repeat until one adds nothing; insert reports true for new names alone,
    // which ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [cls, base] : bases)
            if ((base == "MenuScreenBase" || screens.count(base)) && screens.insert(cls).second) grew = true;
    }
    // Without this, a scan that found no headers would leave the set empty and the loop below
    // would pass without checking anything.
    ASSERT_TRUE(screens.count("ProgressScreen"));
    const std::vector<std::string> listed = MenuScreenManager::GetMenuScreenBaseNames();
    for (const std::string& screen : screens)
        EXPECT_NE(std::find(listed.begin(), listed.end(), screen), listed.end()) << screen << " is not listed";
}

}  // namespace
