/*
 * Answers lookups over the challenge settings and builds those settings from JSON, checking each
 * part as it is read. Load gathers the rewards, prices and statistic names, then FromJson reads
 * objectives and conditions before the challenges, because ReadChallenge looks names up in the
 * lists read so far. The helpers stop at the first mistake through the reader's Fail calls, which
 * do not return. Load then decides whether such an error reaches its caller or becomes a null
 * result.
 */
#include "modules/challenge/ChallengeSettings.h"

#include <algorithm>
#include <initializer_list>
#include <set>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "framework/inventory/PriceItem.h"
#include "framework/rewards/Reward.h"
#include "framework/rewards/RewardManager.h"
#include "framework/stats/StatsData.h"

namespace Zentrova::Module::Challenge {

using Engine::JsonReader;
using Framework::Rewards::Reward;

// The challenge is handed the address of this very object, so settings that are copied or moved
// elsewhere would leave it with the old address. A null entry is stored too and keeps its place in
// the index order.
void ChallengeSettings::AddChallenge(std::shared_ptr<ChallengeData> data) {
    if (data) data->SetSettings(this);
    challenges.push_back(std::move(data));
}

const ChallengeData* ChallengeSettings::GetChallengeData(int challengeIndex) const {
    return GetChallengeDataShared(challengeIndex).get();
}

// An index outside the list is clamped instead of refused: with 5 challenges, 7 gives the last one
// (index 4) and -1 the first. An empty list gives null, which also keeps the clamp from getting an
// upper bound of -1.
std::shared_ptr<const ChallengeData> ChallengeSettings::GetChallengeDataShared(int challengeIndex) const {
    if (challenges.empty()) return nullptr;
    const int last = GetChallengesAmount() - 1;
    return challenges[static_cast<size_t>(std::clamp(challengeIndex, 0, last))];
}

// Each row of values counts as one challenge to play: two entries with 3 and 2 rows make 5.
int ChallengeSettings::GetMaxChallengeAmount() const {
    int total = 0;
    for (const auto& c : challenges)
        if (c) total += c->GetValueIterationCount();
    return total;
}

// An unknown name gives the text "None" rather than an error, so a caller has to compare the
// result before using it as an event name.
std::string ChallengeSettings::GetChallengeObjectiveEvent(std::string_view objectiveName) const {
    for (const ChallengeObjective& o : objectives)
        if (o.objectiveName == objectiveName) return o.eventName;
    return "None";
}

// Returns a copy, and a default-constructed condition when the name is unknown. ReadChallenge
// detects that case by comparing the returned name with the one it asked for.
ChallengeCondition ChallengeSettings::GetChallengeCondition(std::string_view conditionName) const {
    for (const ChallengeCondition& c : conditions)
        if (c.conditionName == conditionName) return c;
    return ChallengeCondition{};
}

// Among the intervals that divide the challenge number the largest wins. With intervals 5 and 10,
// number 20 takes the reward of 10, number 15 that of 5, and number 7 the default. Of two equal
// intervals the earlier one is kept. If the winning entry is null the default is used, not the
// next smaller interval.
ChallengeSettings::RewardPtr ChallengeSettings::GetReward(int challengeNumber) const {
    if (challengeNumber <= 0) return defaultReward;
    // Rewards and intervals belong together by position; the shorter length keeps the index inside
    // both lists when they differ.
    const size_t n = std::min(rewards.size(), rewardIntervals.size());
    int kept = -1;
    int32_t keptInterval = 0;
    for (size_t i = 0; i < n; ++i) {
        const int32_t interval = rewardIntervals[i];
        // The test for 0 or less comes first because a remainder by 0 is undefined.
        if (interval <= 0 || challengeNumber % interval != 0) continue;
        if (kept < 0 || interval > keptInterval) {
            kept = static_cast<int>(i);
            keptInterval = interval;
        }
    }
    if (kept >= 0 && rewards[static_cast<size_t>(kept)]) return rewards[static_cast<size_t>(kept)];
    return defaultReward;
}

std::vector<std::string> ChallengeSettings::GetObjectiveStrings() const {
    std::vector<std::string> out;
    for (const ChallengeObjective& o : objectives) out.push_back(o.objectiveName);
    return out;
}

std::vector<std::string> ChallengeSettings::GetConditionStrings() const {
    std::vector<std::string> out;
    for (const ChallengeCondition& c : conditions) out.push_back(c.conditionName);
    return out;
}

namespace {

// Refuses unknown keys, so a misspelt optional key is reported instead of silently leaving its
// default in place. A key newly read by one of the readers must also be added to the list passed
// here.
void CheckKeys(const JsonReader& r, std::initializer_list<std::string_view> known) {
    if (!r.json().is_object()) r.FailHere("an object");
    for (const auto& [key, value] : r.json().items()) {
        const bool ok = std::find(known.begin(), known.end(), key) != known.end();
        if (!ok) r.Fail(key, "a known key", "an unknown key");
    }
}

// The default goes through the same check as a value from the file, so def must be 0 or more as
// well.
int NonNegative(const JsonReader& r, std::string_view key, int def) {
    const int v = r.Int(key, def);
    if (v < 0) r.Fail(key, "a number of 0 or more", std::to_string(v));
    return v;
}

// The position of the name in GetConditionTypes becomes the enum value, so that list and the enum
// must keep the same order. The comparison is case-sensitive, and a missing key means "None".
ChallengeConditionType ConditionType(const JsonReader& r, std::string_view key) {
    const std::string name = r.String(key, "None");
    const std::vector<std::string> names = ChallengeCondition::GetConditionTypes();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<ChallengeConditionType>(i);
    r.Fail(key, "None, Failure, Required or During", "\"" + name + "\"");
}

ChallengeObjective ReadObjective(const JsonReader& r) {
    CheckKeys(r, {"objectiveName", "eventNameInt", "eventName"});
    ChallengeObjective o;
    o.objectiveName = r.String("objectiveName");
    o.eventNameInt = r.Int("eventNameInt", 0);
    o.eventName = r.String("eventName");
    if (o.objectiveName.empty()) r.Fail("objectiveName", "a name", "an empty text");
    if (o.eventName.empty()) r.Fail("eventName", "the name of a game event", "an empty text");
    return o;
}

ChallengeCondition ReadCondition(const JsonReader& r) {
    CheckKeys(r, {"conditionType", "conditionName", "conditionEventInt", "conditionEvent", "activeEventInt",
                  "activeEvent", "expireEventInt", "expireEvent"});
    ChallengeCondition c;
    c.conditionType = ConditionType(r, "conditionType");
    c.conditionName = r.String("conditionName");
    c.conditionEventInt = r.Int("conditionEventInt", 0);
    c.conditionEvent = r.String("conditionEvent", "");
    c.activeEventInt = r.Int("activeEventInt", 0);
    c.activeEvent = r.String("activeEvent", "");
    c.expireEventInt = r.Int("expireEventInt", 0);
    c.expireEvent = r.String("expireEvent", "");
    if (c.conditionName.empty()) r.Fail("conditionName", "a name", "an empty text");
    // Failure and Required each wait for one event, During needs a pair, and a condition of type
    // None passes without any. An empty event name is caught here because the handler for it would
    // have nothing to listen to.
    const bool onEvent =
        c.conditionType == ChallengeConditionType::Failure || c.conditionType == ChallengeConditionType::Required;
    if (onEvent && c.conditionEvent.empty())
        r.Fail("conditionEvent", "the event that fails or fulfils the condition", "an empty text");
    // When both names are empty the failure names activeEvent; expireEvent is named when it alone
    // is missing.
    if (c.conditionType == ChallengeConditionType::During && (c.activeEvent.empty() || c.expireEvent.empty()))
        r.Fail(c.activeEvent.empty() ? "activeEvent" : "expireEvent", "the events that open and close the window",
               "an empty text");
    return c;
}

// An element of a list has no key of its own: its failure names the element.
[[noreturn]] void FailAt(const JsonReader& r, std::string_view key, std::string_view expected, std::string_view found) {
    if (key.empty()) r.FailHere(expected);
    r.Fail(key, expected, found);
}

// Does not return null: an unknown name or a wrong kind ends in a failure. For a list element the
// key is passed empty, so the failure is placed on the element itself.
ChallengeSettings::RewardPtr FindReward(const JsonReader& r, std::string_view key, const std::string& name,
                                        const Framework::Rewards::RewardManager& book) {
    std::shared_ptr<const Reward> reward = book.Find(name);
    if (!reward) FailAt(r, key, "the name of a reward in content/rewards", "\"" + name + "\"");
    // Challenge rewards are announced as "RewardTotal" + kind; only coins have a
    // statistic that hears that, so any other kind would be granted as nothing.
    if (reward->GetRewardType() != "Currency")
        FailAt(r, key, "a coin reward (kind Currency)", "\"" + name + "\" of kind " + reward->GetRewardType());
    return reward;
}

// Needs the objectives and conditions of s to be filled already, since the names in the challenge
// are checked against them. The result is not yet linked to the settings; AddChallenge does that.
std::shared_ptr<ChallengeData> ReadChallenge(const JsonReader& r, const ChallengeSettings& s,
                                             const std::vector<std::string>& statNames) {
    CheckKeys(r, {"name", "challengeType", "objectiveInt", "objective", "dynamicInt", "dynamic", "conditionInt",
                  "condition", "challengeText", "challengeDescriptionTerm", "valueType", "values", "roundToNearest",
                  "minValueX", "exactValue", "inARow", "canOfferRevive", "inOneRun"});
    auto d = std::make_shared<ChallengeData>();
    d->name = r.String("name");
    d->challengeType = r.Int("challengeType", 0);
    d->objectiveInt = r.Int("objectiveInt", 0);
    d->objective = r.String("objective");
    d->dynamicInt = r.Int("dynamicInt", 0);
    d->dynamic = r.String("dynamic", "");
    d->conditionInt = r.Int("conditionInt", 0);
    d->condition = r.String("condition", "");
    d->challengeText = r.String("challengeText", "");
    d->challengeDescriptionTerm = r.String("challengeDescriptionTerm", "");
    const std::string valueType = r.String("valueType", "Normal");
    // The enum and its matching bool are set together and have to stay in agreement; Normal sets
    // neither bool.
    if (valueType == "Normal") {
        d->valueType = ChallengeValueType::Normal;
    } else if (valueType == "Multiplier") {
        d->valueType = ChallengeValueType::Multiplier;
        d->typeIsMultiplier = true;
    } else if (valueType == "Addition") {
        d->valueType = ChallengeValueType::Addition;
        d->typeIsAddition = true;
    } else {
        r.Fail("valueType", "Normal, Multiplier or Addition", "\"" + valueType + "\"");
    }
    d->roundToNearest = NonNegative(r, "roundToNearest", 0);
    d->minValueX = r.Int("minValueX", 0);
    d->exactValue = r.Bool("exactValue", false);
    d->inARow = r.Bool("inARow", false);
    d->canOfferRevive = r.Bool("canOfferRevive", false);
    d->inOneRun = r.Bool("inOneRun", false);

    if (d->name.empty()) r.Fail("name", "a name", "an empty text");
    bool objectiveKnown = false;
    for (const ChallengeObjective& o : s.objectives) objectiveKnown = objectiveKnown || o.objectiveName == d->objective;
    if (!objectiveKnown) r.Fail("objective", "the name of an objective of this file", "\"" + d->objective + "\"");
    if (!d->condition.empty() && s.GetChallengeCondition(d->condition).conditionName != d->condition)
        r.Fail("condition", "the name of a condition of this file, or none", "\"" + d->condition + "\"");
    if (d->IsDynamic()) {
        if (d->dynamic.empty()) r.Fail("dynamic", "the statistic a dynamic challenge starts from", "none");
        // An empty statNames means that no list was available, so the name is accepted unchecked
        // instead of failing every dynamic challenge.
        if (!statNames.empty() && std::find(statNames.begin(), statNames.end(), d->dynamic) == statNames.end())
            r.Fail("dynamic", "the name of a statistic", "\"" + d->dynamic + "\"");
        if (d->valueType == ChallengeValueType::Normal)
            r.Fail("valueType", "Multiplier or Addition for a dynamic challenge", "\"Normal\"");
    }
    if (d->challengeText.empty() && d->challengeDescriptionTerm.empty())
        r.Fail("challengeText", "a description (or a challengeDescriptionTerm)", "none");

    const std::vector<JsonReader> rows = r.Array("values");
    if (rows.empty()) r.Fail("values", "at least one row", "an empty list");
    // Drops whatever rows a new ChallengeData starts with, so the iteration count equals the
    // number of rows in the file and index i below refers to the same row in both lists.
    d->values.clear();
    for (const JsonReader& row : rows) {
        const std::vector<JsonReader> xyz = row.Elements();
        if (xyz.size() != 3) row.FailHere("a row of three numbers [x, y, z]");
        d->values.emplace_back(xyz[0].AsFloat(), xyz[1].AsFloat(), xyz[2].AsFloat());
    }
    // Rows may differ in z as long as they stay on the same side of 0: z values 1, 2, 3 pass,
    // while 0, 0, 3 fails at the third row.
    const bool multiRun = d->GetValueZ(0) > 0;
    for (int i = 1; i < d->GetValueIterationCount(); ++i)
        if ((d->GetValueZ(i) > 0) != multiRun)
            rows[static_cast<size_t>(i)].FailHere(std::string("a z ") + (multiRun ? "above 0" : "of 0 or less") +
                                                  " like the first row's (the skip rules read the first row)");
    // ChallengeModel::CheckProgress accepts any amount from X up in the earlier runs when Y sets
    // no limit: with X 5, Y 0 and Z 3, a first run of 7 would count as good although 5 was asked
    // for exactly.
    if (d->exactValue)
        for (int i = 0; i < d->GetValueIterationCount(); ++i)
            if (d->GetValueZ(i) >= 2)
                rows[static_cast<size_t>(i)].FailHere(
                    "a z below 2 for an exact target (the runs before the last are not judged exactly)");
    return d;
}

}  // namespace

// The order of the steps matters: objectives and conditions come first because the challenges
// refer to them. The object is created as a shared one before it is filled, so the address passed
// on by AddChallenge is the one the caller receives.
std::shared_ptr<ChallengeSettings> ChallengeSettings::FromJson(
    const JsonReader& r, const Framework::Rewards::RewardManager& rewardBook,
    const std::vector<std::shared_ptr<Framework::Inventory::Price::PriceItem>>& prices,
    const std::vector<std::string>& statNames) {
    CheckKeys(r, {"challenges", "objectives", "conditions", "defaultReward", "rewards", "rewardIntervals",
                  "completionCheckEventInt", "completionCheckEvent", "IncludeInProgress", "ProgressSortPriority",
                  "EnableSkipChallenge", "MinimumChallengeNumber", "InARowChallengeTries",
                  "AmountOfTimesChallengeTries", "OtherChallengeTries", "ChallengePriceSettings"});
    auto s = std::make_shared<ChallengeSettings>();
    s->objectives.clear();
    std::set<std::string> names;
    for (const JsonReader& o : r.Array("objectives")) {
        s->objectives.push_back(ReadObjective(o));
        // insert reports false in second when the name is already in the set. Lookups return the
        // first match, so a second entry with the same name could not be reached.
        if (!names.insert(s->objectives.back().objectiveName).second)
            o.Fail("objectiveName", "a name not used before", "\"" + s->objectives.back().objectiveName + "\"");
    }
    s->conditions.clear();
    names.clear();
    if (r.Has("conditions"))
        for (const JsonReader& c : r.Array("conditions")) {
            s->conditions.push_back(ReadCondition(c));
            if (!names.insert(s->conditions.back().conditionName).second)
                c.Fail("conditionName", "a name not used before", "\"" + s->conditions.back().conditionName + "\"");
        }

    s->defaultReward = FindReward(r, "defaultReward", r.String("defaultReward"), rewardBook);
    const std::vector<JsonReader> rewards = r.Has("rewards") ? r.Array("rewards") : std::vector<JsonReader>{};
    const std::vector<JsonReader> intervals =
        r.Has("rewardIntervals") ? r.Array("rewardIntervals") : std::vector<JsonReader>{};
    // The lists are paired by position, so their lengths are compared before either is read. A
    // missing list counts as empty: both may be left out, but not one of them beside a filled
    // other.
    if (rewards.size() != intervals.size())
        r.Fail("rewardIntervals", "one interval per reward (" + std::to_string(rewards.size()) + ")",
               std::to_string(intervals.size()));
    for (const JsonReader& reward : rewards)
        s->rewards.push_back(FindReward(reward, "", reward.AsString(), rewardBook));
    for (const JsonReader& interval : intervals) {
        const int v = interval.AsInt();
        // GetReward passes over intervals below 1, so a reward paired with one would not be
        // granted through it.
        if (v < 1) interval.FailHere("an interval of 1 or more");
        s->rewardIntervals.push_back(v);
    }

    s->completionCheckEventInt = r.Int("completionCheckEventInt", 0);
    s->completionCheckEvent = r.String("completionCheckEvent");
    if (s->completionCheckEvent.empty()) r.Fail("completionCheckEvent", "the event that ends a run", "an empty text");
    s->IncludeInProgress = r.Bool("IncludeInProgress", false);
    s->ProgressSortPriority = r.Int("ProgressSortPriority", 0);
    s->EnableSkipChallenge = r.Bool("EnableSkipChallenge", false);
    s->MinimumChallengeNumber = NonNegative(r, "MinimumChallengeNumber", 0);
    s->InARowChallengeTries = NonNegative(r, "InARowChallengeTries", 0);
    s->AmountOfTimesChallengeTries = NonNegative(r, "AmountOfTimesChallengeTries", 0);
    s->OtherChallengeTries = NonNegative(r, "OtherChallengeTries", 0);
    // A price list that is named must exist and hold the skip price even when skipping is off.
    // With skipping on, naming one is required.
    if (r.Has("ChallengePriceSettings")) {
        const std::string collection = r.String("ChallengePriceSettings");
        for (const auto& item : prices)
            if (item && item->CollectionName == collection) {
                s->ChallengePriceSettings = item;
                break;
            }
        if (!s->ChallengePriceSettings)
            r.Fail("ChallengePriceSettings", "the CollectionName of a price list in content/prices",
                   "\"" + collection + "\"");
        if (!s->ChallengePriceSettings->Has("SkipChallengePrice"))
            r.Fail("ChallengePriceSettings", "a price list with \"SkipChallengePrice\"", "\"" + collection + "\"");
    } else if (s->EnableSkipChallenge) {
        r.Fail("ChallengePriceSettings", "the price list of the skip (skipping is on)", "none");
    }

    // The set is used again for a third kind of name, so it is emptied first; a challenge may
    // share its name with an objective or a condition.
    names.clear();
    for (const JsonReader& c : r.Array("challenges")) {
        s->AddChallenge(ReadChallenge(c, *s, statNames));
        if (!names.insert(s->challenges.back()->name).second)
            c.Fail("name", "a name not used before", "\"" + s->challenges.back()->name + "\"");
    }
    return s;
}

// Has three outcomes: the settings, a null pointer with a warning when the rewards or prices had
// errors and FromJson failed, or a ContentError passed on when they had none. Callers have to be
// ready for both null and the exception.
std::shared_ptr<ChallengeSettings> ChallengeSettings::Load(const std::string& relative) {
    // Stands outside the try block below, so whatever this throws goes to the caller and is not
    // turned into null.
    const nlohmann::json j = Engine::Content::Load(relative);
    // Errors in the other files are the game's to report, where it loads them itself.
    Engine::ContentErrors named;  // the rewards and prices the settings name
    const Framework::Rewards::RewardManager book = Framework::Rewards::RewardManager::LoadAll(named);
    const auto prices = Framework::Inventory::Price::PriceItem::LoadAll(named);
    // Kept apart from the errors of rewards and prices, because faulty statistics just skip the
    // name check and must not influence the decision in the catch block.
    Engine::ContentErrors others;
    std::vector<std::string> statNames;
    if (auto stats = Framework::Stats::StatsData::Load(Framework::Stats::StatsData::kDefaultFile, others))
        statNames = stats->GetStatStrings();
    else  // without the list the names cannot be checked here; its lines are the game's to report
        Engine::Log::Warning("Challenge statistics not checked: the statistics file has errors");
    try {
        return FromJson(JsonReader(j, "content/" + relative), book, prices, statNames);
    } catch (const Engine::ContentError&) {
        // A reward or price left out of a broken file is that file's mistake, reported
        // where that file is read: a second line here would only repeat it.
        if (named.empty()) throw;
        Engine::Log::Warning("Challenge settings not read: the rewards or prices they name have errors");
        return nullptr;
    }
}

}  // namespace Zentrova::Module::Challenge
