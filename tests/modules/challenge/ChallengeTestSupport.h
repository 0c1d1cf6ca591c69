#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Storage.h"
#include "framework/events/GameEventManager.h"
#include "framework/inventory/PriceItem.h"
#include "framework/rewards/Reward.h"
#include "framework/saving/FileSaveController.h"
#include "framework/saving/SaveManager.h"
#include "framework/stats/StatManager.h"
#include "framework/stats/StatsData.h"
#include "modules/challenge/ChallengeController.h"
#include "modules/challenge/ChallengeManager.h"
#include "modules/challenge/ChallengeModel.h"
#include "modules/challenge/ChallengeSettings.h"
#include "modules/challenge/IChallengeGame.h"
#include "support/Recorders.h"

namespace ChallengeTest {

namespace Ch = Zentrova::Module::Challenge;
namespace Events = Zentrova::Framework::Events;
using Zentrova::Framework::Rewards::Reward;
using Zentrova::Framework::Stats::Stat;
using Zentrova::Framework::Stats::StatManager;

// The events of the test chains: "Obj" counts, "Bad" spoils a run, "Good" fulfils one,
// "Open" / "Close" bound the counting window, "Check" judges the run.
constexpr const char* kObjective = "Obj";
constexpr const char* kCheck = "Check";

// The game side of the module, with answers the test sets.
class FakeGame : public Engine::Component, public Ch::IChallengeGame {
public:
    bool enabled = true;
    bool running = false;
    bool preset = false;
    bool ChallengesEnabled() const override { return enabled; }
    bool RunInProgress() const override { return running; }
    bool PresetMode() const override { return preset; }
    std::optional<glm::vec4> accent;
    std::optional<glm::vec4> ThemeAccent() const override { return accent; }

protected:
    void Awake() override { Engine::Provide<Ch::IChallengeGame>(*this, this); }
};

// One entry of a test chain.
struct Entry {
    std::vector<glm::vec3> rows{glm::vec3(5, 0, 0)};
    bool exact = false, inOneRun = false, inARow = false;
    std::string condition;  // "Fail", "Need", "Window" or none
    std::string dynamic;    // a statistic: a dynamic challenge multiplying it by x
    std::string text = "Do {X} ({Y}, {Z})";
    std::string term;
};

inline std::shared_ptr<Reward> CoinReward(std::string name, int value) {
    auto r = std::make_shared<Reward>();
    r->name = std::move(name);
    r->rewardType.rewardType = "Currency";
    r->isFixed = true;
    r->intValue = value;
    return r;
}

// A chain over the test events: coin rewards of 30, 100 every 5th; skips from index 2
// after 3 failed runs (5 in a row, 4 for multi-run), priced 50 + 25 per skip bought.
inline std::shared_ptr<Ch::ChallengeSettings> MakeSettings(const std::vector<Entry>& entries) {
    auto s = std::make_shared<Ch::ChallengeSettings>();
    Ch::ChallengeObjective objective;
    objective.objectiveName = "Count";
    objective.eventName = kObjective;
    s->objectives = {objective};
    auto condition = [](Ch::ChallengeConditionType type, std::string name, std::string event, std::string active,
                        std::string expire) {
        Ch::ChallengeCondition c;
        c.conditionType = type;
        c.conditionName = std::move(name);
        c.conditionEvent = std::move(event);
        c.activeEvent = std::move(active);
        c.expireEvent = std::move(expire);
        return c;
    };
    s->conditions = {condition(Ch::ChallengeConditionType::Failure, "Fail", "Bad", "", ""),
                     condition(Ch::ChallengeConditionType::Required, "Need", "Good", "", ""),
                     condition(Ch::ChallengeConditionType::During, "Window", "", "Open", "Close")};
    s->defaultReward = CoinReward("Coins", 30);
    s->rewards = {CoinReward("BigCoins", 100)};
    s->rewardIntervals = {5};
    s->completionCheckEvent = kCheck;
    s->EnableSkipChallenge = true;
    s->MinimumChallengeNumber = 2;
    s->InARowChallengeTries = 5;
    s->AmountOfTimesChallengeTries = 4;
    s->OtherChallengeTries = 3;
    auto prices = std::make_shared<Zentrova::Framework::Inventory::Price::PriceItem>();
    prices->CollectionName = "ChallengePrice";
    prices->PriceCollection = {{"SkipChallengePrice", 50}, {"SkipChallengePriceIncrease", 25}};
    s->ChallengePriceSettings = prices;
    int n = 0;
    for (const Entry& e : entries) {
        auto d = std::make_shared<Ch::ChallengeData>();
        d->name = "Test" + std::to_string(++n);
        d->objective = "Count";
        d->values = e.rows;
        d->exactValue = e.exact;
        d->inOneRun = e.inOneRun;
        d->inARow = e.inARow;
        d->condition = e.condition;
        d->challengeText = e.text;
        d->challengeDescriptionTerm = e.term;
        if (!e.dynamic.empty()) {
            d->challengeType = 1;
            d->dynamic = e.dynamic;
            d->valueType = Ch::ChallengeValueType::Multiplier;
            d->typeIsMultiplier = true;
        }
        s->AddChallenge(d);
    }
    return s;
}

inline std::shared_ptr<Stat> MakeStat(std::string name, std::string event, Zentrova::Framework::Stats::StatType type) {
    auto s = std::make_shared<Stat>();
    s->statName = std::move(name);
    s->statEvent = std::move(event);
    s->statType = type;
    return s;
}

// The module in a scene of its own on an in-memory store that outlives the scene, so a
// Restart() is the next launch of the game: the statistics (coins "TotalCurrency" on
// "UpdateCurrency", best score "TopScore" on "UpdateScore"), the fake game and the
// challenge manager, started by the first frame.
class ChallengeWorld {
public:
    ChallengeWorld() : storage_(Engine::Storage::OpenInMemory()), current_(*storage_) {
        Zentrova::Framework::Saving::SaveManager::SetSaveController(
            std::make_shared<Zentrova::Framework::Saving::FileSaveController>());
    }
    ~ChallengeWorld() { End(); }
    ChallengeWorld(const ChallengeWorld&) = delete;
    ChallengeWorld& operator=(const ChallengeWorld&) = delete;

    // A launch: statistics, game, manager (and whatever `beforeManager` adds first, such
    // as views), then one frame.
    Ch::ChallengeManager* Launch(std::shared_ptr<const Ch::ChallengeSettings> settings,
                                 const std::function<void(Engine::Scene&)>& beforeManager = {}) {
        End();
        scene_ = std::make_unique<Engine::Scene>();
        scope_ = std::make_unique<Engine::Scene::CurrentScope>(*scene_);
        auto data = std::make_shared<Zentrova::Framework::Stats::StatsData>();
        data->stats = {MakeStat("TotalCurrency", "UpdateCurrency", Zentrova::Framework::Stats::StatType::Total),
                       MakeStat("TopScore", "UpdateScore", Zentrova::Framework::Stats::StatType::Top)};
        stats = scene_->CreateObject("StatManager")->AddComponent<StatManager>(data);
        game = scene_->CreateObject("Game")->AddComponent<FakeGame>();
        log = scene_->CreateObject("EventLog")->AddComponent<TorvellaTest::EventLog>();
        log->Listen({"OnChallengeCreatedEvent", "OnProgressChangedEvent", "OnInGameChallengeCompleteEvent",
                     "OnChallengeCompleted", "OnCompletionCheckEvent", "Challenge", "RewardTotalCurrency"});
        if (beforeManager) beforeManager(*scene_);
        manager = scene_->CreateObject("ChallengeManager")->AddComponent<Ch::ChallengeManager>(std::move(settings));
        scene_->Frame(1.0 / 60.0);
        return manager;
    }
    // The game is quit (its managers save on the way out) and launched again.
    Ch::ChallengeManager* Restart(std::shared_ptr<const Ch::ChallengeSettings> settings) {
        return Launch(std::move(settings));
    }

    void Notify(std::string_view event, const Events::GameEventArgs& args = {}) {
        Events::GameEventManager::Instance().Notify(event, args);
    }
    // One run: the objective notified with each amount, then judged.
    void Run(const std::vector<int>& amounts) {
        for (int a : amounts) Notify(kObjective, {a});
        Notify(kCheck);
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) scene_->Frame(1.0 / 60.0);
    }

    Ch::ChallengeController& controller() { return *manager->challengeController; }
    Ch::IChallengeModel& model() { return *manager->GetCurrentChallenge(); }
    int Coins() const { return stats->GetStatValue("TotalCurrency").GetInt(); }
    void SetCoins(int coins) {
        stats->GetStatFromName("TotalCurrency")->SetStatValue(Zentrova::Framework::Stats::StatValue(coins));
    }
    Engine::SaveFile& saves() { return storage_->Saves(); }
    int Saved(const Zentrova::Framework::Saving::SaveKeyPair& key) {
        return saves().LoadInt(key.identifier).value_or(-1);
    }
    Engine::Scene& scene() { return *scene_; }

    StatManager* stats = nullptr;
    FakeGame* game = nullptr;
    TorvellaTest::EventLog* log = nullptr;
    Ch::ChallengeManager* manager = nullptr;

private:
    void End() {
        if (!scene_) return;
        scope_.reset();
        scene_.reset();
        manager = nullptr;
    }

    std::unique_ptr<Engine::Storage> storage_;
    Engine::Storage::ThreadScope current_;
    std::unique_ptr<Engine::Scene> scene_;
    std::unique_ptr<Engine::Scene::CurrentScope> scope_;
};

}  // namespace ChallengeTest
