#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneSystem.h"

namespace {

std::vector<std::string>* gLog = nullptr;
void Note(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

class Recorder : public Engine::Component {
public:
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    std::string tag_;

protected:
    void Awake() override { Note(tag_ + ".Awake"); }
    void OnEnable() override { Note(tag_ + ".OnEnable"); }
    void Start() override { Note(tag_ + ".Start"); }
    void Update() override { Note(tag_ + ".Update"); }
    void FixedUpdate() override { Note(tag_ + ".FixedUpdate"); }
    void LateUpdate() override { Note(tag_ + ".LateUpdate"); }
    void OnDisable() override { Note(tag_ + ".OnDisable"); }
    void OnDestroy() override { Note(tag_ + ".OnDestroy"); }
};

// The same with the hook that acts on input.
class InputRecorder : public Recorder {
public:
    using Recorder::Recorder;

protected:
    void InputUpdate() override { Note(tag_ + ".InputUpdate"); }
};

class PhaseSystem : public Engine::SceneSystem {
public:
    void OnInput() override { Note("input"); }
    void OnPhysicsStep(float) override { Note("physics"); }
    void OnTweens(float, float) override { Note("tweens"); }
    void OnRender() override { Note("render"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
    std::vector<std::string> log;
};

TEST_F(LifecycleTest, FirstFrameOrderAndCounts) {
    Engine::Scene scene;
    scene.time().SetFixedDeltaTime(1.0f / 60.0f);
    scene.AddSystem<PhaseSystem>();
    auto* go = scene.CreateObject("a");
    go->AddComponent<InputRecorder>("a");
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    log.clear();
    scene.Frame(1.0 / 60.0);
    // Input is acted on before the steps, so what a press starts moves in this frame's step.
    EXPECT_EQ(log, (std::vector<std::string>{"input", "a.Start", "a.InputUpdate", "a.FixedUpdate", "physics",
                                             "a.Update", "a.LateUpdate", "tweens", "render"}));
    log.clear();
    scene.Frame(1.0 / 60.0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.Start"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.InputUpdate"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.Update"), 1);
}

// A press read in InputUpdate starts a routine that moves something at the start of a
// step: that step (before FixedUpdate and the world) is the first to see it. In a frame
// with no step it waits for the next frame's first step.
class PressToMove : public Engine::Component {
public:
    bool pressed = false;

protected:
    void InputUpdate() override {
        if (!pressed) return;
        pressed = false;
        Note("press");
        (void)StartRoutine(Move());
    }
    void FixedUpdate() override { Note("fixed"); }

private:
    Engine::Routine Move() {
        co_await Engine::BeforePhysicsStep{};
        Note("move");
        co_await Engine::BeforePhysicsStep{};
        Note("move again");
    }
};

TEST_F(LifecycleTest, AnActionStartedByInputMovesInTheFirstStepOfItsFrame) {
    // Steps and frames in powers of two, so the accumulator adds up exactly.
    constexpr double step = 1.0 / 64.0;
    Engine::Scene scene;
    scene.time().SetFixedDeltaTime(static_cast<float>(step));
    scene.AddSystem<PhaseSystem>();
    auto* mover = scene.CreateObject("m")->AddComponent<PressToMove>();
    scene.Frame(step);
    log.clear();
    mover->pressed = true;
    scene.Frame(step);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "press", "move", "fixed", "physics", "tweens", "render"}));
    log.clear();
    scene.Frame(step);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "move again", "fixed", "physics", "tweens", "render"}));

    // At four frames a step, a press in a frame without a step moves at the first step
    // after it.
    log.clear();
    mover->pressed = true;
    scene.Frame(step / 4);
    scene.Frame(step / 4);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "press", "tweens", "render", "input", "tweens", "render"}));
    log.clear();
    scene.Frame(step / 2);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "move", "fixed", "physics", "tweens", "render"}));
}

TEST_F(LifecycleTest, InactiveObjectWaitsForActivationAndDisableIsPaired) {
    Engine::Scene scene;
    auto* go = scene.CreateObject("a");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>("a");
    scene.Frame(0.016);
    EXPECT_TRUE(log.empty());
    go->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    log.clear();
    r->SetEnabled(false);
    r->SetEnabled(false);
    go->SetActive(false);
    go->SetActive(true);  // component still disabled: no OnEnable
    EXPECT_EQ(log, (std::vector<std::string>{"a.OnDisable"}));
    log.clear();
    r->SetEnabled(true);
    scene.Frame(0.016);
    EXPECT_EQ(log.front(), "a.OnEnable");
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.Start"), 1);
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildren) {
    Engine::Scene scene;
    auto* parent = scene.CreateObject("p");
    auto* child = scene.CreateObject("c", &parent->transform());
    child->AddComponent<Recorder>("c");
    log.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable"}));
}

TEST_F(LifecycleTest, DestructionAtEndOfFrameWithChildren) {
    Engine::Scene scene;
    auto* parent = scene.CreateObject("p");
    parent->AddComponent<Recorder>("p");
    auto* child = scene.CreateObject("c", &parent->transform());
    child->AddComponent<Recorder>("c");
    Engine::Weak<Engine::GameObject> weakChild(child);
    scene.Frame(0.001);
    log.clear();
    scene.Destroy(parent);
    EXPECT_TRUE(weakChild);  // still there until the end of the frame
    scene.Frame(0.001);
    EXPECT_FALSE(weakChild);
    EXPECT_EQ(scene.ObjectCount(), 0u);
    std::vector<std::string> expected{"p.Update",    "c.Update",    "p.LateUpdate", "c.LateUpdate",
                                      "p.OnDisable", "c.OnDisable", "p.OnDestroy",  "c.OnDestroy"};
    EXPECT_EQ(log, expected);
}

// Added during Update: starts on the next frame before its first Update, not
// during the current Update pass.
class Spawner : public Engine::Component {
protected:
    void Update() override {
        if (!spawned) {
            spawned = true;
            scene().CreateObject("late")->AddComponent<Recorder>("late");
        }
    }
    bool spawned = false;
};

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdate) {
    Engine::Scene scene;
    scene.CreateObject("s")->AddComponent<Spawner>();
    scene.Frame(0.001);  // no physics step at this frame time
    EXPECT_EQ(std::count(log.begin(), log.end(), "late.Awake"), 1);
    // Awake/OnEnable at creation; it was not started, so no Update or LateUpdate this frame.
    EXPECT_EQ(std::count(log.begin(), log.end(), "late.Update"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "late.LateUpdate"), 0);
    log.clear();
    scene.Frame(0.001);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "late.Start");
    EXPECT_EQ(log[1], "late.Update");
}

class SelfDestroyer : public Engine::Component {
protected:
    void Update() override { scene().Destroy(&gameObject()); }
};

TEST_F(LifecycleTest, DestroyingDuringUpdateKeepsOthersRunning) {
    Engine::Scene scene;
    scene.CreateObject("x")->AddComponent<SelfDestroyer>();
    scene.CreateObject("b")->AddComponent<Recorder>("b");
    scene.Frame(0.001);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b.Update"), 1);
    EXPECT_EQ(scene.Find("x"), nullptr);
    EXPECT_NE(scene.Find("b"), nullptr);
}

TEST(TemplateTest, InstantiateByNameAndUnknownName) {
    Engine::Scene scene;
    scene.RegisterTemplate("block",
                           [](Engine::Scene& s, Engine::Transform* parent) { return s.CreateObject("Block", parent); });
    auto* root = scene.CreateObject("root");
    auto* b = scene.Instantiate("block", &root->transform());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->transform().parent(), &root->transform());
    EXPECT_EQ(scene.Instantiate("nope"), nullptr);
}

}  // namespace
