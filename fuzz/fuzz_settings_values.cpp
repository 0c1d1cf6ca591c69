// The settings store as a tampered store holds it, and the game's reading of the
// values it keeps there (today's best time, counts and day numbers).
#include <nlohmann/json.hpp>

#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/StoreRows.h"
#include "game/gameplay/GameManager.h"

namespace {

using Zentrova::Torvella::Gameplay::GameManager;

constexpr const char* kKeys[] = {"PPTodayTime", "PPTodayScore", "PPAverageCount", "PPAverageScore",
                                 "DayPlayLast", "DayPlayCount", "PPHighScore",    "Other"};
constexpr std::string_view kTags[] = {"int", "float", "text"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::Storage* storage = [] {
        Fuzz::QuietLog();
        return Engine::Storage::OpenInMemory().release();
    }();
    Engine::Settings& settings = storage->Settings();
    settings.DeleteAll();
    Fuzz::Input in(data, size);
    Fuzz::PutRows(*storage, "settings", kKeys, kTags, in);

    for (const char* key : kKeys) {
        const int32_t i = settings.GetInt(key, 7);
        const float f = settings.GetFloat(key, 7.0f);
        const std::string s = settings.GetString(key, "seven");
        (void)settings.HasKey(key);
        // What reads back, written again, reads back the same.
        switch (settings.TypeOf(key).value_or(Engine::SettingType::Int)) {
            case Engine::SettingType::Int:
                if (!settings.SetInt("Copy", i) || settings.GetInt("Copy", ~i) != i) Fuzz::Broken("an int changed");
                break;
            case Engine::SettingType::Float:
                if (!settings.SetFloat("Copy", f) || !Fuzz::Same(settings.GetFloat("Copy", -1.0f), f))
                    Fuzz::Broken("a float changed");
                break;
            case Engine::SettingType::Text:
                if (!settings.SetString("Copy", s) || settings.GetString("Copy") != s) Fuzz::Broken("a text changed");
                break;
        }
        // Today's best time, as the end of a run reads it: a date the clock can hold
        // writes back to the same text and has a day number.
        std::chrono::system_clock::time_point when;
        if (GameManager::DecodeDate(s, when)) {
            (void)GameManager::DayNumber(when);
            std::chrono::system_clock::time_point again;
            if (!GameManager::DecodeDate(GameManager::EncodeDate(when), again) || again != when)
                Fuzz::Broken("today's best time does not read back as written");
        }
    }
    (void)settings.Snapshot();
    if (nlohmann::json::parse(storage->DumpJson(), nullptr, false).is_discarded())
        Fuzz::Broken("the dump of the store is not JSON");
    return 0;
}
