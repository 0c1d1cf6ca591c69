/*
 * Times durable writes through the two faces of one on-disk store: single integers through its
 * settings, and a prepared batch of mixed types through its save file. Each benchmark run opens
 * its own store in a new temp folder and deletes it afterwards, so runs share no data. Opening,
 * filling the batch and clean-up fall outside the timed loops.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"

namespace {

// A store in a fresh temp folder, as the game has it on disk (write-ahead log).
class BenchStore {
public:
    BenchStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "torvella-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern names the real folder only after it
        // succeeds.
        if (mkdtemp(pattern.data())) dir_ = pattern;
        storage_ = Engine::Storage::Open(dir_);
    }
    ~BenchStore() {
        // The store goes before its folder is deleted; the error_code overload keeps a failed
        // removal from throwing out of the destructor.
        storage_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Engine::Storage& Get() { return *storage_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<Engine::Storage> storage_;
};

// One settings write, committed when it returns (the high score at game over).
void BM_SettingsWrite(benchmark::State& state) {
    BenchStore store;
    Engine::Settings& settings = store.Get().Settings();
    int32_t score = 0;
    for (auto _ : state) {
        // The score rises before each call, so successive writes store 1, 2, 3 and never repeat a
        // value.
        if (!settings.SetInt("PPHighScore", ++score)) state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsWrite);

// A statistics-sized save: 1,000 keys in one transaction.
void BM_SaveBatch1000(benchmark::State& state) {
    BenchStore store;
    Engine::SaveFile& saves = store.Get().Saves();
    std::vector<Engine::SaveFile::Entry> batch;
    for (int i = 0; i < 1000; ++i) {
        std::string key = "Stat" + std::to_string(i);
        // Gives 250 entries of each type under distinct keys: i = 5 yields "Stat5Values" with
        // three floats.
        switch (i % 4) {
            case 0:
                batch.emplace_back(key + "Value", int32_t{i});
                break;
            case 1:
                batch.emplace_back(key + "Values", std::vector<float>{1.0f, 2.0f, 3.0f});
                break;
            case 2:
                batch.emplace_back(key + "AverageCount", double{i * 0.5});
                break;
            default:
                batch.emplace_back(key + "Type", std::string("Integer"));
                break;
        }
    }
    for (auto _ : state) {
        if (!saves.SaveBatch(batch)) state.SkipWithError("batch failed");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SaveBatch1000)->Unit(benchmark::kMillisecond);

}  // namespace
