/*
 * Tests building a game scene from a list of named stages, either all at once or one per frame in
 * the background. In the background run the progress climbs to 0.9 as the parts are made, then
 * holds there until activation is allowed. The parts exist by then but their Start waits, which
 * the Starts component makes visible.
 */
#include "game/GameSceneLoad.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace {

using Zentrova::Torvella::GameSceneLoad;

class Starts : public Engine::Component {
public:
    bool started = false;

protected:
    void Start() override { started = true; }
};

struct LoadWorld {
    LoadWorld() {
        load = scene.CreateObject("Load")->AddComponent<GameSceneLoad>();
        // The stages keep a pointer to this object, so it must not be moved or copied.
        for (int i = 0; i < 3; ++i)
            load->stages.push_back({"part " + std::to_string(i),
                                    [this] { parts.push_back(scene.CreateObject("Part")->AddComponent<Starts>()); }});
    }
    Engine::Scene scene;
    Engine::Scene::CurrentScope current{scene};
    GameSceneLoad* load = nullptr;
    std::vector<Starts*> parts;
};

TEST(GameSceneLoadTest, AtOnceEverythingIsBuiltAndRunsFromTheFirstFrame) {
    LoadWorld w;
    w.load->LoadScene();
    EXPECT_EQ(w.parts.size(), 3u);
    w.scene.Frame(1.0 / 60.0);
    for (Starts* p : w.parts) EXPECT_TRUE(p->started);
    EXPECT_EQ(w.load->LoadSceneAsync(), nullptr);  // one load per game
}

TEST(GameSceneLoadTest, InTheBackgroundOnePartPerFrameWaitingAtNineTenthsUntilAllowed) {
    LoadWorld w;
    auto op = w.load->LoadSceneAsync();
    ASSERT_NE(op, nullptr);
    op->allowSceneActivation = false;
    for (int frame = 1; frame <= 3; ++frame) {
        w.scene.Frame(1.0 / 60.0);
        EXPECT_EQ(w.parts.size(), static_cast<size_t>(frame));
        // 0.3, 0.6, then 0.9: the three parts share the first nine tenths.
        EXPECT_FLOAT_EQ(op->progress, 0.9f * frame / 3);
    }
    w.scene.Frame(1.0 / 60.0);
    w.scene.Frame(1.0 / 60.0);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    for (Starts* p : w.parts) EXPECT_FALSE(p->started);  // built, awake, not running
    op->allowSceneActivation = true;
    w.scene.Frame(1.0 / 60.0);
    // Allowing it takes effect over two frames; the load is done after the second.
    EXPECT_FALSE(op->isDone);
    w.scene.Frame(1.0 / 60.0);
    for (Starts* p : w.parts) EXPECT_TRUE(p->started);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
}

TEST(GameSceneLoadTest, APartThatFailsIsLoggedAndTheRestIsStillBuilt) {
    LoadWorld w;
    // Placed second, so one part is built before the failure and two after it; the error must not
    // leave LoadScene.
    w.load->stages.insert(w.load->stages.begin() + 1, {"the broken part", [] { throw std::runtime_error("no file"); }});
    Engine::LogCapture log;
    w.load->LoadScene();
    EXPECT_TRUE(log.Contains("GameSceneLoad: building the broken part failed: no file"));
    EXPECT_EQ(w.parts.size(), 3u);
}

}  // namespace
