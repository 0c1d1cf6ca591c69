/*
 * Tests a pool that keeps ready-made scene objects for effects, and the components that look such
 * pools up by name. PoolWorld supplies a current scene, a counted "Spark" template and a step
 * length that makes frames and physics steps match. The pool tests set the public fields after
 * AddComponent and then run a frame, since the copies are made from those fields by the first
 * step. The last test joins manager, finder and spawner, whose results depend on the frame in
 * which they run.
 */
#include "framework/utility/ObjectPool.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "framework/utility/OnEnableParticleInstantiate.h"
#include "framework/utility/ParticlePoolFinder.h"
#include "framework/utility/ParticlePoolManager.h"

namespace {

using namespace Zentrova::Framework;

// Members are built in this order, so the scene exists before the scope that makes it current and
// outlives it. The template keeps a pointer to this object, so a PoolWorld must stay where it was
// built.
struct PoolWorld {
    Engine::Scene scene;
    Engine::Scene::CurrentScope context{scene};
    int made = 0;

    PoolWorld() {
        // The same 0.02 s as in Steps, so 490 steps are 490 * 0.02 = 9.8 s of physics time.
        scene.time().SetFixedDeltaTime(0.02f);
        scene.RegisterTemplate("Spark", [this](Engine::Scene& s, Engine::Transform* parent) {
            ++made;
            return s.CreateObject("Spark", parent);
        });
    }
    ObjectPool* Pool(const std::string& name, int size, Engine::Transform* under = nullptr) {
        auto* holder = scene.CreateObject(name, under);
        auto* pool = holder->AddComponent<ObjectPool>();
        pool->targetObject = "Spark";
        pool->amountOfObjects = size;
        pool->parentObject = holder;
        return pool;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene.Frame(0.02);
    }
};

TEST(ObjectPool, MakesItsCopiesUpFrontReusesFreeOnesAndGrowsWhenAllAreBusy) {
    PoolWorld w;
    ObjectPool* pool = w.Pool("Sparks", 3);
    w.Steps(1);
    ASSERT_EQ(pool->objects.size(), 3u);
    EXPECT_EQ(pool->CountInActiveObjects(), 3);
    for (const auto& copy : pool->objects) EXPECT_EQ(copy->transform().parent(), &pool->transform());

    auto* place = w.scene.CreateObject("Place");
    place->transform().SetPosition({4, 5, 6});
    std::set<Engine::GameObject*> spawned;
    // Three copies are ready, so the fourth pass finds them all busy and makes one more: made goes
    // from 3 to 4.
    for (int i = 0; i < 4; ++i) {
        Engine::GameObject* copy = pool->SpawnObjectAt(place->transform());
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->activeInHierarchy());
        EXPECT_EQ(copy->transform().position(), glm::vec3(4, 5, 6));
        EXPECT_EQ(copy->transform().parent(), &pool->transform());
        spawned.insert(copy);
    }
    EXPECT_EQ(spawned.size(), 4u);
    EXPECT_EQ(pool->objects.size(), 4u);
    EXPECT_EQ(w.made, 4);

    // A copy that is switched off is the next one handed out.
    Engine::GameObject* returned = pool->objects[1].Get();
    returned->SetActive(false);
    EXPECT_EQ(pool->GetInactiveObjectToSpawn(), returned);
    EXPECT_EQ(w.made, 4);

    // A copy destroyed elsewhere simply drops out.
    w.scene.Destroy(pool->objects[0].Get());
    w.Steps(1);
    // Nothing in this test switches the returned copy on again, so a count of 0 means
    // GetInactiveObjectToSpawn did that itself.
    EXPECT_EQ(pool->CountInActiveObjects(), 0);
    EXPECT_EQ(pool->objects.size(), 3u);
}

TEST(ObjectPool, ShedsOneUnusedCopyPerTenSecondsOfPhysicsTime) {
    PoolWorld w;
    ObjectPool* pool = w.Pool("Sparks", 4);
    w.Steps(490);  // 9.8 s with every copy unused
    EXPECT_EQ(pool->objects.size(), 4u);
    w.Steps(20);
    EXPECT_EQ(pool->objects.size(), 3u);
    // The clock starts again after a copy is shed: 990 steps are 19.8 s in total, still under 10 s
    // since the first one went at about 10 s.
    w.Steps(480);
    EXPECT_EQ(pool->objects.size(), 3u);
    w.Steps(30);
    EXPECT_EQ(pool->objects.size(), 2u);

    // Busy copies keep the clock at zero.
    for (const auto& copy : pool->objects) copy->SetActive(true);
    w.Steps(1000);
    EXPECT_EQ(pool->objects.size(), 2u);
    EXPECT_EQ(pool->durationTooManyObjects, 0.0f);

    ObjectPool* kept = w.Pool("Kept", 2);
    kept->allowDeactivation = false;
    w.Steps(1000);
    EXPECT_EQ(kept->objects.size(), 2u);
}

TEST(ObjectPool, AMissingTemplateIsOneErrorAndNoCopies) {
    PoolWorld w;
    Engine::LogCapture log;
    ObjectPool* pool = w.Pool("Broken", 3);
    pool->targetObject = "NoSuchEffect";
    w.Steps(1);
    auto* place = w.scene.CreateObject("Place");
    EXPECT_EQ(pool->SpawnObjectAt(place->transform()), nullptr);
    EXPECT_EQ(pool->SpawnObjectAt(place->transform()), nullptr);
    EXPECT_TRUE(pool->objects.empty());
    // One error covers the first step and both spawn attempts, so a missing template does not fill
    // the log.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
}

TEST(ParticlePools, AreRegisteredOneByOneAndFoundByNameWhenThere) {
    PoolWorld w;
    auto* managerObject = w.scene.CreateObject("Effects");
    w.Pool("Dust", 1, &managerObject->transform());
    w.Pool("Burst", 1, &managerObject->transform());
    auto* manager = managerObject->AddComponent<ParticlePoolManager>();
    auto* finder = w.scene.CreateObject("Landing")->AddComponent<ParticlePoolFinder>();
    finder->particleName = "Burst";
    auto* spawner = w.scene.CreateObject("Spawner");
    auto* onEnable = spawner->AddComponent<OnEnableParticleInstantiate>();

    ASSERT_EQ(manager->particlePools.size(), 1u);  // the first at once, the second a step later
    EXPECT_EQ(manager->GetParticlePool("Burst"), nullptr);
    w.Steps(1);
    EXPECT_EQ(finder->particlePool.Get(), nullptr);  // it looked on its first frame, too early
    ObjectPool* burst = manager->GetParticlePool("Burst");
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(manager->GetParticlePool("Smoke"), nullptr);

    // The finder tries again when it spawns.
    spawner->transform().SetPosition({1, 2, 3});
    Engine::GameObject* copy = finder->Spawn(spawner->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(finder->particlePool.Get(), burst);

    // The first enable came before a pool was set; switching off and on enables it again and takes
    // Dust's one unused copy, so the count goes from 1 to 0.
    onEnable->particlePool = manager->GetParticlePool("Dust");
    spawner->SetActive(false);
    spawner->SetActive(true);
    EXPECT_EQ(manager->GetParticlePool("Dust")->CountInActiveObjects(), 0);
}

}  // namespace
