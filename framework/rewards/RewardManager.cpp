#include "framework/rewards/RewardManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace Zentrova::Framework::Rewards {

std::shared_ptr<const Reward> RewardManager::Find(std::string_view name) const {
    for (const auto& r : Rewards)
        if (r->name == name) return r;
    return nullptr;
}

void RewardManager::AddFile(const std::string& relative) {
    nlohmann::json j = Engine::Content::Load(relative);
    Engine::JsonReader r(j, "content/" + relative);
    std::vector<std::shared_ptr<const Reward>> read;
    for (const Engine::JsonReader& e : r.Array("rewards"))
        read.push_back(std::make_shared<Reward>(Reward::FromJson(e)));
    Rewards.insert(Rewards.end(), read.begin(), read.end());
}

RewardManager RewardManager::LoadAll() {
    std::vector<std::string> files;
    for (const std::string& f : Engine::Content::AllFiles())
        if (f.rfind("rewards/", 0) == 0) files.push_back(f);
    std::sort(files.begin(), files.end());
    RewardManager out;
    for (const std::string& f : files) {
        try {
            out.AddFile(f);
        } catch (const Engine::ContentError& e) {
            Engine::Log::Error(e.what());
        }
    }
    return out;
}

}  // namespace Zentrova::Framework::Rewards
