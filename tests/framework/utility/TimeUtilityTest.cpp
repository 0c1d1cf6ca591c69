/*
 * Tests the text form of time spans, the reading of dates from text, and the clock behind Now().
 * Parse gives an instant, or nullopt for text it refuses. A zone in the text fixes the instant;
 * without one the text is taken as local time, so those expected values go through FromLocal and
 * hold in whatever zone the machine uses.
 */
#include "framework/utility/TimeUtility.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/Scene.h"

namespace {

using namespace std::chrono;
using Zentrova::Framework::Utility::TimeUtils::TimeUtility;

TEST(TimeUtility, SpansReadAsMinutesAndSecondsOrHoursMinutesAndSeconds) {
    const struct {
        microseconds span;
        const char* text;
    } cases[] = {
        {seconds(0), "0:00"},
        {seconds(95), "1:35"},
        {milliseconds(95900), "1:35"},
        {seconds(3599), "59:59"},
        {seconds(3600), "1:00:00"},
        {seconds(3725), "1:02:05"},
        {hours(24) + minutes(1), "24:01:00"},
        {hours(100), "100:00:00"},
        {seconds(-95), "0:00"},
    };
    // Hours appear from 3600 s on and are not folded into days, so 24 h 1 min reads 24:01:00.
    // Parts of a second are cut, not rounded (95.9 s is 1:35), and a negative span reads as zero.
    for (const auto& c : cases) EXPECT_EQ(TimeUtility::TimeSpanToDisplayString(c.span), c.text);
}

TEST(TimeUtility, ParsesDatesWithAZoneAsThatInstant) {
    const Engine::DateTime noonUtc = sys_days(2024y / March / 5) + hours(12);
    const struct {
        const char* text;
        Engine::DateTime expected;
    } cases[] = {
        {"2024-03-05T12:00:00Z", noonUtc},
        {"2024-03-05 12:00Z", noonUtc},
        {"2024-03-05T14:00:00+02:00", noonUtc},
        {"2024-03-05T06:30:00-0530", noonUtc},
        {"  2024-03-05T12:00:00.25Z ", noonUtc + milliseconds(250)},
        {"2024-02-29T00:00:00Z", sys_days(2024y / February / 29)},
    };
    // The offset is taken off the written time: 14:00 at +02:00 and 06:30 at -0530 are both 12:00
    // UTC.
    for (const auto& c : cases) EXPECT_EQ(TimeUtility::Parse(c.text), c.expected) << c.text;
}

TEST(TimeUtility, ParsesDatesWithoutAZoneAsLocalTime) {
    const auto local = [](int y, unsigned m, unsigned d, int h, int min, int s) {
        return TimeUtility::FromLocal(TimeUtility::LocalDateTime(local_days(year(y) / m / d)) + hours(h) +
                                      minutes(min) + seconds(s));
    };
    const struct {
        const char* text;
        Engine::DateTime expected;
    } cases[] = {
        {"2024-03-05", local(2024, 3, 5, 0, 0, 0)},           {"2024-03-05 14:30", local(2024, 3, 5, 14, 30, 0)},
        {"2024-3-5T14:30:15", local(2024, 3, 5, 14, 30, 15)}, {"03/05/2024 2:30:15 PM", local(2024, 3, 5, 14, 30, 15)},
        {"3/5/2024 12:05 am", local(2024, 3, 5, 0, 5, 0)},    {"12/31/2023", local(2023, 12, 31, 0, 0, 0)},
    };
    // Slashed dates put the month first, and 12:05 am is five past midnight, hour 0.
    for (const auto& c : cases) EXPECT_EQ(TimeUtility::Parse(c.text), c.expected) << c.text;

    // Local and back is the same instant.
    const Engine::DateTime instant = sys_days(2024y / July / 1) + hours(9) + microseconds(17);
    EXPECT_EQ(TimeUtility::FromLocal(TimeUtility::ToLocal(instant)), instant);
}

TEST(TimeUtility, TextThatIsNoDateGivesNone) {
    // Fields are checked against the calendar and the clock rather than carried over: February 30
    // does not become March 1, and 13/01/2024 is not retried with the day first.
    for (const char* text : {"", "hello", "2024-02-30", "2023-02-29", "2024-13-01", "2024-03-05 24:00",
                             "2024-03-05 10:60", "2024-03-05T10:00:00+99:00", "13/01/2024", "2024-03-05 10:00 junk",
                             "03/05/2024 13:00 PM", "2024-03-05T", "20240-03-05"})
        EXPECT_EQ(TimeUtility::Parse(text), std::nullopt) << '"' << text << '"';
}

TEST(TimeUtility, NowFollowsTheCurrentScenesClock) {
    Engine::Scene scene;
    const auto start = sys_days(2030y / January / 2) + hours(3);
    scene.time().SetFixedStart(start);
    Engine::Scene::CurrentScope context(scene);
    EXPECT_EQ(TimeUtility::Now(), start);
}

}  // namespace
