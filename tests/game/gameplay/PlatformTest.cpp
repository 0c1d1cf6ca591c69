/*
 * Follows tower blocks through their life: waiting, swinging in from a side, resting under the
 * figure, or sweeping on as a fireball. Each test sets up the chunks manager, starts a tower,
 * advances the scene by a counted number of frames and compares angle and state with the schedule.
 * Block positions depend on the manager's shared schedule clock, which is why freezing or reviving
 * through the manager affects the blocks. PlatformAt counts from 1.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "game/gameplay/GameplayFixture.h"

namespace GameplayTest {
namespace {

using Zentrova::Torvella::Level::PresetPlatform;

// Frames of 1/60 s until `seconds` of game time have passed.
int Frames(float seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product that falls just under a whole number
    // does not lose one: 1.1 s gives 66 frames. This holds for positive times.
    return static_cast<int>(seconds * 60.0f + 0.5f);
}

TEST(PlatformTest, SwingsFromItsSideToRestUnderTheFigure) {
    struct Case {
        float side, startAngle, halfwayAngle;
    };
    const Case cases[] = {{1, 90, 135}, {-1, 270, 225}};
    for (const Case& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side));
        World world;
        // The side has to be set before the tower is built, because the block already stands at
        // its start angle afterwards.
        world.chunks->lastDirection = c.side;
        world.BuildTower(1, 90);  // 180 / 90 = 2 s of travel
        Platform& block = *world.chunks->PlatformAt(1);
        EXPECT_NEAR(block.CurrentAngle(), c.startAngle, 0.01f);
        world.Frame();  // sets off on the first step
        EXPECT_TRUE(block.IsSwinging());
        // The frame above counts towards the first second, hence the minus one. At 45 degrees per
        // second the block is then at 90 + 45 = 135, or at 270 - 45 = 225 from the other side.
        world.Frame(Frames(1.0f) - 1);
        EXPECT_NEAR(block.CurrentAngle(), c.halfwayAngle, 1.0f);
        world.Frame(Frames(1.1f));
        EXPECT_TRUE(block.IsDestinationReached());
        EXPECT_NEAR(block.CurrentAngle(), 180.0f, 1e-3f);
        EXPECT_EQ(world.chunks->currentPlatformsCount, 1);
    }
}

TEST(PlatformTest, ABlockWhoseStartIsPastSetsOffAtOnce) {
    World world;
    // The second block travels 18 s but must arrive 1 s after the first (at 3 s):
    // its start time is 15 s before the run began.
    world.chunks->levelData = std::vector<PresetPlatform>{{90, 0, 1, false}, {10, 1, 1, false}};
    world.chunks->InitValues();
    world.chunks->StartGame();
    Platform& late = *world.chunks->PlatformAt(2);
    EXPECT_LT(late._platformValues.DelayAfterLevelStart(), 0.0f);
    EXPECT_TRUE(late.IsWaiting());
    world.Frame();
    EXPECT_TRUE(late.IsSwinging());
}

TEST(PlatformTest, FreezingHoldsSwingingAndWaitingBlocks) {
    World world;
    world.chunks->lastDirection = 1;
    world.BuildTower(2, 90, 1.0f);  // block 2 sets off 1 s after the start
    Platform& swinging = *world.chunks->PlatformAt(1);
    Platform& waiting = *world.chunks->PlatformAt(2);
    world.Frame(Frames(0.5f));
    world.chunks->SetFrozen(true);
    const float held = swinging.CurrentAngle();
    // Without the freeze the clock would reach 1.5 s here, and block 2 would have set off at 1 s.
    world.Frame(Frames(1.0f));
    EXPECT_FLOAT_EQ(swinging.CurrentAngle(), held);
    EXPECT_TRUE(waiting.IsWaiting());  // its clock stopped too
    world.chunks->SetFrozen(false);
    world.Frame();
    EXPECT_GT(swinging.CurrentAngle(), held);
    EXPECT_LT(swinging.CurrentAngle(), held + 2.0f);  // continues from where it was
    // The schedule resumes from 0.5 s, so 1 + 36 frames bring it to about 1.12 s, just past the
    // start of block 2.
    world.Frame(Frames(0.6f));
    EXPECT_TRUE(waiting.IsSwinging());
    // 2 s of travel plus the 1 s pause.
    world.Frame(Frames(0.8f));
    EXPECT_FALSE(swinging.IsDestinationReached());
    // The clock stood at about 1.92 s before this step and passes the 2 s arrival during it.
    world.Frame(Frames(0.3f));
    EXPECT_TRUE(swinging.IsDestinationReached());
}

TEST(PlatformTest, ALandingStopsTheBlockWhereItIs) {
    World world;
    world.chunks->lastDirection = 1;
    world.BuildTower(3, 90);
    Platform& block = *world.chunks->PlatformAt(1);
    // After 1.5 s the block is at about 90 + 67.5 = 157.5 degrees, well short of rest.
    world.Frame(Frames(1.5f));
    block.onPlayerJumped();
    const float angle = block.CurrentAngle();
    EXPECT_GT(angle, 150.0f);
    EXPECT_LT(angle, 175.0f);
    world.Frame(Frames(1.0f));
    EXPECT_FLOAT_EQ(block.CurrentAngle(), angle);
    EXPECT_TRUE(block.IsDestinationReached());
    EXPECT_EQ(world.chunks->LandedIndex(), 1);
    EXPECT_EQ(world.chunks->Score(), 1);
}

TEST(PlatformTest, AFireballSweepsThroughTheTowerAndLeaves) {
    World world;
    world.chunks->lastDirection = 1;
    world.BuildTower(1, 90);
    Platform& fireball = *world.chunks->PlatformAt(1);
    fireball.isFireball = true;
    world.Frame(Frames(1.5f));
    fireball.stop();  // a landing does not stop it
    // 2.5 s have passed in total, so the block is beyond the 180 degrees it crossed at 2 s. After
    // the next 1.7 s it has left and its object is inactive.
    world.Frame(Frames(1.0f));
    EXPECT_TRUE(fireball.secondRound);
    EXPECT_EQ(fireball.GetDirection(), 0.0f);
    EXPECT_GT(fireball.CurrentAngle(), 180.0f);  // out on the other side
    world.Frame(Frames(1.7f));
    EXPECT_FALSE(fireball.gameObject().activeSelf());
}

TEST(PlatformTest, FlashLastsItsDurationAndEndsUnlit) {
    World world;
    world.chunks->blockFlashDuration = 0.5f;
    world.BuildTower(1, 90);
    world.chunks->SetFrozen(true);
    Platform& block = *world.chunks->PlatformAt(1);
    world.Frame();
    // The flash runs as a scheduler routine, so the count returning to this value marks its end.
    // The 120 frame limit keeps the loop finite if it does not end.
    const size_t before = world.scene->scheduler().RoutineCount();
    block.Flash();
    float peak = 0;
    int frames = 0;
    while (world.scene->scheduler().RoutineCount() > before && frames < 120) {
        world.Frame();
        ++frames;
        peak = std::max(peak, block.renderers().front()->material()->GetColor("_ColorAdditive").r);
    }
    // 0.5 s is 30 frames; up to two more are allowed for starting and finishing the routine. The
    // tower is frozen meanwhile, which does not hold the flash back.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 32);
    EXPECT_GT(peak, 0.5f);
    EXPECT_FLOAT_EQ(block.renderers().front()->material()->GetColor("_ColorAdditive").r, 0.0f);

    world.chunks->blockFlashDuration = 0;
    block.Flash();
    EXPECT_EQ(world.scene->scheduler().RoutineCount(), before);
}

TEST(PlatformTest, MovingToTheFinalPositionRestsAndCounts) {
    World world;
    world.BuildTower(2, 90);
    world.Frame(Frames(0.5f));
    // Only a quarter of the 2 s swing is done, so reaching 180 degrees comes from the revive and
    // not from the schedule.
    world.chunks->Revive();
    Platform& block = *world.chunks->PlatformAt(1);
    EXPECT_TRUE(block.IsDestinationReached());
    EXPECT_NEAR(block.CurrentAngle(), 180.0f, 1e-3f);
    EXPECT_EQ(world.chunks->currentPlatformsCount, 1);
    world.Frame(Frames(0.5f));
    EXPECT_NEAR(block.CurrentAngle(), 180.0f, 1e-3f);
}

}  // namespace
}  // namespace GameplayTest
