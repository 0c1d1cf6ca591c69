#pragma once
#include <string>

namespace Engine {
class Scene;
}

namespace Zentrova::Module::Leaderboard {

class Leaderboards;

// The leaderboards manager as content/leaderboards.json describes it:
//   {"FirstStartup": "Quillo18LeaderboardFirstStartup",
//    "leaderboards": [{"global_ID": "...", "type": "Statistic", "stat": "TopScore"},
//                     {"global_ID": "...", "type": "Progress", "progress": "Challenge",
//                      "value": "Absolute", "decimals": 0}]}
// Statistics are looked up in the statistics manager's asset when there is one. A content
// error is logged and the manager has no leaderboards.
Leaderboards* BuildLeaderboards(Engine::Scene& scene, const std::string& file = "leaderboards.json");

}  // namespace Zentrova::Module::Leaderboard
