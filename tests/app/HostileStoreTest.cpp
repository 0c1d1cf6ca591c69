// Well-formed but hostile stored values (a tampered or very old store), each played
// through one run of the real program. Under the sanitizer build any overflow stops
// the program, so a passing case is also a clean one.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "tests/app/ProgramSupport.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

using nlohmann::json;
using namespace std::chrono;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
// The program's clock is pinned to this moment. kToday, ExpectToday and the check of PPTodayTime
// spell out the same date, so all of them have to change together.
constexpr const char* kNow = "2026-12-23T09:00:00";

// The day number the game keeps for a local date: whole days since 0001-01-01.
int DayNumber(year_month_day date) {
    // 0001-01-01 itself is day 0 and the day after it is 1; 2026-12-23 comes to 739972.
    return static_cast<int>((sys_days{date} - sys_days{year{1} / January / 1}).count());
}
const int kToday = DayNumber(year{2026} / December / 23);

Engine::DateTime Year(int y) {
    return Engine::DateTime(sys_days{year{y} / January / 1});
}

// One case: prepare plants values in an empty store before the run, and check reads what the run
// left behind. The name becomes part of the test's name, so it has to be unique and made of
// letters and digits.
struct Hostile {
    const char* name;
    std::function<void(Engine::Storage&)> prepare;
    // The dump after the run and the run's own line.
    std::function<void(const json& dump, const json& run)> check;
};

// On a const json, operator[] requires the key to exist, so a check should name only values that
// the run is certain to store. The reference points into the dump and is valid as long as the dump
// is.
const json& Setting(const json& dump, const char* key) {
    return dump["settings"][key]["value"];
}
const json& Save(const json& dump, const char* key) {
    return dump["saves"][key]["value"];
}

// A stored date the run wrote: today, in the dump's ISO form.
void ExpectToday(const json& value) {
    // A failed ASSERT leaves this helper but not the calling check, which goes on with its next
    // line. It keeps get from throwing on a value that is no string.
    ASSERT_TRUE(value.is_string()) << value;
    EXPECT_EQ(value.get<std::string>().substr(0, 10), "2026-12-23") << value;
}

// GoogleTest finds this function by its argument type and prints the case's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.name;
}

class HostileStore : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileStore, PlaysARunAndStoresSaneValues) {
    TempFolder dir;
    {
        // The inner block closes the storage before the program opens the same folder as a
        // separate process.
        auto storage = Engine::Storage::Open(dir.Path());
        GetParam().prepare(*storage);
    }
    const std::string data = dir.Path().string();
    // The fixed seed and clock make the run repeatable, so a failure can be played again with the
    // same values.
    auto run = ProgramSupport::Run({"--headless", "--autoplay", "1", "--seed", "2", "--now", kNow, "--cohort",
                                    "Currency", "--log-level", "error", "--data-dir", data},
                                   dir / "run.txt");
    ASSERT_EQ(run.code, 0) << run.out;
    auto lines = ProgramSupport::JsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    // The currency cases need something to add: without a coin, a counter planted at kMax - 1
    // would stay there and the limit would never be tried.
    EXPECT_GT(lines[0]["coins"].get<int>(), 0) << "the case needs a run that picks up coins";

    auto dump = ProgramSupport::Run({"--dump-saves", "--data-dir", data}, dir / "dump.txt");
    ASSERT_EQ(dump.code, 0) << dump.out;
    auto dumped = ProgramSupport::JsonLines(dump.out);
    ASSERT_EQ(dumped.size(), 1u) << dump.out;
    // The dump comes from a process of its own, so the check sees what reached the disk and not
    // what the run held in memory.
    GetParam().check(dumped[0], lines[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Program, HostileStore,
    ::testing::Values(Hostile{"CoinCountAtTheLargestInt",
                              [](Engine::Storage& s) {
                                  // One counter starts at the limit and the other one below it.
                                  // The first coin brings the second to kMax, and any further coin
                                  // has to leave both there.
                                  s.Saves().SaveInt("SavedCurrency", kMax);
                                  // Across these cases a type of 1 goes with a value saved as an
                                  // int and 2 with one saved as a float; the pair has to agree
                                  // when a case is added.
                                  s.Saves().SaveInt("TotalCurrencyValueType", 1);
                                  s.Saves().SaveInt("TotalCurrencyValue", kMax - 1);
                              },
                              [](const json& d, const json&) {
                                  // Both counters stick at the top instead of wrapping to the bottom.
                                  EXPECT_EQ(Save(d, "SavedCurrency"), kMax);
                                  EXPECT_EQ(Save(d, "TotalCurrencyValue"), kMax);
                              }},
                      Hostile{"CoinCountAtTheSmallestInt",
                              [](Engine::Storage& s) { s.Saves().SaveInt("SavedCurrency", kMin); },
                              [](const json& d, const json& run) {
                                  // A negative count is added to, not reset: with 10 coins,
                                  // -2147483648 becomes -2147483638. The sum cannot overflow here,
                                  // as the coins are known to be above 0.
                                  EXPECT_EQ(Save(d, "SavedCurrency"), kMin + run["coins"].get<int>());
                              }},
                      Hostile{"AverageCountAtTheLargestInt",
                              [](Engine::Storage& s) {
                                  // The average is kept twice, in the settings and in the saves,
                                  // and both copies are planted with the same numbers so that both
                                  // paths meet the limit.
                                  s.Settings().SetInt("PPAverageCount", kMax);
                                  s.Settings().SetFloat("PPAverageScore", 20.0f);
                                  s.Saves().SaveInt("AverageScoreAverageCountType", 1);
                                  s.Saves().SaveInt("AverageScoreAverageCount", kMax);
                                  s.Saves().SaveInt("AverageScoreValueType", 2);
                                  s.Saves().SaveFloat("AverageScoreValue", 20.0f);
                              },
                              [](const json& d, const json&) {
                                  EXPECT_EQ(Setting(d, "PPAverageCount"), kMax);
                                  // With so large a count one more score hardly moves the mean: a
                                  // score of 1000 shifts it by 980 / 2147483647, far less than the
                                  // tolerance of 0.01.
                                  EXPECT_NEAR(Setting(d, "PPAverageScore").get<double>(), 20.0, 0.01);
                                  EXPECT_EQ(Save(d, "AverageScoreAverageCount"), kMax);
                                  EXPECT_NEAR(Save(d, "AverageScoreValue").get<double>(), 20.0, 0.01);
                              }},
                      Hostile{"StatisticTotalsAtTheLargestInt",
                              [](Engine::Storage& s) {
                                  // The two keys are built from the statistic's name, such as
                                  // "TotalScoreValueType" and "TotalScoreValue".
                                  for (const char* stat : {"TotalScore", "TotalJumps", "TotalRuns", "RunsToday"}) {
                                      s.Saves().SaveInt(std::string(stat) + "ValueType", 1);
                                      s.Saves().SaveInt(std::string(stat) + "Value", kMax);
                                  }
                              },
                              [](const json& d, const json&) {
                                  // One run adds to these totals, so each is pushed past the limit
                                  // once and has to stay at it.
                                  for (const char* key : {"TotalScoreValue", "TotalJumpsValue", "TotalRunsValue"})
                                      EXPECT_EQ(Save(d, key), kMax) << key;
                              }},
                      Hostile{"StatisticDatesBeyondTheClock",
                              [](Engine::Storage& s) {
                                  s.Saves().SaveInt("RunsTodayValueType", 1);
                                  s.Saves().SaveInt("RunsTodayValue", 4);
                                  // The three dates fail in different ways: one lies far ahead of
                                  // the pinned clock, one far behind it, and the last is the
                                  // largest count of microseconds that 64 bits hold, where any
                                  // further addition overflows.
                                  s.Saves().SaveDateTime("RunsTodayDate", Year(3000));
                                  s.Saves().SaveDateTime("ScoreDate", Year(1000));
                                  s.Saves().SaveDateTime(
                                      "TotalRunsDate",
                                      Engine::DateTime(microseconds(std::numeric_limits<int64_t>::max())));
                              },
                              [](const json& d, const json& run) {
                                  // Taken as absent: the period starts today and nothing is reset.
                                  ExpectToday(Save(d, "RunsTodayDate"));
                                  ExpectToday(Save(d, "ScoreDate"));
                                  // The 4 stored runs plus this one. Had the odd date been taken
                                  // for another day, the count would have begun again and ended at
                                  // 1.
                                  EXPECT_EQ(Save(d, "RunsTodayValue"), 5);
                                  EXPECT_EQ(Save(d, "ScoreValue"), run["score"]);
                              }},
                      Hostile{"TodaysBestTimeBeyondTheClock",
                              [](Engine::Storage& s) {
                                  // Read as microseconds since 1970 this lies around the year
                                  // 5138. The planted score of 0 makes sure that the run's own
                                  // score is the one expected afterwards.
                                  s.Settings().SetString("PPTodayTime", "99999999999999999");
                                  s.Settings().SetInt("PPTodayScore", 0);
                              },
                              [](const json& d, const json& run) {
                                  EXPECT_EQ(Setting(d, "PPTodayScore"), run["score"]);
                                  // Written again as the run's moment, in microseconds since 1970.
                                  const long long micros = std::stoll(Setting(d, "PPTodayTime").get<std::string>());
                                  // Midnight of the pinned day, 20810 days after 1970-01-01.
                                  const auto written =
                                      sys_days{year{2026} / December / 23} - sys_days{year{1970} / January / 1};
                                  // The run takes place at nine o'clock and not at midnight, so
                                  // the tolerance of two days covers the time of day and any shift
                                  // between time zones.
                                  EXPECT_NEAR(static_cast<double>(micros),
                                              static_cast<double>(microseconds(written).count()), 2.0 * 86400e6);
                              }},
                      Hostile{"TodaysBestTimeAtTheLargestMicrosecond",
                              [](Engine::Storage& s) {
                                  // The largest signed 64-bit number: it still parses, but adding
                                  // to it overflows. The score is planted at kMax, which no run
                                  // can beat, so it has to come back unchanged.
                                  s.Settings().SetString("PPTodayTime", "9223372036854775807");
                                  s.Settings().SetInt("PPTodayScore", kMax);
                              },
                              [](const json& d, const json&) { EXPECT_EQ(Setting(d, "PPTodayScore"), kMax); }},
                      Hostile{"DaysInARowAtTheLargestIntAfterYesterday",
                              [](Engine::Storage& s) {
                                  // A last day of yesterday means that today continues the streak
                                  // and adds one to it, which at kMax has to leave the count as it
                                  // is.
                                  s.Settings().SetInt("DayPlayLast", kToday - 1);
                                  s.Settings().SetInt("DayPlayCount", kMax);
                              },
                              [](const json& d, const json&) {
                                  EXPECT_EQ(Setting(d, "DayPlayLast"), kToday);
                                  EXPECT_EQ(Setting(d, "DayPlayCount"), kMax);
                                  EXPECT_EQ(Save(d, "DaysPlayedInARowValue"), kMax);
                              }},
                      Hostile{"DayNumbersAtTheEndsOfTheRange",
                              [](Engine::Storage& s) {
                                  // The distance from this day to today does not fit an int:
                                  // 739972 + 2147483648 is above 2147483647. A plain subtraction
                                  // of the two day numbers would overflow.
                                  s.Settings().SetInt("DayPlayLast", kMin);
                                  s.Settings().SetInt("DayPlayCount", kMin);
                              },
                              [](const json& d, const json&) {
                                  EXPECT_EQ(Setting(d, "DayPlayLast"), kToday);
                                  // The planted day is not yesterday, so the streak starts over
                                  // with today as its first day, whatever count was stored.
                                  EXPECT_EQ(Setting(d, "DayPlayCount"), 1);
                              }},
                      Hostile{"ScoresThatAreNoNumbersOrBelowZero",
                              [](Engine::Storage& s) {
                                  // NaN spreads through any sum it enters, so an average built on
                                  // it could never recover. The count of 5 has to be given up with
                                  // it, which is why the check expects 1.
                                  s.Settings().SetFloat("PPAverageScore", std::numeric_limits<float>::quiet_NaN());
                                  s.Settings().SetInt("PPAverageCount", 5);
                                  s.Settings().SetInt("PPTodayScore", kMin);
                                  s.Settings().SetInt("PPScore", kMin);
                                  s.Settings().SetInt("PPHighScore", kMin);
                              },
                              [](const json& d, const json& run) {
                                  // The average starts again from this run.
                                  EXPECT_EQ(Setting(d, "PPAverageCount"), 1);
                                  // The mean of a single run is that run's score, so the two can
                                  // be compared exactly. The planted kMin values lose to any score
                                  // the run can reach.
                                  EXPECT_EQ(Setting(d, "PPAverageScore"), run["score"]);
                                  EXPECT_EQ(Setting(d, "PPHighScore"), run["score"]);
                                  EXPECT_EQ(Setting(d, "PPTodayScore"), run["score"]);
                              }},
                      Hostile{"ScoresAtTheLargestInt",
                              [](Engine::Storage& s) {
                                  // Best and latest score start from the same number, so the check
                                  // can tell them apart: the best stays at kMax, while the latest
                                  // is replaced by the run's score even though it is lower.
                                  s.Settings().SetInt("PPHighScore", kMax);
                                  s.Settings().SetInt("PPScore", kMax);
                                  s.Saves().SaveInt("TopScoreValueType", 1);
                                  s.Saves().SaveInt("TopScoreValue", kMax);
                              },
                              [](const json& d, const json& run) {
                                  EXPECT_EQ(Setting(d, "PPHighScore"), kMax);
                                  EXPECT_EQ(Setting(d, "PPScore"), run["score"]);
                                  EXPECT_EQ(Save(d, "TopScoreValue"), kMax);
                              }}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

}  // namespace
