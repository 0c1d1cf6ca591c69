/*
 * Checks arithmetic that stops at the ends of its type where plain operators would overflow,
 * conversions from float to integer that do the same, and a range check that swaps a bad value for
 * a fallback and logs it. The first two are tables of ready results compared in a loop; the last
 * reads the lines caught by a LogCapture.
 */
#include "engine/core/SafeMath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/core/Log.h"

namespace {

namespace SafeMath = Engine::SafeMath;
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// The call is made while the table is built, so got already holds the result and the loop only
// compares. The name tells which row failed.
struct IntCase {
    const char* name;
    int32_t got;
    int32_t expected;
};

TEST(SafeMathTest, IntegerResultsStickAtTheEndsOfTheRange) {
    // Only results that do not fit are moved to an end: kMax + kMin is -1 and stays. 65536 * 65536
    // is 2^32, which would wrap to 0 in 32 bits, and kMin / -1 is 2^31, one above kMax.
    const IntCase cases[] = {
        {"add in range", SafeMath::Add(40, 2), 42},
        {"add past the top", SafeMath::Add(kMax, 1), kMax},
        {"add past the bottom", SafeMath::Add(kMin, -1), kMin},
        {"add the two ends", SafeMath::Add(kMax, kMin), -1},
        {"sub in range", SafeMath::Sub(3, 5), -2},
        {"sub past the bottom", SafeMath::Sub(kMin, 1), kMin},
        {"sub past the top", SafeMath::Sub(0, kMin), kMax},
        {"mul in range", SafeMath::Mul(-4, 6), -24},
        {"mul past the top", SafeMath::Mul(65536, 65536), kMax},
        {"mul of two negatives past the top", SafeMath::Mul(kMin, -1), kMax},
        {"mul past the bottom", SafeMath::Mul(kMax, -2), kMin},
        {"negate the bottom", SafeMath::Negate(kMin), kMax},
        {"negate", SafeMath::Negate(7), -7},
        {"div truncates", SafeMath::Div(-7, 2), -3},
        {"div by zero", SafeMath::Div(7, 0), 0},
        {"div of the bottom by -1", SafeMath::Div(kMin, -1), kMax},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
    // Unsigned results stop at zero and at the top too.
    EXPECT_EQ(SafeMath::Sub(2u, 3u), 0u);
    EXPECT_EQ(SafeMath::Add(std::numeric_limits<uint32_t>::max(), 1u), std::numeric_limits<uint32_t>::max());
}

TEST(SafeMathTest, FloatsBecomeIntegersWithoutLeavingTheRange) {
    // Just below 2^31 floats lie 128 apart, so 2147483520 is the last one that fits and must come
    // through unchanged. -2^31 is exactly a float and is inside the range.
    const IntCase cases[] = {
        {"truncates toward zero", SafeMath::ToInt<int32_t>(-2.9f), -2},
        {"NaN", SafeMath::ToInt<int32_t>(std::numeric_limits<float>::quiet_NaN()), 0},
        {"+inf", SafeMath::ToInt<int32_t>(std::numeric_limits<float>::infinity()), kMax},
        {"-inf", SafeMath::ToInt<int32_t>(-std::numeric_limits<double>::infinity()), kMin},
        // The largest int is not a float: 2147483647 as a float is 2^31, one too many.
        {"largest int as a float", SafeMath::ToInt<int32_t>(static_cast<float>(kMax)), kMax},
        {"largest float below 2^31", SafeMath::ToInt<int32_t>(2147483520.0f), 2147483520},
        {"smallest int as a float", SafeMath::ToInt<int32_t>(static_cast<float>(kMin)), kMin},
        {"just inside as a double", SafeMath::ToInt<int32_t>(2147483646.99), 2147483646},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
    EXPECT_EQ(SafeMath::ToInt<int64_t>(1e300), std::numeric_limits<int64_t>::max());
}

TEST(SafeMathTest, AValueOutOfRangeIsReplacedAndLoggedOnce) {
    Engine::LogCapture log;
    EXPECT_EQ(SafeMath::InRange(7, 1, 10, 1, "SafeMathTest.Level"), 7);
    EXPECT_EQ(log.Lines().size(), 0u);
    // The arguments are value, low, high, fallback and key. The result is the fallback, not the
    // nearest end: 99 gives 1, not 10.
    EXPECT_EQ(SafeMath::InRange(-3, 1, 10, 1, "SafeMathTest.Level"), 1);
    EXPECT_EQ(SafeMath::InRange(99, 1, 10, 1, "SafeMathTest.Level"), 1);
    // The call with 99 added no line, since its key had already been reported with -3.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, "SafeMathTest.Level = -3 lies outside 1 to 10; using 1");
    // Another key has its own line.
    EXPECT_EQ(SafeMath::InRange(0.5f, 1.0f, 2.0f, 1.0f, "SafeMathTest.Scale"), 1.0f);
    EXPECT_EQ(log.Lines().size(), 2u);
}

}  // namespace
