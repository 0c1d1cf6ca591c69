/*
 * Creates the manager object, hands it the statistics asset and fills its list from a JSON file.
 * Each entry passes a key check and then becomes a board of one of two kinds. The manager is
 * returned even when a ContentError stops the reading, since that error goes to the scene's
 * content report.
 */
#include "modules/leaderboard/LeaderboardsContent.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "framework/stats/StatManager.h"
#include "modules/leaderboard/Leaderboards.h"

namespace Zentrova::Module::Leaderboard {

namespace {

using Engine::JsonReader;

// Refuses a key outside `known`, so a misspelt optional field such as "decimal" is reported rather
// than quietly replaced by its default.
void CheckKeys(const JsonReader& r, std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : r.Members())
        if (std::find(known.begin(), known.end(), key) == known.end()) r.Fail(key, "no such field", "\"" + key + "\"");
}

ZentrovaLeaderBoard Read(const JsonReader& r) {
    CheckKeys(r, {"global_ID", "type", "stat", "progress", "value", "decimals"});
    const std::string id = r.String("global_ID");
    if (id.empty()) r.Fail("global_ID", "a leaderboard id", "\"\"");
    const std::string type = r.String("type");
    ZentrovaLeaderBoard board;
    if (type == "Statistic") {
        board = ZentrovaLeaderBoard(id, r.String("stat"));
    } else if (type == "Progress") {
        // A progress entry may leave this out and gets Absolute; another spelling, "percentage"
        // included, is refused.
        const std::string value = r.String("value", "Absolute");
        if (value != "Absolute" && value != "Percentage")
            r.Fail("value", "Absolute or Percentage", "\"" + value + "\"");
        board =
            ZentrovaLeaderBoard(id, value == "Percentage" ? LeaderboardValue::Percentage : LeaderboardValue::Absolute,
                                r.String("progress"));
    } else {
        r.Fail("type", "Statistic or Progress", "\"" + type + "\"");
    }
    board.decimals = r.Int("decimals", 0);
    return board;
}

}  // namespace

Leaderboards* BuildLeaderboards(Engine::Scene& scene, const std::string& file) {
    auto* manager = scene.CreateObject("Leaderboards")->AddComponent<Leaderboards>();
    // Looked up once: this function does not pick up a statistics manager created later, and with
    // `stats` null a statistic board cannot subscribe.
    if (Zentrova::Framework::Stats::StatManager::InstanceExists())
        manager->stats = Zentrova::Framework::Stats::StatManager::Instance()->statsData;
    try {
        const nlohmann::json j = Engine::Content::Load(file);
        const JsonReader r(j, "content/" + file);
        CheckKeys(r, {"FirstStartup", "leaderboards"});
        manager->FirstStartup = r.String("FirstStartup", manager->FirstStartup);
        // Filled aside and moved in whole, so an error in the third entry leaves the manager with
        // no boards rather than two.
        std::deque<ZentrovaLeaderBoard> boards;
        for (const JsonReader& e : r.Array("leaderboards")) boards.push_back(Read(e));
        manager->leaderboards = std::move(boards);
    } catch (const Engine::ContentError& e) {
        Engine::ContentErrors errors;
        errors.Add(e.what());
        Engine::ContentReport::Of(scene).Tolerated(errors, "no leaderboards");
    }
    return manager;
}

}  // namespace Zentrova::Module::Leaderboard
