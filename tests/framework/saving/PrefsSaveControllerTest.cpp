/*
 * Exercises the back-end that keeps values in the settings store, which supports less than the
 * save file does. Integers, floats and texts are stored, other single values are refused with an
 * error in the log, and arrays throw NotImplementedError. The tests look at the settings directly
 * as well as through the controller, to see what was really written. A refused operation must also
 * leave the store as it was.
 */
#include "framework/saving/PrefsSaveController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"

namespace {

using Zentrova::Framework::Saving::Array2D;
using Zentrova::Framework::Saving::Array3D;
using Zentrova::Framework::Saving::NotImplementedError;
using Zentrova::Framework::Saving::PrefsSaveController;

class PrefsSave : public ::testing::Test {
protected:
    std::unique_ptr<Engine::Storage> storage = Engine::Storage::OpenInMemory();
    // Refers into storage and is handed to the controller below, so the three members must keep
    // this order.
    Engine::Settings& settings = storage->Settings();
    PrefsSaveController prefs{settings};
};

TEST_F(PrefsSave, IntegersFloatsAndTextsGoToTheSettingsStore) {
    EXPECT_EQ(prefs.Load<std::string>("name"), "");  // a missing text reads empty here
    EXPECT_EQ(prefs.Load<int32_t>("count"), 0);
    EXPECT_EQ(prefs.Load<float>("volume"), 0.0f);
    prefs.Save(3, "count");
    prefs.Save(0.5f, "volume");
    prefs.Save("Ada", "name");
    // Asking the store for the type shows that numbers are kept as numbers and not turned into
    // text.
    EXPECT_EQ(settings.TypeOf("count"), Engine::SettingType::Int);
    EXPECT_EQ(settings.TypeOf("volume"), Engine::SettingType::Float);
    EXPECT_EQ(settings.GetString("name"), "Ada");
    EXPECT_EQ(prefs.Load<int32_t>("count"), 3);
    EXPECT_EQ(prefs.Load<float>("volume"), 0.5f);
    EXPECT_EQ(prefs.Load<std::string>("name"), "Ada");
    EXPECT_TRUE(prefs.Exists("count"));
    prefs.Delete("count");
    EXPECT_FALSE(prefs.Exists("count"));
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.Exists("name"));
}

TEST_F(PrefsSave, OtherSingleValuesLogAnErrorAndStoreNothing) {
    // An integer already sits under the key, so a refused save that still wrote or deleted
    // something would be noticed.
    settings.SetInt("flag", 4);
    const auto when = std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
    const struct {
        std::function<void()> save;
        std::string line;
    } cases[] = {
        {[&] { prefs.Save(true, "flag"); }, "Param type bool not supported by Engine::Settings!"},
        {[&] { prefs.Save(2.5, "flag"); }, "Param type double not supported by Engine::Settings!"},
        {[&] { prefs.Save(when, "flag"); }, "Param type Engine::DateTime not supported by Engine::Settings!"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so the single expected line can only come from the save
        // just made.
        Engine::LogCapture log;
        c.save();
        // Stops the test here when the log is empty, since the next checks index the first line.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Error);
        EXPECT_EQ(log.Lines()[0].text, c.line);
        EXPECT_EQ(settings.GetInt("flag"), 4);
    }
    Engine::LogCapture log;
    // The key still holds 4, yet the bool reads false: an unsupported type is not converted from
    // what is stored. Each of the two loads logs one error, hence the count of 2.
    EXPECT_FALSE(prefs.Load<bool>("flag"));
    EXPECT_EQ(prefs.Load<double>("flag"), 0.0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains("Param type bool not supported by Engine::Settings!"));
}

TEST_F(PrefsSave, LoadObjectPrefersANonZeroIntegerThenATextThenAFloat) {
    settings.SetFloat("half", 2.5f);
    settings.SetInt("seven", 7);
    settings.SetString("word", "x");
    settings.SetInt("zero", 0);
    settings.SetFloat("zeroFloat", 0.0f);
    settings.SetString("empty", "");
    EXPECT_EQ(std::get<float>(*prefs.LoadObject("half")), 2.5f);
    EXPECT_EQ(std::get<int32_t>(*prefs.LoadObject("seven")), 7);
    EXPECT_EQ(std::get<std::string>(*prefs.LoadObject("word")), "x");
    // Zero and empty values count as absent, so LoadObject gives the same answer for a stored 0,
    // 0.0f or "" as for a key that was never set. Callers that need the difference have to use
    // Exists.
    for (const char* none : {"missing", "zero", "zeroFloat", "empty"})
        EXPECT_EQ(prefs.LoadObject(none), std::nullopt) << none;
}

TEST_F(PrefsSave, ArraysAreNotImplemented) {
    // Arrays throw, while unsupported single values only log, so a caller has to handle the two
    // differently.
    const std::function<void()> ops[] = {
        [&] { prefs.SaveArray(std::vector<int32_t>{1}, "a"); },
        [&] { prefs.Save2DArray(Array2D<int32_t>{{1}}, "a"); },
        [&] { prefs.Save3DArray(Array3D<int32_t>{{{1}}}, "a"); },
        [&] { prefs.LoadArray<int32_t>("a"); },
        [&] { prefs.Load2DArray<int32_t>("a"); },
        [&] { prefs.Load3DArray<int32_t>("a"); },
    };
    for (const auto& op : ops) EXPECT_THROW(op(), NotImplementedError);
    // The refusal comes before anything is written, so no partial entry is left under the key.
    EXPECT_FALSE(prefs.Exists("a"));
}

}  // namespace
