#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "modules/character/CharacterTestSupport.h"
#include "modules/character/CharacterUnlockMachine.h"
#include "modules/character/ICharacterStage.h"

namespace CharacterTest {
namespace {

using Zentrova::Module::Character::CharacterUnlockMachine;
using Zentrova::Module::Character::UnlockReel;
using Zentrova::Module::Character::WheelRanges;
using S = Spec;

// Runs the reel's steps as the overlay does and answers where the strip stops.
struct ReelRun {
    float y = 0;
    int physicsSteps = 0;
};
// Follows the plan to its end and keeps the last strip position and the number of jumps it took.
ReelRun RunReel(int category, float physicsStep = 0.02f) {
    const UnlockReel plan = UnlockReel::Plan(category, 12, 4.0f, physicsStep);
    ReelRun out;
    float t = 0;
    // Advance tells how many plan steps to take from step i, and zero ends the run. Time must grow
    // by the whole jump, k step lengths, or the strip would stop short of its label.
    for (int i = 0, k; (k = plan.Advance(i)) > 0; i += k) {
        t += k * plan.stepLength;
        out.y = UnlockReel::StripY(t);
        ++out.physicsSteps;
    }
    return out;
}

TEST(UnlockReel, StopsOnTheLabelOfTheCategory) {
    struct Case {
        int category;
        float y;
    } cases[] = {{0, 0}, {1, 200}, {3, 600}, {5, 1000}, {6, 0}, {8, 400}};
    // Labels lie 200 apart and repeat after six: category 3 stops at 600, and category 8 shares
    // label 2 at 400.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        const ReelRun run = RunReel(c.category);
        EXPECT_NEAR(run.y, c.y, 0.05f);
        EXPECT_EQ(UnlockReel::LabelAt(run.y), c.category % 6);
    }
    // Four seconds on a 0.02 s clock: 12000 steps of the plan, walked in 218 physics steps.
    EXPECT_EQ(UnlockReel::Plan(2, 12, 4.0f, 0.02f).steps, 12000);
    EXPECT_EQ(RunReel(2).physicsSteps, 218);
}

TEST(UnlockWheel, SlicesFollowTheCategorySizes) {
    // Eight characters share 360 degrees, 45 each, so the sizes give 135, 0, 45 and 180. The empty
    // category keeps a slice of no width at 135, which keeps slice indexes equal to category
    // indexes.
    const auto ranges = WheelRanges({3, 0, 1, 4});
    ASSERT_EQ(ranges.size(), 4u);
    const std::pair<float, float> expected[] = {{0, 135}, {135, 135}, {135, 180}, {180, 360}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(ranges[i].first, expected[i].first, 1e-3f) << i;
        EXPECT_NEAR(ranges[i].second, expected[i].second, 1e-3f) << i;
    }
    // With no characters at all there is nothing to divide the circle by, so no slices come back.
    EXPECT_TRUE(WheelRanges({0, 0}).empty());
}

// A figure stand-in: the stage makes an empty object, so the reveal has something to hold.
struct Stage : Zentrova::Module::Character::ICharacterStage {
    int figures = 0;
    // Counts calls so a test can tell that a reveal made exactly one figure, and hangs the object
    // under the parent it is given.
    Engine::GameObject* CreateFigure(const CharacterItem&, Engine::Transform& parent) override {
        ++figures;
        Engine::GameObject* o = parent.gameObject().scene().CreateObject("Figure");
        o->transform().SetParent(&parent, false);
        return o;
    }
    void MoveCamera(std::string_view) override {}
    void RemovePlayerFigure() override {}
    void PlaceSelectedFigure() override {}
    void ShowThemeOf(const CharacterItem&) override {}
    void OpenMainMenu() override {}
};

class UnlockOverlay : public ::testing::Test {
protected:
    // Seven characters in six categories: ids 1 to 3 are in categories 0 to 2, ids 4 and 5 share
    // category 3, and ids 6 and 7 are in 4 and 5.
    UnlockOverlay()
        : world(Catalogue(6, {{0, S::Default},
                              {1, S::Random},
                              {2, S::Random},
                              {3, S::Random},
                              {3, S::Random},
                              {4, S::Random},
                              {5, S::Random}})) {
        input = world.scene().AddSystem<Engine::Input>();
        Engine::Canvas* canvas = Engine::UiBuilder::CreateCanvas(world.scene(), "Menus");
        machine = CharacterUnlockMachine::Create(world.scene(), canvas->transform());
        plug.emplace(world.scene().services(), &stage);
        world.Frame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame();
    }
    // The frame limit keeps a reel that never stops from hanging the run. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    void RunUntilStopped() {
        for (int i = 0; i < 600 && !machine->FinishedSpinning; ++i) world.Frame();
        ASSERT_TRUE(machine->FinishedSpinning);
    }
    // Press and release each get a frame of their own, since both fed before one frame could not
    // be seen as a change. A tap therefore costs two frames.
    void Tap() {
        input->FeedPointer({100, 100}, true);
        world.Frame();
        input->FeedPointer({100, 100}, false);
        world.Frame();
    }
    bool Shown() const { return machine->overlay.Get()->activeSelf(); }
    std::string QuestionText() const { return machine->PlayerImageText.Get()->text(); }

    CharacterWorld world;
    Engine::Input* input = nullptr;
    CharacterUnlockMachine* machine = nullptr;
    Stage stage;
    // Optional so that it can be filled in the constructor body. As the last member it is
    // destroyed first, while the stage and the world's services still exist.
    std::optional<Engine::ServicePlug<Zentrova::Module::Character::ICharacterStage>> plug;
};

TEST_F(UnlockOverlay, ARandomUnlockIsStagedAndTheStripStopsOnItsCategory) {
    auto c = world.manager->UnlockRandomCharacter(3, true);
    ASSERT_TRUE(c);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(machine->IsPresenting());
    EXPECT_EQ(QuestionText(), "?");
    RunUntilStopped();
    // Category 3 times the label distance of 200.
    EXPECT_NEAR(machine->StripY(), 600.0f, 0.05f);
    // The reveal fills in the name and figure in the frames after the stop. Either id 4 or 5 may
    // have been drawn, so the name is compared with the returned character.
    Frames(2);
    EXPECT_EQ(machine->characterText.Get()->text(), c->Name);
    EXPECT_FALSE(machine->PresentTransform.Get()->activeSelf());
    EXPECT_EQ(stage.figures, 1);
    EXPECT_TRUE(machine->UnlockedMesh.Get());
}

TEST_F(UnlockOverlay, TapsCloseItOnlyOnceTheRevealWaits) {
    struct Case {
        const char* what;
        bool tapEarly, tapWhileWaiting;
        // Without a tap the close begins after 5 seconds, one for the reveal and four of waiting.
        // With one it is 75 frames plus the tap's two, 77 sixtieths. An early tap changes nothing.
        float closedAfterStop;  // seconds from the reel's stop to the overlay hidden
    } cases[] = {{"no tap", false, false, 5.0f}, {"early tap", true, false, 5.0f}, {"tap", false, true, 77.0f / 60}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        int closes = 0;
        machine->PresentUnlock(world.Character(2));
        // Registered after presenting: with nothing on show the callback would run at once and be
        // counted too early.
        machine->WhenClosed([&] { ++closes; });
        if (k.tapEarly) {
            Frames(30);
            Tap();
        }
        RunUntilStopped();
        const double stopped = world.scene().time().unscaledTime();
        if (k.tapWhileWaiting) {
            Frames(75);  // the reveal's second has passed
            EXPECT_TRUE(machine->isWaitingForClose);
            Tap();
        }
        // Eight seconds leave room for the longest wait of five and the move out.
        for (int i = 0; i < 60 * 8 && Shown(); ++i) world.Frame();
        const double took = world.scene().time().unscaledTime() - stopped;
        EXPECT_FALSE(Shown());
        EXPECT_FALSE(machine->IsPresenting());
        // Closing moves out for moveDuration after the close begins.
        EXPECT_NEAR(took, k.closedAfterStop + machine->moveDuration, 0.1);
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(machine->UnlockedMesh.Get());
    }
}

TEST_F(UnlockOverlay, ANewPresentationIsNotClosedByTheLastOnesTimers) {
    int firstClosed = 0;
    machine->PresentUnlock(world.Character(2));
    machine->WhenClosed([&] { ++firstClosed; });
    RunUntilStopped();
    Frames(60 * 3);  // two seconds into the first one's wait
    ASSERT_TRUE(machine->isWaitingForClose);
    // Interrupts the first reveal in its wait. Its close was due 5 seconds after its stop; the
    // three seconds run so far and the three that follow make 6, so a leftover timer would have
    // fired by then.
    machine->PresentUnlock(world.Character(6));
    // The second reveal shows the locked look again, and its reel starts over.
    EXPECT_EQ(QuestionText(), "?");
    EXPECT_FALSE(machine->FinishedSpinning);
    EXPECT_FALSE(machine->UnlockedMesh.Get());
    Frames(60 * 3);  // past the first one's close
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(machine->IsPresenting());
    EXPECT_EQ(firstClosed, 0);
    RunUntilStopped();
    EXPECT_NEAR(machine->StripY(), 800.0f, 0.05f);  // category 4
    for (int i = 0; i < 60 * 8 && Shown(); ++i) world.Frame();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(firstClosed, 1);  // whoever waited hears of the close that happened
    // Nothing showing: a caller goes on at once.
    bool atOnce = false;
    machine->WhenClosed([&] { atOnce = true; });
    EXPECT_TRUE(atOnce);
}

TEST_F(UnlockOverlay, TheWheelSpinsThePinIntoTheCategorysSlice) {
    // Categories 0..5 hold 1, 1, 1, 2, 1, 1 characters.
    machine->AssembleWheel();
    ASSERT_EQ(machine->minRot.size(), 6u);
    // Seven characters give each about 51.4 degrees. Three come before category 3 and it holds
    // two, so its slice runs from about 154.3 to 257.1.
    EXPECT_NEAR(machine->minRot[3], 360.0f * 3 / 7, 1e-3f);
    EXPECT_NEAR(machine->maxRot[3], 360.0f * 5 / 7, 1e-3f);

    // A second spin stops the first: the pin ends in the second one's slice.
    // As a caller would: the unlock first, then the spin for its category.
    ASSERT_TRUE(world.manager->UnlockRandomCharacter(3, false));
    machine->SpinPin(1);
    // Long enough to be under way, so the next call meets a pin still turning.
    Frames(20);
    machine->SpinPin(3);
    for (int i = 0; i < 400 && !machine->isWaitingForClose; ++i) world.Frame();
    ASSERT_TRUE(machine->isWaitingForClose);
    float angle = machine->CirclePinTransform.Get()->transform().localEulerAngles().z;
    // The slices are given in 0 to 360, so a negative angle is brought into that range: -150
    // becomes 210, inside the slice of category 3.
    if (angle < 0) angle += 360.0f;
    EXPECT_GE(angle, machine->minRot[3]);
    EXPECT_LE(angle, machine->maxRot[3]);
    EXPECT_EQ(machine->categoryText.Get()->text(), "Category3");
}

}  // namespace
}  // namespace CharacterTest
