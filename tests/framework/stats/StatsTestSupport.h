/*
 * Gives the statistics tests a complete small world: an in-memory store, a current scene, a
 * settable clock and helpers that build statistics and managers. StatsWorld makes the store
 * current first and then opens the scene, and it takes them down in reverse, because managers save
 * while their scene is destroyed. Restart replaces the scene but keeps the store, so a test can
 * check what survives a new start.
 */
#pragma once
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Storage.h"
#include "framework/events/GameEventManager.h"
#include "framework/saving/FileSaveController.h"
#include "framework/saving/SaveManager.h"
#include "framework/stats/StatManager.h"
#include "framework/stats/StatsData.h"
#include "support/Recorders.h"

namespace Zentrova::Framework::Stats {
// Readable values in test failures.
inline void PrintTo(const StatValue& v, std::ostream* os) {
    *os << StatValue::TypeName(v.type) << " " << v.ToString();
}
}  // namespace Zentrova::Framework::Stats

namespace StatsTest {

namespace Events = Zentrova::Framework::Events;
using Zentrova::Framework::Stats::Stat;
using Zentrova::Framework::Stats::StatManager;
using Zentrova::Framework::Stats::StatResetPeriod;
using Zentrova::Framework::Stats::StatsData;
using Zentrova::Framework::Stats::StatType;
using Zentrova::Framework::Stats::StatValue;
using Zentrova::Framework::Stats::StatValueType;

// Fields not passed here keep the defaults of Stat. The defaults suit the common case, an Int
// statistic without a reset period.
inline std::shared_ptr<Stat> MakeStat(std::string name, std::string event, StatType type,
                                      StatValueType variable = StatValueType::Int,
                                      StatResetPeriod period = StatResetPeriod::Never) {
    auto s = std::make_shared<Stat>();
    s->statName = std::move(name);
    s->statEvent = std::move(event);
    s->statType = type;
    s->variableType = variable;
    s->statResetPeriod = period;
    return s;
}

using TorvellaTest::EventLog;

// A scene on its own in-memory store, made current, with a clock the test sets.
class StatsWorld {
public:
    StatsWorld() : storage_(Engine::Storage::OpenInMemory()), current_(*storage_) {
        // The controller is set through a static call, so it outlasts a single scene; each new
        // world installs a fresh one before its first scene opens.
        Zentrova::Framework::Saving::SaveManager::SetSaveController(
            std::make_shared<Zentrova::Framework::Saving::FileSaveController>());
        NewScene();
    }
    // The scene has to go in the destructor body, while storage_ is still alive and current, so
    // that the managers' last saves have somewhere to land.
    ~StatsWorld() { EndScene(); }
    // The scene's clock holds this pointer, so a copied or moved world would leave a clock reading
    // the wrong object.
    StatsWorld(const StatsWorld&) = delete;
    StatsWorld& operator=(const StatsWorld&) = delete;

    Engine::Scene& scene() { return *scene_; }
    Engine::SaveFile& saves() { return storage_->Saves(); }

    // The scene is gone (its managers saved on the way out) and a new one begins:
    // a restart of the game on the same store.
    void Restart() {
        EndScene();
        NewScene();
    }

    StatManager* AddManager(std::shared_ptr<StatsData> data) {
        Engine::GameObject* o = scene_->CreateObject("StatManager");
        return o->AddComponent<StatManager>(std::move(data));
    }
    // A manager over a fresh asset holding these statistics.
    StatManager* AddManager(const std::vector<std::shared_ptr<Stat>>& stats, std::string outOfCurrency = "") {
        auto data = std::make_shared<StatsData>();
        // Copies the pointers, not the statistics, so the manager works on the same Stat objects
        // the caller passed in.
        data->stats = stats;
        data->OutOfCurrencyEvent = std::move(outOfCurrency);
        return AddManager(data);
    }
    EventLog* AddLog(const std::vector<std::string>& names) {
        auto* log = scene_->CreateObject("EventLog")->AddComponent<EventLog>();
        log->Listen(names);
        return log;
    }

    void SetNow(std::chrono::system_clock::time_point now) {
        now_ = now;
        scene_->time().SetClock([this] { return now_; });
    }
    void Frame(double dt = 1.0 / 60.0) { scene_->Frame(dt); }

private:
    void NewScene() {
        scene_ = std::make_unique<Engine::Scene>();
        // Must follow the creation of the scene, since the scope refers to it.
        context_ = std::make_unique<Engine::Scene::CurrentScope>(*scene_);
        scene_->time().SetClock([this] { return now_; });
    }
    void EndScene() {
        // The scope goes before the scene it refers to; the other way round it would briefly point
        // at a destroyed scene.
        context_.reset();
        scene_.reset();
    }

    // Declared before current_, which is built from it and, by reverse destruction order, is
    // released before it.
    std::unique_ptr<Engine::Storage> storage_;
    Engine::Storage::ThreadScope current_;
    std::unique_ptr<Engine::Scene> scene_;
    std::unique_ptr<Engine::Scene::CurrentScope> context_;
    // Stands still at the moment the world was built until SetNow changes it. Frame doesn't
    // advance it, and Restart keeps it for the next scene.
    std::chrono::system_clock::time_point now_ = std::chrono::system_clock::now();
};

}  // namespace StatsTest
