/*
 * Exercises the save-file back-end by writing through a FileSaveController and reading the same
 * identifiers back. The fixture gives each of its tests a fresh in-memory storage, so no test sees
 * what another one saved. Where the controller itself could not produce a state, the test goes
 * past it to the storage, for example to plant a damaged record or a setting. Log captures tell a
 * quiet miss, which is normal, from a mismatch, which must warn. The last test works without the
 * fixture because it needs a controller that was given no save file.
 */
#include "framework/saving/FileSaveController.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"

namespace {

using Zentrova::Framework::Saving::Array2D;
using Zentrova::Framework::Saving::Array3D;
using Zentrova::Framework::Saving::FileSaveController;

class FileSave : public ::testing::Test {
protected:
    std::unique_ptr<Engine::Storage> storage = Engine::Storage::OpenInMemory();
    // Members are built in order and destroyed in reverse, so storage has to stay above the
    // controller that uses its save file.
    FileSaveController saves{storage->Saves()};
};

TEST_F(FileSave, NeverSavedIdentifiersReadDefaultsOrNone) {
    Engine::LogCapture log;
    // Numbers and bools come back as plain values, so a missing one looks the same as a stored 0
    // and only Exists can tell them apart. Texts, arrays and objects come back as optionals and
    // can say "none".
    EXPECT_EQ(saves.Load<int32_t>("SavedCurrency"), 0);
    EXPECT_EQ(saves.Load<bool>("x"), false);
    EXPECT_EQ(saves.Load<float>("x"), 0.0f);
    EXPECT_EQ(saves.Load<double>("x"), 0.0);
    EXPECT_EQ(saves.Load<std::string>("x"), std::nullopt);
    EXPECT_EQ(saves.LoadArray<int32_t>("x"), std::nullopt);
    EXPECT_EQ(saves.Load2DArray<int32_t>("x"), std::nullopt);
    EXPECT_EQ(saves.Load3DArray<float>("x"), std::nullopt);
    EXPECT_EQ(saves.LoadObject("x"), std::nullopt);
    EXPECT_FALSE(saves.Exists("x"));
    EXPECT_NO_THROW(saves.Delete("x"));
    // Reading or deleting something that was never saved is ordinary use and must stay out of the
    // log.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning) + log.Count(Engine::LogLevel::Error), 0);
}

TEST_F(FileSave, EveryTypeReadsBackAsSaved) {
    // The system clock may tick finer than a microsecond. Cutting the time first makes the exact
    // comparison further down possible.
    const auto when = std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
    // The explicit length of 3 keeps the zero byte and the "b"; without it the string would end
    // after "a".
    const std::string nul("a\0b", 3);
    saves.Save(true, "bool");
    saves.Save(-7, "int");
    saves.Save(0.1f, "float");
    // The largest double does not fit a float, so this value would not survive any narrowing on
    // the way.
    saves.Save(std::numeric_limits<double>::max(), "double");
    saves.Save("text", "text");
    saves.Save(nul, "nul");
    saves.Save(when, "date");
    saves.SaveArray(std::vector<bool>{true, false, true}, "bools");
    saves.SaveArray(std::vector<int32_t>{1, 2, 3}, "ints");
    saves.SaveArray(std::vector<float>{}, "empty");
    saves.SaveArray(std::vector<std::string>{"x", "", nul}, "texts");
    // Rows of 3, 0 and 1 elements show that row lengths are kept one by one and that an empty row
    // is not dropped.
    const Array2D<int32_t> grid = {{1, 2, 3}, {}, {4}};
    const Array2D<std::string> words = {{"a", "bc"}, {nul}};
    const Array3D<float> cube = {{{1.5f}, {}}, {}, {{-0.0f, std::numeric_limits<float>::infinity()}}};
    const Array3D<bool> flags = {{{true, false}}};
    saves.Save2DArray(grid, "grid");
    saves.Save2DArray(words, "words");
    saves.Save3DArray(cube, "cube");
    saves.Save3DArray(flags, "flags");

    EXPECT_TRUE(saves.Load<bool>("bool"));
    EXPECT_EQ(saves.Load<int32_t>("int"), -7);
    EXPECT_EQ(saves.Load<float>("float"), 0.1f);
    EXPECT_EQ(saves.Load<double>("double"), std::numeric_limits<double>::max());
    EXPECT_EQ(saves.Load<std::string>("text"), "text");
    EXPECT_EQ(saves.Load<std::string>("nul"), nul);
    EXPECT_EQ(saves.Load<Engine::DateTime>("date"), when);
    EXPECT_EQ(saves.LoadArray<bool>("bools"), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(saves.LoadArray<int32_t>("ints"), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(saves.LoadArray<float>("empty"), std::vector<float>{});
    EXPECT_EQ(saves.LoadArray<std::string>("texts"), (std::vector<std::string>{"x", "", nul}));
    EXPECT_EQ(saves.Load2DArray<int32_t>("grid"), grid);
    EXPECT_EQ(saves.Load2DArray<std::string>("words"), words);
    const auto cubeBack = saves.Load3DArray<float>("cube");
    ASSERT_TRUE(cubeBack.has_value());
    EXPECT_EQ(*cubeBack, cube);
    // -0.0f compares equal to 0.0f, so the comparison above would pass even if the sign had been
    // lost.
    EXPECT_TRUE(std::signbit((*cubeBack)[2][0][0]));
    EXPECT_EQ(saves.Load3DArray<bool>("flags"), flags);

    // LoadObject names no type, so the stored kind decides which alternative it holds; std::get
    // throws if that is another one.
    EXPECT_EQ(std::get<int32_t>(*saves.LoadObject("int")), -7);
    EXPECT_EQ(std::get<std::vector<int32_t>>(*saves.LoadObject("ints")), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(FileSave, ASaveReplacesWhateverWasThere) {
    saves.Save(1, "key");
    saves.Save("now a text", "key");
    EXPECT_EQ(saves.Load<std::string>("key"), "now a text");
    saves.Save2DArray(Array2D<int32_t>{{1}}, "key");
    // A second array under the same key takes the place of the first instead of being appended to
    // it.
    saves.Save2DArray(Array2D<int32_t>{{2, 3}}, "key");
    EXPECT_EQ(saves.Load2DArray<int32_t>("key"), (Array2D<int32_t>{{2, 3}}));
}

TEST_F(FileSave, ExistsFollowsSaveAndDelete) {
    EXPECT_FALSE(saves.Exists("SavedCurrency"));
    saves.Save(5, "SavedCurrency");
    EXPECT_TRUE(saves.Exists("SavedCurrency"));
    saves.Delete("SavedCurrency");
    EXPECT_FALSE(saves.Exists("SavedCurrency"));
    EXPECT_EQ(saves.Load<int32_t>("SavedCurrency"), 0);
}

TEST_F(FileSave, DeleteAllEmptiesTheSaveFileButNotTheSettings) {
    saves.Save(5, "a");
    saves.SaveArray(std::vector<int32_t>{1}, "b");
    saves.Save2DArray(Array2D<bool>{{true}}, "c");
    // Settings belong to the same storage object as the save file, so this value would show a
    // DeleteAll that reaches too far.
    storage->Settings().SetInt("PPHighScore", 12);
    saves.DeleteAll();
    for (const char* id : {"a", "b", "c"}) EXPECT_FALSE(saves.Exists(id)) << id;
    EXPECT_EQ(storage->Settings().GetInt("PPHighScore"), 12);
}

TEST_F(FileSave, AValueOfAnotherTypeReadsAsMissingWithAWarning) {
    saves.Save("12", "score");
    saves.Save2DArray(Array2D<int32_t>{{1}}, "grid");
    saves.SaveArray(std::vector<int32_t>{1}, "list");
    // Capturing starts after the saves, so just the warnings of the loads are counted.
    Engine::LogCapture log;
    // The text "12" is not parsed into the number 12; a stored value is read only as the kind it
    // was saved as.
    EXPECT_EQ(saves.Load<int32_t>("score"), 0);
    EXPECT_EQ(saves.LoadArray<float>("list"), std::nullopt);
    EXPECT_EQ(saves.Load2DArray<float>("grid"), std::nullopt);
    // The element type matches here and only the number of dimensions differs, which is enough to
    // refuse the record.
    EXPECT_EQ(saves.Load3DArray<int32_t>("grid"), std::nullopt);
    EXPECT_EQ(saves.Load2DArray<int32_t>("score"), std::nullopt);
    EXPECT_GE(log.Count(Engine::LogLevel::Warning), 5);
}

TEST_F(FileSave, DamagedNestedArraysReadAsMissing) {
    // "ZA", dimensions, element type Int (1), then counts.
    const std::string header("ZA2\x01", 4);
    // The lengths are spelled out because the payloads contain zero bytes, which would otherwise
    // end the strings early.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", header + std::string("\x02\x00\x00\x00\x01\x00\x00\x00", 8)},
        {"huge count", header + std::string("\xff\xff\xff\x7f", 4)},
        {"trailing bytes", header + std::string("\x00\x00\x00\x00\x00", 5)},
        {"no header", std::string("ZA")},
        {"another record", std::string("level data")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Writing the record directly skips the controller's own encoding, and each round replaces
        // the record of the round before.
        storage->Saves().SaveRecord("grid", c.bytes);
        Engine::LogCapture log;
        EXPECT_EQ(saves.Load2DArray<int32_t>("grid"), std::nullopt);
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
    }
}

TEST(FileSaveController, ByDefaultWritesTheCurrentStore) {
    auto first = Engine::Storage::OpenInMemory();
    auto second = Engine::Storage::OpenInMemory();
    // Created before either scope below exists, so the target store has to be looked up at each
    // save and not once at construction.
    FileSaveController saves;
    {
        Engine::Storage::ThreadScope current(*first);
        saves.Save(1, "k");
    }
    {
        Engine::Storage::ThreadScope current(*second);
        saves.Save(2, "k");
    }
    // Both saves used the key "k". Finding 1 in the first store and 2 in the second shows that
    // neither went to the other's store.
    EXPECT_EQ(first->Saves().LoadInt("k"), 1);
    EXPECT_EQ(second->Saves().LoadInt("k"), 2);
}

}  // namespace
