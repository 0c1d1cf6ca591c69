/*
 * Exercises the static front door that passes saves and loads on to one installed controller. That
 * controller is shared by the whole process, so a test that installs another one has to put the
 * former one back. The tests cover the default back-end, a replaced one, replacement while another
 * thread is saving, and the permanent stop. The stop cannot be undone, which is why it is tried
 * out in a child process.
 */
#include "framework/saving/SaveManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "framework/saving/FileSaveController.h"
#include "framework/saving/PrefsSaveController.h"

namespace {

using Zentrova::Framework::Saving::FileSaveController;
using Zentrova::Framework::Saving::PrefsSaveController;
using Zentrova::Framework::Saving::SaveManager;

// Each test runs on its own in-memory store and puts the back-end back afterwards.
class SaveManagerTest : public ::testing::Test {
protected:
    // The shared pointer also keeps the former controller alive while a test has another one
    // installed.
    void SetUp() override { previous = SaveManager::GetSaveController(); }
    void TearDown() override { SaveManager::SetSaveController(previous); }
    std::unique_ptr<Engine::Storage> storage = Engine::Storage::OpenInMemory();
    // Makes the storage above current for the whole test, including SetUp and TearDown. It must be
    // declared after storage so that it ends before the storage is destroyed.
    Engine::Storage::ThreadScope current{*storage};
    std::shared_ptr<Zentrova::Framework::Saving::ISaveController> previous;
};

TEST_F(SaveManagerTest, StartsOnTheSaveFileOfTheCurrentStore) {
    ASSERT_TRUE(SaveManager::GetSaveController());
    // Holds only while no earlier test has left a different controller installed, which is what
    // the restoring in TearDown is for.
    EXPECT_NE(dynamic_cast<FileSaveController*>(SaveManager::GetSaveController().get()), nullptr);
    EXPECT_FALSE(SaveManager::Exists("SavedCurrency"));
    SaveManager::Save(75, "SavedCurrency");
    SaveManager::SaveArray(std::vector<double>{0.5}, "Values");
    // Reading the store directly shows that the default controller wrote to this test's current
    // store and not to one it picked earlier.
    EXPECT_EQ(storage->Saves().LoadInt("SavedCurrency"), 75);
    EXPECT_TRUE(SaveManager::Exists("SavedCurrency"));
    EXPECT_EQ(SaveManager::Load<int32_t>("SavedCurrency"), 75);
    EXPECT_EQ(SaveManager::LoadArray<double>("Values"), std::vector<double>{0.5});
    EXPECT_EQ(SaveManager::Load<std::string>("Missing"), std::nullopt);
    SaveManager::Delete("SavedCurrency");
    EXPECT_FALSE(SaveManager::Exists("SavedCurrency"));
}

TEST_F(SaveManagerTest, ForwardsToTheBackEndItIsGiven) {
    SaveManager::SetSaveController(std::make_shared<PrefsSaveController>(storage->Settings()));
    SaveManager::Save(3, "count");
    EXPECT_EQ(storage->Settings().GetInt("count"), 3);
    // The value must be in the settings alone; a copy in the save file would mean the old back-end
    // was still being fed.
    EXPECT_FALSE(storage->Saves().Exists("count"));
    // The empty text is the settings back-end's answer for a missing key. The save file gives
    // nullopt, so this also shows which controller replied.
    EXPECT_EQ(SaveManager::Load<std::string>("Missing"), "");
    SaveManager::DeleteAll();
    EXPECT_FALSE(SaveManager::Exists("count"));
}

// Stopping lasts for the rest of the process, so it runs in a child process.
TEST(SaveManagerDeathTest, AfterDeleteAndStopSavingNothingIsStoredAndNothingExists) {
    // In this style the child starts the test program afresh and runs just this test, instead of
    // carrying on from a fork of a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child has to exit with code 0 and also print the matching line. Failed expectations
    // inside it would not reach the parent, so the conditions are gathered in one flag that sets
    // both. The flag includes savedBefore, because otherwise a manager that never saved anything
    // would pass as stopped. Leaving through _Exit skips destructors and exit handlers, so nothing
    // that runs at shutdown can change the result.
    EXPECT_EXIT(
        {
            auto storage = Engine::Storage::OpenInMemory();
            Engine::Storage::ThreadScope storeScope7(*storage);
            SaveManager::Save(5, "SavedCurrency");
            const bool savedBefore = SaveManager::Exists("SavedCurrency");
            SaveManager::DeleteAndStopSaving();
            SaveManager::Save(5, "SavedCurrency");
            SaveManager::SetSaveController(std::make_shared<FileSaveController>());
            SaveManager::Save(6, "Other");  // stays stopped with a new back-end too
            SaveManager::SetSaveController(nullptr);
            const bool ok = savedBefore && SaveManager::IsSavingStopped() && !SaveManager::Exists("SavedCurrency") &&
                            !storage->Saves().Exists("SavedCurrency") && !storage->Saves().Exists("Other") &&
                            SaveManager::Load<int32_t>("SavedCurrency") == 0 &&
                            !SaveManager::Load<std::string>("x").has_value() &&
                            !SaveManager::LoadObject("SavedCurrency").has_value();
            SaveManager::Delete("SavedCurrency");  // harmless without a back-end
            SaveManager::DeleteAll();
            std::fprintf(stderr, ok ? "stopped cleanly\n" : "still saving\n");
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "stopped cleanly");
}

// Statistics are saved from a worker thread; replacing the back-end meanwhile must be safe.
TEST(ThreadsSaveManager, SavesFromAWorkerWhileTheBackEndIsReplaced) {
    // There is no fixture here, so the test remembers and restores the controller by hand.
    auto previous = SaveManager::GetSaveController();
    auto first = Engine::Storage::OpenInMemory();
    auto second = Engine::Storage::OpenInMemory();
    // The controllers are given their store outright, so it does not matter which store is current
    // on the worker thread.
    SaveManager::SetSaveController(std::make_shared<FileSaveController>(first->Saves()));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // A separate key for each save lets the check below find out where each one ended up.
        for (int i = 0; i < 300; ++i) SaveManager::Save(i, "StatValue" + std::to_string(i));
        done = true;
    });
    // Keeps swapping until the worker has made its last save. Even rounds install the second store
    // and odd rounds the first, and each swap drops the manager's hold on a controller the worker
    // may still be using.
    for (int round = 0; !done; ++round)
        SaveManager::SetSaveController(
            std::make_shared<FileSaveController>(round % 2 ? first->Saves() : second->Saves()));
    // The stores are read only after the worker has ended.
    worker.join();
    // Has to happen before the function returns, because the installed controller refers to a
    // store that is destroyed here.
    SaveManager::SetSaveController(previous);
    // Every save landed whole, in exactly one of the two stores.
    int landed = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string key = "StatValue" + std::to_string(i);
        for (Engine::Storage* s : {first.get(), second.get()}) {
            if (!s->Saves().Exists(key)) continue;
            ++landed;
            EXPECT_EQ(s->Saves().LoadInt(key), i);
        }
    }
    // A save lost during a swap lowers the total, and one written to both stores raises it.
    EXPECT_EQ(landed, 300);
}

}  // namespace
