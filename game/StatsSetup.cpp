/*
 * Creates the objects that keep statistics, currency and prices, and gives the run a narrow
 * interface to the statistics. Content mistakes from the statistics and the prices are gathered in
 * one list and reported together at the end. The link sits on the same object as the statistics
 * manager and looks it up on each call.
 */
#include "game/StatsSetup.h"

#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "framework/inventory/CurrencyManager.h"
#include "framework/inventory/Price.h"
#include "framework/stats/StatManager.h"
#include "game/gameplay/GameplayLinks.h"

namespace Zentrova::Torvella {

namespace {

using Framework::Stats::StatManager;
using Gameplay::GameplayLinks;

// The run's way to the statistics manager on the same object.
class StatsLink : public Engine::Component, public Gameplay::IStats {
public:
    void SaveAllStatsAsyncDelay(float seconds) override {
        if (StatManager* m = Manager()) m->SaveAllStatsAsyncDelay(seconds);
    }
    // Returns false and changes nothing when there is no manager or no statistic of that name, so
    // a caller can tell an unknown name from a stored value.
    bool SetStatValue(const std::string& name, int value) override {
        StatManager* m = Manager();
        Framework::Stats::Stat* stat = m ? m->GetStatFromName(name) : nullptr;
        if (!stat) return false;
        stat->SetStatValue(Framework::Stats::StatValue(value));
        return true;
    }

protected:
    void Awake() override { Engine::Provide<IStats>(*this, this); }
    void OnDestroy() override {}

private:
    // Finds the manager only on this object, so moving the link to another object would turn saves
    // into no-ops and make SetStatValue return false.
    StatManager* Manager() const { return GetComponent<StatManager>(); }
};

}  // namespace

void BuildStatsAndCurrency(Engine::Scene& scene) {
    // Statistics and prices are what coins and scores are kept by: the game
    // cannot be played without them.
    Engine::ContentErrors errors;
    std::shared_ptr<Framework::Stats::StatsData> data =
        Framework::Stats::StatsData::Load(Framework::Stats::StatsData::kDefaultFile, errors);
    Engine::GameObject* stats = scene.CreateObject("StatManager");
    stats->AddComponent<StatManager>(data);
    stats->AddComponent<StatsLink>();

    scene.CreateObject("CurrencyManager")->AddComponent<Framework::Inventory::Currency::CurrencyManager>();

    Engine::GameObject* prices = scene.CreateObject("Prices");
    // One Price component is added per item, all on the same object, so a lookup by component type
    // alone does not single out one price.
    for (const auto& item : Framework::Inventory::Price::PriceItem::LoadAll(errors))
        prices->AddComponent<Framework::Inventory::Price::Price>(item);
    // Has to come after both loads: reporting earlier would leave out the mistakes found in the
    // prices.
    Engine::ContentReport::Of(scene).Fatal(errors);
}

}  // namespace Zentrova::Torvella
