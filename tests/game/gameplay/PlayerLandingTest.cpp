/*
 * Checks what a contact does to the figure and the run: a landing counts, a hit ends the run or
 * leads to a revive offer, and the ground restores the jump. The tests set the jump timer and the
 * figure's height, hand a made-up collision to Land, and then read the player, the game manager,
 * the chunks manager and the event log. The revive test goes on through the accept event and the
 * pause after it. Timer and position must be set before Land, since the verdict depends on them.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "game/gameplay/GameplayFixture.h"

namespace GameplayTest {
namespace {

// The landing rules are fed contacts directly: what they judge is the figure's
// jump state and height against the block, not how the contact was found.
class PlayerLandingTest : public ::testing::Test {
protected:
    PlayerLandingTest() {
        world.player->jumpTransitionTime = 1.0f;
        world.player->PerfectJumpSequences = {{3, 1, "", ""}};
        world.player->perfectLenience = 1.5f;
        world.BuildTower(5, 90);
        // The run is marked as started by hand, so that a failed landing has something to clear.
        world.gm->gameStarted = true;
        world.player->StartGame();
        world.gm->PerfectJumpPrecision = 1.5f;
        // StartGame copies the game manager's precision over this field, so the tolerance of 1.5
        // degrees is written again afterwards.
        world.player->perfectLenience = 1.5f;
    }
    Engine::Collision ContactWith(Engine::GameObject& other) {
        Engine::Collision c;
        c.gameObject = &other;
        c.collider = other.GetComponent<Engine::Collider>();
        c.rigidbody = other.GetComponent<Engine::RigidBody>();
        Engine::ContactPoint point;
        // The contact point is taken from the figure's position at this moment, so PlaceFigure has
        // to come before LandOn.
        point.point = world.player->transform().position();
        c.contacts.push_back(point);
        return c;
    }
    void PlaceFigure(float y) { world.player->transform().SetPosition(glm::vec3(0.0f, y, -8.7f)); }
    void LandOn(Platform& block) { world.player->Land(ContactWith(block.gameObject())); }

    World world;
};

TEST(PlayerLandingRules, ContactWithABlockIsJudgedByJumpPhaseAndHeight) {
    struct Case {
        const char* what;
        float jumpTimer;
        float heightAboveBlock;
        bool fireball;
        bool survives;
    };
    // With a transition time of 1 s, timer 0 means standing, 0.3 rising and 0.7 falling. Surviving
    // takes both falling and enough height: 1.0 above the pivot is on the top, 0.8 is too low, and
    // 1.2 does not help while rising. A fireball ends the run even on a good landing.
    const Case cases[] = {
        {"standing figure hit from the side", 0.0f, 0.0f, false, false},
        {"hit while rising, though above the top", 0.3f, 1.2f, false, false},
        {"landing on the top while falling", 0.7f, 1.0f, false, true},
        {"falling but too low", 0.7f, 0.8f, false, false},
        {"landing on a fireball", 0.7f, 1.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failure ends the run, so each case needs its own world.
        World w;
        w.player->jumpTransitionTime = 1.0f;
        w.BuildTower(3, 90);
        w.gm->gameStarted = true;
        w.player->StartGame();
        Platform& block = *w.chunks->PlatformAt(1);
        block.isFireball = c.fireball;
        w.player->jumpTimer = c.jumpTimer;
        w.player->transform().SetPosition(glm::vec3(0.0f, block.transform().position().y + c.heightAboveBlock, -8.7f));
        // No contact points are filled in; the timer and the two positions are enough for the
        // verdict.
        Engine::Collision contact;
        contact.gameObject = &block.gameObject();
        contact.collider = block.GetComponent<Engine::Collider>();
        w.player->Land(contact);
        EXPECT_EQ(w.player->canUpdate, c.survives);
        EXPECT_EQ(w.gm->gameStarted, c.survives);
        // A failed contact must not count as a landing, so the index stays at 0.
        EXPECT_EQ(w.chunks->LandedIndex(), c.survives ? 1 : 0);
        EXPECT_TRUE(w.player->iCanJump);
    }
}

TEST_F(PlayerLandingTest, TheGroundOnlyLetsTheFigureJumpAgain) {
    Engine::GameObject* env = world.scene->CreateObject("Environment");
    // The ground piece hit is a child of Environment; other tests hit Environment itself, and both
    // count as ground.
    Engine::GameObject* grass = world.scene->CreateObject("Grass", &env->transform());
    world.player->iCanJump = false;
    world.player->jumpTimer = 0.9f;
    world.player->Land(ContactWith(*grass));
    EXPECT_TRUE(world.player->iCanJump);
    EXPECT_TRUE(world.player->canUpdate);
    EXPECT_EQ(world.player->jumpTimer, 0.0f);
}

TEST_F(PlayerLandingTest, ATapInTheAirIsKeptForTheQueueTimeout) {
    Engine::GameObject* env = world.scene->CreateObject("Environment");
    world.player->iCanJump = false;
    world.player->runTimer();
    world.Frame(18);  // 0.3 s: past the 0.2 s timeout
    EXPECT_FALSE(world.player->immediateJump);
    world.player->Land(ContactWith(*env));
    // The tap expired at 0.2 s, so this landing restores the jump without using it.
    EXPECT_EQ(world.player->jumpCount, 0);

    world.player->iCanJump = false;
    world.player->runTimer();
    // 6 frames are half of the 0.2 s timeout, so the tap is still held when the figure lands.
    world.Frame(6);  // 0.1 s
    EXPECT_TRUE(world.player->immediateJump);
    world.player->Land(ContactWith(*env));
    EXPECT_EQ(world.player->jumpCount, 1);
    EXPECT_FALSE(world.player->iCanJump);  // jumping again right after landing
}

TEST_F(PlayerLandingTest, PerfectJumpsModeEndsTheRunOnAnImperfectLanding) {
    world.gm->gameMode = GameMode::PerfectJumps;
    Platform& first = *world.chunks->PlatformAt(1);
    Platform& second = *world.chunks->PlatformAt(2);
    first.transform().SetLocalEulerAngles(glm::vec3(0, 180, 0));
    // The blocks are 10 degrees apart against a tolerance of 1.5. The first landing has nothing to
    // be compared with and cannot fail on precision.
    second.transform().SetLocalEulerAngles(glm::vec3(0, 170, 0));
    world.player->jumpTimer = 0.8f;
    PlaceFigure(first.transform().position().y + 1.0f);
    LandOn(first);
    ASSERT_TRUE(world.player->canUpdate);
    // The timer and height again describe a good landing, which leaves the angle as the one reason
    // to fail.
    world.player->jumpTimer = 0.8f;
    PlaceFigure(second.transform().position().y + 1.0f);
    LandOn(second);
    EXPECT_FALSE(world.player->canUpdate);
    EXPECT_FALSE(world.gm->gameStarted);
}

// A revive feature that always offers.
struct AlwaysOffer : Zentrova::Torvella::Gameplay::IRevive {
    bool CanOfferRevive() const override { return true; }
};

TEST_F(PlayerLandingTest, TheFirstFailureOffersARevivePutsTheFigureBackAndTheSecondEnds) {
    AlwaysOffer offer;
    // Declared after the offer, the plug is destroyed before it, and both go before the fixture's
    // scene.
    Engine::ServicePlug<Zentrova::Torvella::Gameplay::IRevive> offerPlug(Engine::Scene::Current()->services(), &offer);
    world.log->Listen({"OnReviveRequestEvent", "OnDeath"});
    world.gm->reviveResetTime = 1.0f;
    Platform& hitter = *world.chunks->PlatformAt(1);
    world.Frame(30);
    ASSERT_TRUE(hitter.IsSwinging());
    // No jump is under way and the figure is at height 0, so the contact counts as a hit by the
    // swinging block.
    PlaceFigure(0.0f);
    LandOn(hitter);
    EXPECT_TRUE(world.player->waitingBeforeRevive);
    EXPECT_TRUE(world.gm->gameStarted);
    EXPECT_EQ(world.log->Count("OnReviveRequestEvent"), 1);
    const float held = hitter.CurrentAngle();
    world.Frame(30);
    EXPECT_FLOAT_EQ(hitter.CurrentAngle(), held);  // blocks wait for the answer

    // The acceptance is handled within this call: the checks below run without another frame. The
    // block that hit the figure is moved to rest and the figure is put on its top, 1.0 above the
    // pivot.
    Events::GameEventManager::Instance().Notify("OnReviveAccepted");
    EXPECT_TRUE(world.player->reviveUsed);
    EXPECT_TRUE(world.player->canUpdate);
    EXPECT_NEAR(hitter.CurrentAngle(), 180.0f, 1e-3f);
    EXPECT_NEAR(world.player->transform().position().y, hitter.transform().position().y + 1.0f, 1e-3f);
    Platform& next = *world.chunks->PlatformAt(2);
    const double clock = world.chunks->scheduleClock();
    // 50 frames are about 0.83 s of the 1 s reset time. The 15 after them bring it to about 1.08
    // s, which ends the wait.
    world.Frame(50);
    EXPECT_TRUE(world.player->IsWaitingAfterRevive());
    EXPECT_EQ(world.chunks->scheduleClock(), clock);  // the schedule waits too
    world.Frame(15);
    EXPECT_FALSE(world.player->IsWaitingAfterRevive());
    // One further frame lets the schedule clock move again after the wait has ended.
    world.Frame();
    EXPECT_GT(world.chunks->scheduleClock(), clock);

    world.player->jumpTimer = 0;
    // The service would still offer, but reviveUsed is set, so the request count stays at 1 and
    // the run ends.
    LandOn(next);  // a second failure ends the run without an offer
    EXPECT_EQ(world.log->Count("OnReviveRequestEvent"), 1);
    EXPECT_EQ(world.log->Count("OnDeath"), 1);
    EXPECT_FALSE(world.gm->gameStarted);
}

TEST_F(PlayerLandingTest, WithoutAReviveFeatureTheFirstFailureEndsTheRun) {
    world.log->Listen({"OnReviveRequestEvent", "OnDeath"});
    PlaceFigure(0.0f);
    // No revive service is plugged in here, so the hit leads straight to OnDeath and leaves no
    // waiting state behind.
    LandOn(*world.chunks->PlatformAt(1));
    EXPECT_EQ(world.log->Count("OnReviveRequestEvent"), 0);
    EXPECT_EQ(world.log->Count("OnDeath"), 1);
    EXPECT_FALSE(world.player->waitingBeforeRevive);
}

}  // namespace
}  // namespace GameplayTest
