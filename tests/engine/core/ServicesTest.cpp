/*
 * Checks that a service registered with a scene can be looked up by its interface type and
 * disappears when its owner does. Registrations come from a component's Awake or from a plug
 * object, and the tests end each owner's life and look the service up again. The later tests cover
 * lookups that name no scene: they go through the current scene, which a scope object, a running
 * frame or a teardown sets for a while.
 */
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "engine/core/Services.h"

namespace {

struct Greeter {
    virtual ~Greeter() = default;
    virtual int Id() const = 0;
};
struct FixedGreeter : Greeter {
    explicit FixedGreeter(int i) : id(i) {}
    int Id() const override { return id; }
    int id;
};
// A component that provides Greeter while it lives.
struct GreeterComponent : Engine::Component, Greeter {
    int Id() const override { return 7; }
    // The first argument ties the registration to this component's life, while the second converts
    // to the Greeter base that callers get back.
    void Awake() override { Engine::Provide<Greeter>(*this, this); }
};
struct Counter {
    int value = 0;
};

TEST(Services, EveryRegistrationEndsWithItsOwner) {
    Engine::Scene scene;
    Engine::Services& services = scene.services();
    EXPECT_EQ(services.Get<Greeter>(), nullptr);

    // A component provider: gone when the component is destroyed.
    Engine::GameObject* object = scene.CreateObject("Greeter");
    auto* component = object->AddComponent<GreeterComponent>();
    ASSERT_EQ(services.Get<Greeter>(), component);
    scene.Destroy(object);
    // The lookup must come after this call, which carries out the destruction requested above.
    scene.DestroyPending();
    EXPECT_EQ(services.Get<Greeter>(), nullptr);

    // A plug: gone when the plug goes; a later provider replaces an earlier one, and the
    // earlier plug going does not take the later one with it.
    FixedGreeter one(1), two(2);
    {
        Engine::ServicePlug<Greeter> first(services, &one);
        EXPECT_EQ(services.Get<Greeter>()->Id(), 1);
        {
            Engine::ServicePlug<Greeter> second(services, &two);
            EXPECT_EQ(services.Get<Greeter>()->Id(), 2);
            EXPECT_FALSE(first.plugged());
        }
        // The slot is empty and not back to one: a replaced provider is not restored.
        EXPECT_EQ(services.Get<Greeter>(), nullptr);
    }
    // Withdraw clears only its own.
    Engine::ServicePlug<Greeter> plug(services, &one);
    services.Withdraw<Greeter>(&two);
    EXPECT_EQ(services.Get<Greeter>(), &one);
    services.Withdraw<Greeter>(&one);
    EXPECT_EQ(services.Get<Greeter>(), nullptr);
    // The plug reports the registry's state, so a direct withdrawal shows here too.
    EXPECT_FALSE(plug.plugged());
}

TEST(Services, APlugThatOutlivesItsSceneIsDetached) {
    FixedGreeter one(1);
    Engine::ServicePlug<Greeter> plug;
    {
        Engine::Scene scene;
        plug.Plug(scene.services(), &one);
        EXPECT_TRUE(plug.plugged());
    }
    EXPECT_FALSE(plug.plugged());
    plug.Unplug();  // nothing left to reach
}

TEST(Services, TwoScenesSeeOnlyTheirOwn) {
    Engine::Scene a, b;
    FixedGreeter one(1), two(2);
    Engine::ServicePlug<Greeter> inA(a.services(), &one), inB(b.services(), &two);
    // One static handle serves both scenes, so it must find the current scene at each use; a
    // cached pointer would answer 1 under b as well.
    static Engine::SceneService<Greeter> greeter;
    static Engine::SceneLocal<Counter> counter;
    {
        Engine::Scene::CurrentScope current(a);
        EXPECT_EQ(greeter->Id(), 1);
        counter->value = 5;
    }
    {
        Engine::Scene::CurrentScope current(b);
        EXPECT_EQ(greeter->Id(), 2);
        EXPECT_EQ(counter->value, 0);
    }
    // Without a scope, the most recent scene still alive is current.
    EXPECT_EQ(Engine::Scene::Current(), &b);
    EXPECT_EQ(Engine::FindService<Greeter>(), &two);
}

TEST(CurrentScene, IsTheSceneInItsFrameAndTheOneTornDown) {
    struct Probe : Engine::Component {
        void Update() override { inUpdate = Engine::Scene::Current(); }
        void OnDestroy() override { *inDestroy = Engine::Scene::Current(); }
        Engine::Scene* inUpdate = nullptr;
        // Points outside the component, because the probe is already gone when the test reads the
        // result.
        Engine::Scene** inDestroy = nullptr;
    };
    Engine::Scene* seenInUpdate = nullptr;
    Engine::Scene* seenInDestroy = nullptr;
    Engine::Scene other;
    Engine::Scene* torn = nullptr;
    {
        auto scene = std::make_unique<Engine::Scene>();
        torn = scene.get();
        auto* probe = scene->CreateObject("Probe")->AddComponent<Probe>();
        probe->inDestroy = &seenInDestroy;
        // Declared after the scene, so this scope ends first and the scene is torn down without
        // it.
        Engine::Scene::CurrentScope elsewhere(other);
        scene->Frame(1.0 / 60.0);
        seenInUpdate = probe->inUpdate;
        EXPECT_EQ(Engine::Scene::Current(), &other);
    }
    EXPECT_EQ(seenInUpdate, torn);
    EXPECT_EQ(seenInDestroy, torn);
}

}  // namespace
