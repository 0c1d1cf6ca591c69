/*
 * Turns the reward JSON files into one shared list that features search by name. LoadAll picks and
 * sorts the file paths, and AddFile parses each file in full before it touches the list. Rewards
 * are const once stored, so their kind flags are filled in just before that.
 */
#include "framework/rewards/RewardManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Fields.h"

namespace Zentrova::Framework::Rewards {

std::shared_ptr<const Reward> RewardManager::Find(std::string_view name) const {
    for (const auto& r : Rewards)
        if (r->name == name) return r;
    return nullptr;
}

namespace {
// {"rewards": [...]}
struct RewardFile {
    std::vector<Reward> rewards;
    static const Engine::Fields<RewardFile>& AuthoredFields() {
        static const Engine::Fields<RewardFile> fields =
            Engine::Fields<RewardFile>().Add("rewards", &RewardFile::rewards, Engine::Required());
        return fields;
    }
};
}  // namespace

bool RewardManager::AddFile(const std::string& relative, Engine::ContentErrors& errors) {
    std::optional<nlohmann::json> j = Engine::Content::LoadChecked(relative, errors);
    if (!j) return false;
    RewardFile file;
    if (!RewardFile::AuthoredFields().Apply(Engine::JsonReader(*j, Engine::Content::Name(relative)), file, errors))
        return false;
    for (Reward& r : file.rewards) {
        // The kind must be registered by now: an unknown one leaves the flag at Null, and the
        // stored reward can no longer be changed.
        r.rewardType.SetFlags();
        Rewards.push_back(std::make_shared<const Reward>(std::move(r)));
    }
    return true;
}

RewardManager RewardManager::LoadAll(Engine::ContentErrors& errors) {
    std::vector<std::string> files;
    for (const std::string& f : Engine::Content::AllFiles())
        if (f.rfind("rewards/", 0) == 0) files.push_back(f);
    // Find takes the first match, so this order settles duplicate names: rewards/a.json wins over
    // rewards/b.json.
    std::sort(files.begin(), files.end());
    RewardManager out;
    for (const std::string& f : files) out.AddFile(f, errors);
    return out;
}

}  // namespace Zentrova::Framework::Rewards
