/*
 * Checks a hold that delays Start for components woken inside its Collect call, while others in
 * the scene run as usual. Each probe writes its lifecycle calls to a shared list, so the tests
 * compare the exact order across objects, frame by frame, before and after the release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace {

// Records its lifecycle calls in one shared list.
class Probe : public Engine::Component {
public:
    std::vector<std::string>* log = nullptr;
    std::string name;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }

private:
    void Note(const char* what) {
        if (log) log->push_back(name + "." + what);
    }
};

// The object is inactive while the probe is added, so Awake waits until log and name are set;
// otherwise the first notes would be lost. Activating it then runs Awake and OnEnable.
Probe* Make(Engine::Scene& scene, const std::string& name, std::vector<std::string>& log) {
    Engine::GameObject* o = scene.CreateObject(name);
    o->SetActive(false);
    auto* p = o->AddComponent<Probe>();
    p->log = &log;
    p->name = name;
    o->SetActive(true);
    return p;
}

TEST(StartHoldTest, WhatWakesWhileHeldStartsOnlyAfterTheRelease) {
    Engine::Scene scene;
    std::vector<std::string> log;
    Engine::Scene::StartHold hold(scene);
    Make(scene, "free", log);
    hold.Collect([&] { Make(scene, "held", log); });
    EXPECT_EQ(log, (std::vector<std::string>{"free.Awake", "free.OnEnable", "held.Awake", "held.OnEnable"}));
    EXPECT_EQ(hold.HeldCount(), 1u);
    log.clear();
    scene.Frame(1.0 / 60.0);
    scene.Frame(1.0 / 60.0);
    // A held component gets no Update either, since Start has to come first.
    EXPECT_EQ(log, (std::vector<std::string>{"free.Start", "free.Update", "free.Update"}));
    log.clear();
    hold.Release();
    scene.Frame(1.0 / 60.0);
    // Starts run before the frame's updates, so held.Start precedes even the older free.Update.
    EXPECT_EQ(log, (std::vector<std::string>{"held.Start", "free.Update", "held.Update"}));
    // Released, it holds nothing more.
    log.clear();
    hold.Collect([&] { Make(scene, "late", log); });
    scene.Frame(1.0 / 60.0);
    EXPECT_EQ(log.back(), "late.Update");
}

TEST(StartHoldTest, AHeldComponentDestroyedOrAHoldDroppedLeavesNothingBehind) {
    Engine::Scene scene;
    std::vector<std::string> log;
    {
        Engine::Scene::StartHold hold(scene);
        Probe* doomed = nullptr;
        hold.Collect([&] {
            doomed = Make(scene, "doomed", log);
            Make(scene, "kept", log);
        });
        // The destroyed probe must leave the held list, taking the count from 2 to 1.
        scene.Destroy(&doomed->gameObject());
        scene.Frame(1.0 / 60.0);
        EXPECT_EQ(hold.HeldCount(), 1u);
    }  // a hold that goes releases what it held
    log.clear();
    scene.Frame(1.0 / 60.0);
    EXPECT_EQ(log, (std::vector<std::string>{"kept.Start", "kept.Update"}));
}

}  // namespace
