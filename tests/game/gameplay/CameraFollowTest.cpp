/*
 * Checks the two camera moves, the rise that follows the player's figure and the pull-out that
 * frames the tower, by running frames and reading the camera's position. goUp and moveOut start
 * moves that advance with the world's frames, and goUp does nothing while a pull-out runs. A
 * finished pull-out hands over to the end of the run, seen here as an OnGameEnd event, and
 * resetDistance puts camera and fog back.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/GameplayFixture.h"

namespace GameplayTest {
namespace {

using Zentrova::Torvella::Gameplay::CameraFollow;

class CameraFollowTest : public ::testing::Test {
protected:
    CameraFollowTest() {
        Engine::GameObject* cam = world.scene->CreateObject("Main Camera");
        cam->transform().SetPosition(glm::vec3(0.0f, 2.6f, -22.2f));
        camera = cam->AddComponent<Engine::Camera>();
        camera->isMain = true;
        follow = cam->AddComponent<CameraFollow>();
        // One second each, which is about 60 of the world's frames; the frame counts in the tests
        // rest on this.
        follow->finalMoveOutTime = 1.0f;
        follow->cameraMoveUpTime = 1.0f;
        auto& fog = Engine::RenderSystem::Of(*world.scene)->settings();
        fog.fogStartDistance = 20;
        fog.fogEndDistance = 60;
        world.Frame();
    }
    // Frames until the pull-out has handed over.
    int PullOutFrames() {
        int n = 0;
        // The limit of 600 keeps a pull-out that never ends from hanging the test run.
        while (follow->movingOut && n < 600) {
            world.Frame();
            ++n;
        }
        return n;
    }
    World world;
    Engine::Camera* camera = nullptr;
    CameraFollow* follow = nullptr;
};

TEST_F(CameraFollowTest, TiltGrowsAfterTheFirstPlacements) {
    // The table fits 0.5 for each placement beyond five, held at 10: 15 gives (15 - 5) × 0.5 = 5,
    // and 60 stops at the limit.
    const std::pair<int, float> cases[] = {{0, 0}, {5, 0}, {15, 5}, {25, 10}, {60, 10}};
    for (auto [placements, tilt] : cases) EXPECT_FLOAT_EQ(follow->TiltFor(placements), tilt) << placements;
}

TEST_F(CameraFollowTest, FollowRisesWithTheFigureAndNeverSinks) {
    const float startY = follow->transform().position().y;
    world.player->transform().SetPosition(glm::vec3(0.0f, 3.0f, -8.7f));
    follow->goUp();
    // 90 frames outlast the one-second move, so what is checked is the resting height.
    world.Frame(90);
    EXPECT_GT(follow->transform().position().y, startY + 2.5f);
    EXPECT_LE(follow->transform().position().y, startY + 3.0f + 1e-3f);
    // A target below the camera is not chased (nor run away from).
    const float high = follow->transform().position().y;
    world.player->transform().SetPosition(glm::vec3(0.0f, 0.0f, -8.7f));
    follow->goUp();
    world.Frame(90);
    EXPECT_FLOAT_EQ(follow->transform().position().y, high);
}

TEST_F(CameraFollowTest, ALaterLandingReplacesTheFollowMove) {
    follow->goUp();
    const int first = follow->upRoutineID;
    follow->goUp();
    EXPECT_EQ(follow->upRoutineID, first + 1);
    // One routine left means the first move was stopped and not just outrun.
    EXPECT_EQ(world.scene->scheduler().RoutineCount(), 1u);
}

TEST_F(CameraFollowTest, PullOutFramesTheTowerAndWidensTheFog) {
    // A tower 20 units high, 60° field of view.
    Engine::Bounds tower(glm::vec3(0.0f, 10.0f, 0.0f), glm::vec3(0.0f, 20.0f, 0.0f));
    glm::vec3 target;
    ASSERT_TRUE(follow->PullOutTarget(tower, target));
    EXPECT_NEAR(target.z, -30.13f, 0.01f);
    EXPECT_NEAR(target.y, 10.0f, 1e-4f);
    follow->moveOut(tower, 0);
    follow->goUp();  // a landing during the pull-out does not follow
    EXPECT_EQ(follow->upRoutineID, 0);
    PullOutFrames();
    EXPECT_NEAR(follow->transform().position().z, -30.13f, 0.01f);
    const auto& fog = Engine::RenderSystem::Of(*world.scene)->settings();
    // Moving back makes this positive: -22.2 + 30.13 is 7.93, so the fog shifts to about 27.93 and
    // 67.93 and keeps its depth of 40.
    const float deltaZ = -22.2f - target.z;
    EXPECT_NEAR(fog.fogStartDistance, 20 + deltaZ, 1e-3f);
    EXPECT_NEAR(fog.fogEndDistance, 60 + deltaZ, 1e-3f);

    follow->resetDistance();
    EXPECT_NEAR(follow->transform().position().z, -22.2f, 1e-4f);
    EXPECT_FLOAT_EQ(fog.fogStartDistance, 20);

    // A tower of one block would bring the camera up to its face: it stays back.
    ASSERT_TRUE(
        follow->PullOutTarget(Engine::Bounds(glm::vec3(0.0f, 1.5f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f)), target));
    EXPECT_FLOAT_EQ(target.z, -22.2f);
    EXPECT_FLOAT_EQ(target.y, 1.5f);
}

TEST_F(CameraFollowTest, PullOutTakesRealTimeWhateverTheTimeScale) {
    Engine::Bounds tower(glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(0.0f, 10.0f, 0.0f));
    follow->moveOut(tower, 0);
    const int normal = PullOutFrames();
    // Both pull-outs must start from the same place for their frame counts to compare. On scaled
    // time the second would take about 120.
    follow->resetDistance();
    world.scene->time().SetTimeScale(0.5f);
    follow->moveOut(tower, 0);
    const int slow = PullOutFrames();
    EXPECT_EQ(slow, normal);
    EXPECT_NEAR(normal, 60, 1);
}

TEST_F(CameraFollowTest, ANewPullOutReplacesTheRunningOneAndResetsOnce) {
    world.gm->resetTime = 0;
    int ends = 0;
    Events::GameEventManager::Instance().SubscribeWithPriority(
        "OnGameEnd",
        Events::Handler::Named(world.log, "count", [&ends](const void*, const Events::GameEventArgs&) { ++ends; }), 1);
    Engine::Bounds figure(glm::vec3(0.0f, 1.0f, -8.7f), glm::vec3(1.0f, 2.0f, 1.0f));
    Engine::Bounds tower(glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(0.0f, 10.0f, 0.0f));
    follow->moveOut(figure, 1.0f);
    // Ten frames in, the first move is still running when the second begins.
    world.Frame(10);
    follow->moveOut(tower, 0);
    PullOutFrames();
    // Extra frames give a second, unwanted end the chance to be counted.
    world.Frame(5);
    EXPECT_EQ(ends, 1);
}

TEST_F(CameraFollowTest, AnInvalidPullOutHandsOverAtOnce) {
    world.gm->resetTime = 0;
    int ends = 0;
    Events::GameEventManager::Instance().SubscribeWithPriority(
        "OnGameEnd",
        Events::Handler::Named(world.log, "count", [&ends](const void*, const Events::GameEventArgs&) { ++ends; }), 1);
    // A NaN height gives no usable target. The end of the run must still come, here inside the
    // call itself, or the game would stay in the pull-out.
    Engine::Bounds broken(glm::vec3(0.0f), glm::vec3(0.0f, std::nanf(""), 0.0f));
    follow->moveOut(broken, 0);
    EXPECT_FALSE(follow->movingOut);
    EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace GameplayTest
