/*
 * Checks how the figure scores landings that line up with the block landed on before. The tests
 * pass blocks with chosen angles straight to HandlePerfectJump, without a running tower or
 * physics, and read the result from the player's streak fields, the score kept by the chunks
 * manager, and the event and sound logs. The streak lives in the player between calls, so the
 * order of landings within a test matters.
 */
#include <gtest/gtest.h>

#include "game/gameplay/GameplayFixture.h"

namespace GameplayTest {
namespace {

using Zentrova::Torvella::Gameplay::PerfectJumpSequence;

class PerfectJumpTest : public ::testing::Test {
protected:
    PerfectJumpTest() {
        // The first number of a stage is how many perfect landings it lasts, the second the bonus
        // for each of them.
        world.player->PerfectJumpSequences = {{3, 1, "", ""}, {3, 2, "", ""}, {5, 3, "", ""}};
        world.player->perfectLenience = 1.5f;
        world.log->Listen({"OnScoreIncrease", "OnPerfectJump"});
    }
    // A block of the tower turned to `angle` degrees, as it stands when landed on.
    Platform& Block(float angle) {
        // The block is a bare object outside the chunks manager's tower; its yaw is what the
        // comparison reads.
        Engine::GameObject* o = world.scene->CreateObject("Block");
        o->transform().SetLocalEulerAngles(glm::vec3(0.0f, angle, 0.0f));
        return *o->AddComponent<Platform>();
    }
    World world;
    SoundLog sounds;
};

TEST_F(PerfectJumpTest, StagesAwardTheirBonusAndTheLastStageTurnsFeverOn) {
    // Stages (3, 1), (3, 2), (5, 3), every landing perfect.
    struct Landing {
        int award;
        bool fever;
    };
    // The first landing has no earlier block to compare with, so it returns true but awards
    // nothing. Landings 2 to 4 then earn 1, 5 to 7 earn 2 and 8 to 12 earn 3, which makes 11
    // scored landings out of 12. Fever starts with landing 8, the first of the last stage.
    const Landing expected[] = {{0, false}, {1, false}, {1, false}, {1, false}, {2, false}, {2, false},
                                {2, false}, {3, true},  {3, true},  {3, true},  {3, true},  {3, true}};
    int n = 0;
    for (const Landing& e : expected) {
        SCOPED_TRACE("landing " + std::to_string(++n));
        const int before = world.chunks->Score();
        const int cheersBefore =
            static_cast<int>(std::count(sounds.played.begin(), sounds.played.end(), "theme1Cheer"));
        EXPECT_TRUE(world.player->HandlePerfectJump(Block(180.0f)));
        EXPECT_EQ(world.chunks->Score() - before, e.award);
        EXPECT_EQ(world.player->enableFeverMode, e.fever);
        const int cheers = static_cast<int>(std::count(sounds.played.begin(), sounds.played.end(), "theme1Cheer"));
        // The cheer belongs to one landing, the sixth, which is the fifth scored one; later
        // landings must not repeat it.
        EXPECT_EQ(cheers - cheersBefore, n == 6 ? 1 : 0);
    }
    EXPECT_EQ(world.player->perfectJumpCount, 11);
    EXPECT_EQ(world.log->Count("OnPerfectJump"), 11);
    ASSERT_EQ(world.log->Count("OnScoreIncrease"), 11);
    EXPECT_EQ(world.log->entries.front().args.at(0).AsInt(), 1);
}

TEST_F(PerfectJumpTest, AMissResetsTheStreakAndIsTheBaseOfTheNext) {
    // One unscored landing plus 3 + 3 + 1 scored ones is the shortest run that reaches the last
    // stage and so fever.
    for (int i = 0; i < 8; ++i) world.player->HandlePerfectJump(Block(180.0f));
    ASSERT_TRUE(world.player->enableFeverMode);
    const int score = world.chunks->Score();

    EXPECT_FALSE(world.player->HandlePerfectJump(Block(172.0f)));
    EXPECT_EQ(world.chunks->Score(), score);
    EXPECT_FALSE(world.player->enableFeverMode);
    EXPECT_EQ(world.player->PerfectJumpActiveSequence, 0);
    EXPECT_EQ(world.player->PerfectJumpTotal, 1);
    // The missed block stays as the single entry, which is why the total restarts at 1 and not at
    // 0.
    EXPECT_EQ(world.player->Platforms.size(), 1u);

    // Compared with the missed block: lined up with it is perfect at once.
    EXPECT_TRUE(world.player->HandlePerfectJump(Block(172.5f)));
    EXPECT_EQ(world.chunks->Score(), score + 1);
}

TEST_F(PerfectJumpTest, LandingAgainOnTheSameBlockChangesNothing) {
    Platform& first = Block(180.0f);
    Platform& second = Block(180.0f);
    world.player->HandlePerfectJump(first);
    world.player->HandlePerfectJump(second);
    const int total = world.player->PerfectJumpTotal, score = world.chunks->Score();
    // Compared with itself the block would be 0 degrees off and earn a bonus, so a repeated
    // contact has to be recognised before the angles are judged.
    EXPECT_FALSE(world.player->HandlePerfectJump(second));
    EXPECT_EQ(world.player->PerfectJumpTotal, total);
    EXPECT_EQ(world.chunks->Score(), score);
    EXPECT_EQ(world.player->Platforms.size(), 2u);
}

TEST(PerfectJumpTolerance, IsMeasuredInDegreesAgainstTheLastBlock) {
    struct Case {
        float last, now;
        bool perfect;
    };
    // 270 is the same turn as -90: a block from the other side at rest reads 180 too.
    const Case cases[] = {{180, 180, true},  {180, 181.4f, true}, {180, 181.6f, false},
                          {175, 185, false}, {176, 174.9f, true}, {180, -180, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.last) + " then " + std::to_string(c.now));
        // A new world for each case keeps the previous pair of blocks out of the comparison.
        World w;
        w.player->PerfectJumpSequences = {{3, 1, "", ""}};
        w.player->perfectLenience = 1.5f;
        auto block = [&](float a) -> Platform& {
            Engine::GameObject* o = w.scene->CreateObject("Block");
            o->transform().SetLocalEulerAngles(glm::vec3(0.0f, a, 0.0f));
            return *o->AddComponent<Platform>();
        };
        w.player->HandlePerfectJump(block(c.last));
        EXPECT_EQ(w.player->HandlePerfectJump(block(c.now)), c.perfect);
    }
}

TEST_F(PerfectJumpTest, RunStartCopiesTheGameManagersPrecision) {
    world.gm->PerfectJumpPrecision = 0.025f;
    world.player->StartGame();
    EXPECT_FLOAT_EQ(world.player->perfectLenience, 0.025f);
    world.player->HandlePerfectJump(Block(180.0f));
    // The blocks are 0.05 degrees apart: perfect under the fixture's 1.5, but a miss under the
    // copied 0.025.
    EXPECT_FALSE(world.player->HandlePerfectJump(Block(180.05f)));
}

}  // namespace
}  // namespace GameplayTest
