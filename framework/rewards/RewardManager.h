#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/rewards/Reward.h"

namespace Engine {
class ContentErrors;
}

namespace Zentrova::Framework::Rewards {

// The authored rewards (content/rewards/*.json: {"rewards": [{...}, ...]}), found by name
// by the features that hand them out.
class RewardManager {
public:
    std::vector<std::shared_ptr<const Reward>> Rewards;

    // The first reward with that name, or null.
    std::shared_ptr<const Reward> Find(std::string_view name) const;

    // Every file under content/rewards/, in name order; a broken file is left out.
    static RewardManager LoadAll(Engine::ContentErrors& errors);
    // content/<relative>; a file with any problem adds nothing (its lines in `errors`).
    bool AddFile(const std::string& relative, Engine::ContentErrors& errors);
};

}  // namespace Zentrova::Framework::Rewards
