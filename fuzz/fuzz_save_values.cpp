// The save file's typed values as a tampered store holds them, and what the framework
// reads from them: statistic values, lists, dates and counts, and nested arrays.
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/SaveValue.h"
#include "engine/storage/Storage.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/GameEventManager.h"
#include "framework/saving/SaveManager.h"
#include "framework/stats/Stat.h"
#include "framework/stats/StatManager.h"
#include "framework/stats/StatValue.h"
#include "framework/stats/StatsData.h"
#include "framework/utility/TimeUtility.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/StoreRows.h"

namespace {

using namespace Zentrova::Framework;
using Stats::Stat;
using Stats::StatValue;

// The keys one statistic "S" occupies, and two nested-array records.
constexpr const char* kKeys[] = {"SValue", "SValueType", "SValues", "SValuesType", "SAverageCount", "SAverageCountType",
                                 "SDate",  "A2",         "A3",      "Other"};

bool SameValue(const Engine::SaveValue& a, const Engine::SaveValue& b) {
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b);
            if constexpr (std::is_same_v<T, std::vector<float>> || std::is_same_v<T, std::vector<double>>) {
                if (x.size() != y.size()) return false;
                for (size_t i = 0; i < x.size(); ++i)
                    if (!Fuzz::Same(x[i], y[i])) return false;
                return true;
            } else {
                return Fuzz::Same(x, y);
            }
        },
        a);
}

template <class T>
void NestedArrays() {
    (void)Saving::SaveManager::Load2DArray<T>("A2");
    (void)Saving::SaveManager::Load3DArray<T>("A3");
}

// The statistic "S" loaded by the manager as at start-up, then fed its events.
void Statistic(Fuzz::Input& in) {
    const Stats::StatType types[] = {Stats::StatType::Total, Stats::StatType::Average, Stats::StatType::AverageTop,
                                     Stats::StatType::Top, Stats::StatType::Current};
    const StatValue::StatValueType kinds[] = {StatValue::StatValueType::Int, StatValue::StatValueType::Float,
                                              StatValue::StatValueType::Double, StatValue::StatValueType::Bool,
                                              StatValue::StatValueType::String};
    auto stat = std::make_shared<Stat>();
    stat->statName = "S";
    stat->statEvent = "FuzzStatEvent";
    stat->statType = types[in.Byte() % 5];
    stat->variableType = kinds[in.Byte() % 5];
    stat->statResetPeriod = in.Byte() % 2 ? Stats::StatResetPeriod::Daily : Stats::StatResetPeriod::Never;
    auto data = std::make_shared<Stats::StatsData>();
    data->stats.push_back(stat);
    // As at start-up: the manager wakes in the scene and loads; the scene ends and it saves.
    Engine::Scene scene;
    Engine::Scene::CurrentScope context(scene);
    auto* manager = scene.CreateObject("StatManager")->AddComponent<Stats::StatManager>(data);
    manager->LoggingEnabled = true;  // every loaded value is formatted too
    if (stat->statDate) (void)Utility::TimeUtils::TimeUtility::ToLocal(*stat->statDate);
    (void)stat->value.ToString("N2");
    // The loaded value meets the arithmetic and the inputs the statistic takes.
    const StatValue v = stat->value;
    (void)(v + v), (void)(v - v), (void)(v * v), (void)(v / v), (void)(v > v);
    const int32_t amount = static_cast<int32_t>(in.U64());
    auto& bus = Events::GameEventManager::Instance();
    bus.Notify(stat->statEvent, {amount});
    bus.Notify(stat->statEvent, {static_cast<float>(amount)});
    bus.Notify(stat->statEvent, {amount, Stat::RewardCode});
    bus.Notify(stat->statEvent, {amount, Stat::ResetCode});
    // Only the coin balance is spent, and it is an integer Total by contract.
    if (stat->statType == Stats::StatType::Total && stat->variableType == StatValue::StatValueType::Int)
        (void)stat->TrySpendCurrency(amount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::Storage* storage = [] {
        Fuzz::QuietLog();
        return Engine::Storage::OpenInMemory().release();
    }();
    // The framework reaches the store through Storage::Current().
    Engine::Storage::ThreadScope current(*storage);
    Engine::SaveFile& saves = storage->Saves();
    saves.DeleteAll();

    std::vector<std::string_view> tags;
    for (int t = 0; t <= static_cast<int>(Engine::SaveType::Record); ++t)
        tags.push_back(Engine::SaveTypeName(static_cast<Engine::SaveType>(t)));
    Fuzz::Input in(data, size);
    Fuzz::PutRows(*storage, "saves", kKeys, tags, in);

    for (const char* key : kKeys) {
        (void)saves.LoadBool(key), (void)saves.LoadInt(key), (void)saves.LoadFloat(key), (void)saves.LoadDouble(key);
        (void)saves.LoadText(key), (void)saves.LoadDateTime(key), (void)saves.LoadBoolArray(key);
        (void)saves.LoadIntArray(key), (void)saves.LoadFloatArray(key), (void)saves.LoadDoubleArray(key);
        (void)saves.LoadTextArray(key), (void)saves.LoadRecord(key), (void)saves.StoredType(key);
        // Whatever reads back, saved again, reads back the same.
        if (auto value = saves.Load(key)) {
            if (!saves.Save("Copy", *value)) Fuzz::Broken("a value that was read cannot be saved again");
            auto again = saves.Load("Copy");
            if (!again || !SameValue(*value, *again)) Fuzz::Broken("a value saved again reads back differently");
            if (auto time = std::get_if<Engine::DateTime>(&*value)) (void)Engine::ToClock(*time);
        }
    }
    (void)saves.Snapshot();
    // The dump is one JSON object whatever the store holds.
    if (nlohmann::json::parse(storage->DumpJson(), nullptr, false).is_discarded())
        Fuzz::Broken("the dump of the store is not JSON");

    NestedArrays<bool>();
    NestedArrays<int32_t>();
    NestedArrays<float>();
    NestedArrays<double>();
    NestedArrays<std::string>();
    Statistic(in);
    return 0;
}
