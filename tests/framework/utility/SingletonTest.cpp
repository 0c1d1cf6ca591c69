/*
 * Tests a base class that keeps one registered instance per manager type and builds one on demand.
 * A component registers itself when it is added, unless another already has. Instance() returns
 * the registered one, or creates an object in the current scene and logs a warning, or logs an
 * error when no scene is current. InstanceExists() asks without creating.
 */
#include "framework/utility/Singleton.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace {

using Zentrova::Framework::Utility::Singleton;

// Each test gets its own manager type, so the registered instance of one test cannot
// leak into the next.
template <int N>
class Manager : public Singleton<Manager<N>> {
public:
    // Counts how often the base class accepts this component as the instance, while updates counts
    // frames whether it was accepted or not.
    int awakeSingletonCalls = 0;
    int updates = 0;

protected:
    void AwakeSingleton() override { ++awakeSingletonCalls; }
    void Update() override { ++updates; }
};

class Renamed : public Singleton<Renamed> {
public:
    // Used in place of the name derived from the type, so the created object is called "Singleton"
    // followed by this text.
    static std::string TypeName() { return "Torvella.Renamed"; }
};

TEST(Singleton, InstanceExistsNeverCreatesAndInstanceCreatesOnceWithAWarning) {
    using M = Manager<1>;
    Engine::Scene scene;
    Engine::Scene::CurrentScope context(scene);
    Engine::LogCapture log;

    EXPECT_FALSE(M::InstanceExists());
    // Still no object, so the question alone created nothing.
    EXPECT_EQ(scene.ObjectCount(), 0u);

    M* first = M::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(M::InstanceExists());
    EXPECT_EQ(M::Instance(), first);
    const std::string name = "(anonymous namespace)::Manager<1>";
    EXPECT_EQ(first->gameObject().name(), "Singleton" + name);
    EXPECT_EQ(scene.Find("Singleton" + name), &first->gameObject());
    EXPECT_TRUE(first->gameObject().persistent());
    EXPECT_EQ(first->awakeSingletonCalls, 1);
    // Instance() was called twice, but only the creating call logged.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, "Singleton instantiated of type " + name);
}

TEST(Singleton, TheFirstOfTwoIsTheInstanceAndTheSecondNeverAwakesAsOne) {
    using M = Manager<2>;
    Engine::Scene scene;
    Engine::Scene::CurrentScope context(scene);
    auto* parent = scene.CreateObject("Managers");
    auto* first = parent->AddComponent<M>();
    auto* second = scene.CreateObject("Duplicate")->AddComponent<M>();
    auto* childHolder = scene.CreateObject("Child", &parent->transform());
    (void)childHolder;
    scene.Frame(0.02);

    // Capture starts after both components exist, so it shows only that reading a registered
    // instance logs nothing.
    Engine::LogCapture log;
    EXPECT_EQ(M::Instance(), first);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(first->awakeSingletonCalls, 1);
    EXPECT_EQ(second->awakeSingletonCalls, 0);
    EXPECT_EQ(second->updates, 1);  // it still runs its own frame hooks
    EXPECT_TRUE(parent->persistent());
    EXPECT_FALSE(second->gameObject().persistent());  // only the registered one survives scene changes
}

TEST(Singleton, OnlyARootObjectIsKeptAcrossScenes) {
    using M = Manager<3>;
    Engine::Scene scene;
    auto* root = scene.CreateObject("Root");
    auto* child = scene.CreateObject("Holder", &root->transform());
    child->AddComponent<M>();
    // True without a CurrentScope: adding the component registered it, even on a child object.
    EXPECT_TRUE(M::InstanceExists());
    EXPECT_FALSE(child->persistent());
    // Being registered on a child does not make its parent persistent either.
    EXPECT_FALSE(root->persistent());
}

TEST(Singleton, ADestroyedInstanceIsReplacedOnTheNextAccess) {
    using M = Manager<4>;
    Engine::Scene scene;
    Engine::Scene::CurrentScope context(scene);
    auto* original = scene.CreateObject("Manager")->AddComponent<M>();
    scene.Destroy(&original->gameObject());
    // Destroy only marks the object; this carries it out, after which the registration must no
    // longer count as an instance.
    scene.DestroyPending();
    EXPECT_FALSE(M::InstanceExists());

    Engine::LogCapture log;
    M* fresh = M::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->awakeSingletonCalls, 1);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}

TEST(Singleton, WithoutACurrentSceneInstanceLogsAnErrorAndAnswersNull) {
    using M = Manager<5>;
    Engine::LogCapture log;
    EXPECT_EQ(M::Instance(), nullptr);
    EXPECT_FALSE(M::InstanceExists());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
}

TEST(Singleton, AManagerMayNameItsOwnType) {
    Engine::Scene scene;
    Engine::Scene::CurrentScope context(scene);
    ASSERT_NE(Renamed::Instance(), nullptr);
    EXPECT_NE(scene.Find("SingletonTorvella.Renamed"), nullptr);
}

TEST(CurrentScene, AScopeRestoresThePreviousScene) {
    Engine::Scene outer, inner;
    Engine::Scene::CurrentScope a(outer);
    {
        // This scope ends first and puts back the scene that was current when it was made, so
        // scopes must end in reverse order.
        Engine::Scene::CurrentScope b(inner);
        EXPECT_EQ(Engine::Scene::Current(), &inner);
    }
    EXPECT_EQ(Engine::Scene::Current(), &outer);
}

}  // namespace
