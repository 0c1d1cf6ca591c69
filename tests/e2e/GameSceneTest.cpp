/*
 * Builds the game from its content files and checks what comes out, first with the content as it
 * ships and then with scene.json broken in three ways. The first test reads the log and the
 * finished objects after a few frames. The second points the content root at a temporary copy,
 * rewrites one file there, and expects an error naming the fault and a run that still starts. The
 * log capture and the content change have to be in place before the harness is created, because
 * its constructor builds the scene.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Player.h"
#include "modules/leaderboard/Leaderboards.h"
#include "support/GameHarness.h"

namespace TorvellaTest {
namespace {

using Zentrova::Torvella::Gameplay::CameraFollow;
using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::Player;
using Zentrova::Torvella::Level::ChunksManager;

TEST(GameSceneTest, ShippedContentBuildsTheSceneWithoutComplaint) {
    Engine::LogCapture capture;
    GameHarness game;
    game.Frame(3);
    for (const auto& line : capture.Lines()) {
        EXPECT_NE(line.level, Engine::LogLevel::Error) << line.text;
        // The expected warnings: no statistics feature in this build, no game services
        // behind the leaderboards.
        if (line.level == Engine::LogLevel::Warning) {
            // These two warnings are tolerated, not required: the loop also passes when neither is
            // logged.
            EXPECT_TRUE(line.text == "No stat manager found - stats may not be saved or processed!" ||
                        line.text == Zentrova::Module::Leaderboard::Leaderboards::ServicesUnavailable)
                << line.text;
        }
    }
    Engine::GameObject* camera = game.scene().Find("Main Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(Engine::Camera::Main(game.scene()), camera->GetComponent<Engine::Camera>());
    EXPECT_EQ(CameraFollow::instance, camera->GetComponent<CameraFollow>());

    Engine::GameObject* environment = game.scene().Find("Environment");
    ASSERT_NE(environment, nullptr);
    auto* ground = environment->GetComponent<Engine::BoxCollider>();
    ASSERT_NE(ground, nullptr);
    EXPECT_NEAR(ground->bounds().max().y, 0.0f, 1e-4f);  // the figure stands at height 0

    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_EQ(GameManager::instance->chunksManager, ChunksManager::instance);
    Player* figure = Player::Instance;
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(GameManager::instance->playerGO.Get(), &figure->gameObject());
    EXPECT_NE(figure->GetComponent<Engine::RigidBody>(), nullptr);
    EXPECT_NE(figure->GetComponent<Engine::CapsuleCollider>(), nullptr);
    EXPECT_EQ(figure->eyes.size(), 2u);
    EXPECT_FALSE(figure->PerfectJumpSequences.empty());
    EXPECT_NEAR(figure->transform().position().z, -8.7f, 1e-4f);
}

// A copy of the shipped content to break one file of.
class ScratchContent {
public:
    ScratchContent() {
        // The process id keeps test processes running side by side apart; a leftover directory of
        // that name is cleared before the copy.
        root_ = std::filesystem::temp_directory_path() / ("torvella_scene_test_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::copy(Engine::Content::Root(), root_, std::filesystem::copy_options::recursive);
        Engine::Content::SetRoot(root_);
    }
    ~ScratchContent() {
        // The root leaves the copy before the copy is deleted, and remove_all gets an error code
        // so that a failed delete does not throw out of the destructor.
        Engine::Content::SetRoot({});
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // game is built from it.
    void Write(const std::string& relative, const std::string& text) { std::ofstream(root_ / relative) << text; }

private:
    std::filesystem::path root_;
};

TEST(GameSceneTest, ABrokenSceneFileIsReportedAndTheGameStillPlays) {
    // edit takes the JSON by value, so a change made for one case does not carry into the next;
    // reported is text the error line must contain.
    struct Case {
        const char* what;
        std::function<std::string(nlohmann::json)> edit;
        const char* reported;
    };
    const Case cases[] = {
        {"a wrong type",
         [](nlohmann::json j) {
             j["player"]["jumpDelta"] = "high";
             return j.dump();
         },
         "/player/jumpDelta"},
        {"an unknown curve",
         [](nlohmann::json j) {
             j["camera"]["follow"]["cameraMoveUpCurve"] = "wobble";
             return j.dump();
         },
         "cameraMoveUpCurve"},
        {"not JSON", [](nlohmann::json) { return std::string("{ \"camera\": "); }, "scene.json"},
    };
    const nlohmann::json shipped = Engine::Content::Load("scene.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the game, so it is destroyed after it and the copied files outlive the
        // scene.
        ScratchContent content;
        content.Write("scene.json", c.edit(shipped));
        Engine::LogCapture capture;
        GameHarness game;
        game.Frame(3);
        bool reported = false;
        // One matching error is enough; further errors do not fail the case.
        for (const auto& line : capture.Lines())
            reported |= line.level == Engine::LogLevel::Error && line.text.find(c.reported) != std::string::npos;
        EXPECT_TRUE(reported);
        ASSERT_NE(Player::Instance, nullptr);
        EXPECT_TRUE(game.StartRunFromMenu());
        EXPECT_GT(ChunksManager::instance->PlatformCount(), 0);
    }
}

}  // namespace
}  // namespace TorvellaTest
