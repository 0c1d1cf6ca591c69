/*
 * Answers questions about the player's split tests from the authored settings and the key-value
 * store, and keeps two counters in that store. The launch is counted when the singleton awakes;
 * the consent question follows in Start, and its answer comes back through the main-thread queue.
 * Group lookups only read, so they never assign a player to a group. TestRandom is a separate
 * simulation that touches neither the store nor the settings.
 */
#include "host/SplitTestManager.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/SafeMath.h"
#include "engine/core/SceneService.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Publisher.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"

namespace {
Engine::Settings& Store() {
    return Engine::Storage::Current().Settings();
}

// Nothing is flushed here; when the new count is written out is left to the store.
void Increment(std::string_view key) {
    Engine::Settings& store = Store();
    store.SetInt(key, Engine::SafeMath::Add(store.GetInt(key), 1));
}
}  // namespace

// SplitTestComponent::RunStoredGroup builds the same key by itself, so a change of format has to
// be made in both places.
std::string SplitTestManager::GroupKey(std::string_view testName) {
    return std::string(AbTestPropertyName) + " " + std::string(testName);
}

void SplitTestManager::AwakeSingleton() {
    OnApplicationStarted();
}

void SplitTestManager::Start() {
    // Only the scene's instance asks; a second manager stays quiet.
    Engine::Platform* platform = Engine::FindService<Engine::Platform>();
    if (!platform || Engine::FindService<SplitTestManager>() != this) return;
    // The SDK may answer from its own thread, and after this manager is gone: the answer
    // crosses to the main thread and reaches only a manager that still exists.
    Engine::Weak<SplitTestManager> self(this);
    platform->PublisherServices().AskPrivacyConsent([self](bool applies) {
        Engine::MainThreadQueue::Main().Post([self, applies] {
            if (SplitTestManager* m = self.Get()) m->OnGdprResult(applies);
        });
    });
}

void SplitTestManager::OnApplicationStarted() {
    Increment(PrefsLaunchCount);
}

void SplitTestManager::OnGameStarted() {
    Increment(PrefsGameCount);
}

void SplitTestManager::OnGameFinished(bool, float) {}

// The flag records that an answer arrived, not what it was.
void SplitTestManager::OnGdprResult(bool) {
    IsGDPRInitialized = true;
}

// The presence of the key is enough; its value is not looked at.
bool SplitTestManager::PlayerIsInACohort() const {
    return Store().HasKey(PrefsCohort);
}

bool SplitTestManager::PlayerPeopleIsTrackedOnMixpanel() const {
    return Store().HasKey(PrefsMixpanelPeopleTracked);
}

std::string SplitTestManager::GetPlayerTestGroup(const std::string& testName) const {
    const SplitTestSettings::SplitTest* test = settings ? settings->GetSplitTestByName(testName) : nullptr;
    // A test absent from the settings ends here, even if the store still holds a group for it.
    if (!test) return std::string(NotInTestGroup);
    if (test->setGroup != 0) {
        if (test->setGroup > 0 && static_cast<size_t>(test->setGroup) < test->options.size())
            return test->options[static_cast<size_t>(test->setGroup)];
        Engine::SafeMath::WarnOnce("SplitTestManager.setGroup." + testName,
                                   "SplitTest: " + testName + " forces group " + std::to_string(test->setGroup) +
                                       ", which is not one of its " + std::to_string(test->options.size()) +
                                       " options; using the stored group");
    }
    const std::string key = GroupKey(testName);
    // Returned as stored, without checking that it is still one of the test's options.
    if (Store().HasKey(key)) return Store().GetString(key);
    return std::string(NotInTestGroup);
}

void SplitTestManager::TestRandom(float usersPercent, float usersPercentPerCohort, float, int players) const {
    if (!settings) return;
    for (const auto& test : settings->splitTests)
        for (const auto& option : test.options) Engine::Log::Info("Group option:" + option);
    // Authored data stays as authored: the draw shuffles its own copy of the list.
    std::vector<const SplitTestSettings::SplitTest*> tests;
    for (const auto& test : settings->splitTests) tests.push_back(&test);
    std::vector<std::pair<std::string, int>> counts;
    // Counts go by name alone, so options with the same name in different tests share one line.
    auto count = [&counts](const std::string& group) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == group; });
        if (it == counts.end())
            counts.emplace_back(group, 1);
        else
            ++it->second;
    };
    // A generator of its own: a debug draw leaves the game's random sequence alone.
    Engine::Random random;
    for (int p = 0; p < players; ++p) {
        const float r = random.Value();
        // Shuffles from the back: each step swaps the last unsettled entry with one at 0 to i - 1.
        // Range must exclude its upper bound, since tests[i] is past the end in the first step.
        for (size_t i = tests.size(); i > 1; --i)
            std::swap(tests[i - 1], tests[static_cast<size_t>(random.Range(0, static_cast<int>(i)))]);
        if (r < usersPercent) {
            count("Control");
            continue;
        }
        // k runs on across tests, so the bands of one test start where those of the previous one
        // end. A forced test is skipped before k grows and takes up no band.
        int k = 0;
        bool placed = false;
        for (const auto* test : tests) {
            if (test->setGroup != 0) continue;
            for (const auto& option : test->options) {
                ++k;
                if (r < static_cast<float>(k) * usersPercentPerCohort + usersPercent) {
                    count(option);
                    placed = true;
                    break;
                }
            }
            if (placed) break;
        }
    }
    int total = 0;
    for (const auto& [group, n] : counts) {
        Engine::Log::Info("Players in group:" + group + " :" + std::to_string(n));
        total += n;
    }
    Engine::Log::Info("Total players:" + std::to_string(total) +
                      " total percentage:" + std::to_string(static_cast<float>(counts.size()) * usersPercent));
}
