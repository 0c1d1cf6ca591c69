/*
 * Checks StatValue, a value that carries its own type, first in memory and then through the save
 * store. The in-memory tests mostly walk tables of inputs and expected results, so a new rule
 * usually means a new row. Arithmetic and comparison turn unsuitable type pairs into an undefined
 * or false result, while typed reads and conversions throw StatValueTypeError on them. The storage
 * tests run in a StatsWorld, whose in-memory store must be current before a value is saved or
 * loaded. They also write raw keys by hand to show how damaged entries load.
 */
#include "framework/stats/StatValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "StatsTestSupport.h"
#include "engine/core/Log.h"

namespace StatsTest {
namespace {

using Zentrova::Framework::Stats::StatValueTypeError;

// Works on its own copy, so the caller's value keeps its type. The result is undefined yet still
// holds the old payload: later tests see GetInt give 0 for it while ToString still prints 5. A
// plain StatValue() can't cover that difference.
StatValue UndefinedWith(StatValue payload) {
    payload.ResetValue();
    return payload;
}

// One row computes a op b. An undefined expected value means the pair has no result, which the
// loop checks in its own branch.
struct ArithmeticCase {
    const char* name;
    StatValue a;
    char op;
    StatValue b;
    StatValue expected;
};

// Anything other than +, - or * falls to the division branch, so a mistyped operator in a row
// divides instead of failing.
StatValue Apply(const StatValue& a, char op, const StatValue& b) {
    switch (op) {
        case '+':
            return a + b;
        case '-':
            return a - b;
        case '*':
            return a * b;
        default:
            return a / b;
    }
}

TEST(StatValueTest, ArithmeticFollowsTheTypesOfBothSides) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // Undefined is neutral for addition but not for subtraction: nothing + 4 is 4, while nothing -
    // 5 stays undefined. Integer results are held inside the int32 range instead of wrapping. The
    // smallest int over -1 would be 2147483648, one too many, so 2147483647 is expected. -7 / 2 is
    // -3.5 and drops its fraction to become -3.
    const ArithmeticCase cases[] = {
        {"undefined plus y is y", StatValue(), '+', StatValue(4), StatValue(4)},
        {"x plus undefined is x", StatValue(2.5f), '+', StatValue(), StatValue(2.5f)},
        {"undefined with a payload still adds as nothing", UndefinedWith(StatValue(9)), '+', StatValue(4),
         StatValue(4)},
        {"ints add", StatValue(10), '+', StatValue(-3), StatValue(7)},
        {"floats add", StatValue(1.25f), '+', StatValue(2.5f), StatValue(3.75f)},
        {"doubles add", StatValue(0.5), '+', StatValue(0.25), StatValue(0.75)},
        {"int plus float is undefined", StatValue(10), '+', StatValue(2.5f), StatValue()},
        {"bools do not add", StatValue(true), '+', StatValue(true), StatValue()},
        {"texts do not add", StatValue("a"), '+', StatValue("b"), StatValue()},
        {"int sum past the largest sticks there", StatValue(kMax), '+', StatValue(1), StatValue(kMax)},
        {"int sum past the smallest sticks there", StatValue(kMin), '+', StatValue(-5), StatValue(kMin)},
        {"int difference past the smallest sticks there", StatValue(kMin), '-', StatValue(1), StatValue(kMin)},
        {"int product past the largest sticks there", StatValue(kMax), '*', StatValue(-2), StatValue(kMin)},
        {"ints subtract", StatValue(3), '-', StatValue(5), StatValue(-2)},
        {"undefined minus int is undefined", StatValue(), '-', StatValue(5), StatValue()},
        {"ints multiply", StatValue(-4), '*', StatValue(6), StatValue(-24)},
        {"int times float is undefined", StatValue(2), '*', StatValue(1.5f), StatValue()},
        {"integer division truncates toward zero", StatValue(-7), '/', StatValue(2), StatValue(-3)},
        {"integer division by zero is zero", StatValue(7), '/', StatValue(0), StatValue(0)},
        {"smallest int over -1 sticks at the largest", StatValue(kMin), '/', StatValue(-1), StatValue(kMax)},
        {"floats divide", StatValue(7.0f), '/', StatValue(2.0f), StatValue(3.5f)},
        {"bools do not divide", StatValue(true), '/', StatValue(true), StatValue()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StatValue got = Apply(c.a, c.op, c.b);
        // The type is compared apart from the value, so a sum with the right number in the wrong
        // type fails with a clear message.
        EXPECT_EQ(got.type, c.expected.type);
        if (!c.expected.IsUndefined()) {
            EXPECT_EQ(got, c.expected);
        } else {
            // An undefined result must also read as the integer 0, so no operand leaks out through
            // the typed read.
            EXPECT_EQ(got.GetInt(), 0);
        }
    }
    // A float division by zero is IEEE, not an error.
    EXPECT_TRUE(std::isinf((StatValue(1.0f) / StatValue(0.0f)).GetFloat()));
}

TEST(StatValueTest, ComparisonsOnlyOrderValuesOfOneNumericType) {
    struct Case {
        const char* name;
        StatValue a, b;
        bool greater, less;
    };
    // Undefined takes part as an int: 0 > -1 holds and 0 < 3 holds, but against the float -1 both
    // directions are false. Mixed numeric types, bools and texts give false both ways too, so a
    // false a > b doesn't mean a <= b.
    const Case cases[] = {
        {"ints", StatValue(9), StatValue(7), true, false},
        {"equal ints", StatValue(7), StatValue(7), false, false},
        {"floats", StatValue(1.5f), StatValue(2.5f), false, true},
        {"doubles", StatValue(2.0), StatValue(1.0), true, false},
        {"undefined is the integer 0", StatValue(), StatValue(-1), true, false},
        {"undefined against a positive int", StatValue(), StatValue(3), false, true},
        {"undefined is no float", StatValue(), StatValue(-1.0f), false, false},
        {"int against float", StatValue(9), StatValue(1.0f), false, false},
        {"bools", StatValue(true), StatValue(false), false, false},
        {"texts", StatValue("b"), StatValue("a"), false, false},
        {"NaN orders nothing", StatValue(std::nanf("")), StatValue(1.0f), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions are checked for the same pair, which tells an unordered or equal pair
        // (false, false) from a reversed one.
        EXPECT_EQ(c.a > c.b, c.greater);
        EXPECT_EQ(c.a < c.b, c.less);
    }
}

TEST(StatValueTest, TypedReadsConvertOnlyWhatTheyMay) {
    // The fraction is cut off toward zero, so -2.7 gives -2, where rounding down would give -3.
    EXPECT_EQ(StatValue(-2.7f).GetInt(), -2);
    EXPECT_EQ(StatValue(2.7f).GetInt(), 2);
    // Casting NaN or 1e20 straight to int32_t is undefined behaviour in C++, so these reads need
    // defined answers: 0 for NaN and the largest int for a value beyond the range.
    EXPECT_EQ(StatValue(std::nanf("")).GetInt(), 0);
    EXPECT_EQ(StatValue(1e20f).GetInt(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(UndefinedWith(StatValue(5)).GetInt(), 0);
    EXPECT_EQ(UndefinedWith(StatValue(5.5f)).GetFloat(), 0.0f);
    EXPECT_EQ(StatValue(3).GetFloat(), 3.0f);
    // 0.25 is exact in both float and double, so the widened value can be compared without a
    // tolerance.
    EXPECT_EQ(StatValue(0.25f).GetDouble(), 0.25);
    EXPECT_EQ(StatValue("x").GetString(), "x");
    // A text read of an undefined value reports absence through nullopt and doesn't throw, unlike
    // the text read of an int below.
    EXPECT_EQ(StatValue().GetString(), std::nullopt);

    // Texts are not parsed, doubles are not narrowed, and ints and bools do not stand in for each
    // other. The reads are wrapped in lambdas so that they throw inside EXPECT_THROW and not while
    // the array is being built.
    const std::function<void()> mismatches[] = {
        [] { (void)StatValue(2.0).GetInt(); },   [] { (void)StatValue(true).GetInt(); },
        [] { (void)StatValue("7").GetInt(); },   [] { (void)StatValue(2.0).GetFloat(); },
        [] { (void)StatValue("7").GetFloat(); }, [] { (void)StatValue(7).GetString(); },
        [] { (void)StatValue(1).GetBool(); },    [] { (void)StatValue("x").GetDouble(); },
    };
    for (const auto& read : mismatches) EXPECT_THROW(read(), StatValueTypeError);
}

TEST(StatValueTest, SetValueTakesTheSpecifiedTypeOrTheOneOfThePayload) {
    // The same object is reused throughout, so each step also shows that the type left by the step
    // before is replaced.
    StatValue v;
    v.SetValue(int32_t{5});
    EXPECT_EQ(v, StatValue(5));
    v.SetValue(2.5f);
    EXPECT_EQ(v.type, StatValueType::Float);
    v.SetValue(std::string("hi"));
    EXPECT_EQ(v.type, StatValueType::String);
    v.SetValue(std::monostate{});
    EXPECT_EQ(v.type, StatValueType::Undefined);

    // An explicit type converts the payload: the int 5 becomes 5.0, and -2.9 becomes -2 by the
    // same cut toward zero as GetInt. A text is refused even when it spells a number.
    v.SetValue(int32_t{5}, StatValueType::Float);
    EXPECT_EQ(v, StatValue(5.0f));
    v.SetValue(-2.9f, StatValueType::Int);
    EXPECT_EQ(v, StatValue(-2));
    EXPECT_THROW(v.SetValue(std::string("5"), StatValueType::Int), StatValueTypeError);

    // Changing the type discards the old number and starts from the default of the new type, here
    // 0.0.
    v.SetType(StatValueType::Double);
    EXPECT_EQ(v, StatValue(0.0));
    // A String without a payload is a state of its own: the type says String, yet the read gives
    // nullopt, not an empty text.
    v.SetType(StatValueType::String);
    EXPECT_EQ(v.type, StatValueType::String);
    EXPECT_EQ(v.GetString(), std::nullopt);
}

TEST(StatValueTest, ToStringFormatsEachType) {
    struct Case {
        StatValue v;
        const char* format;
        const char* expected;
    };
    // N groups thousands with commas, D pads with leading zeros, and the digit sets the decimals
    // or the width. A half rounds away from zero, so 2.5 under N0 gives 3. A negative number that
    // rounds to zero loses its sign: -0.001 under F2 is 0.00. Undefined prints Null unless a
    // payload was left behind, which is then printed.
    const Case cases[] = {
        {StatValue(1234567), "", "1234567"},    {StatValue(1234567), "N0", "1,234,567"},
        {StatValue(-1234), "N0", "-1,234"},     {StatValue(42), "D5", "00042"},
        {StatValue(7.5f), "", "7.5"},           {StatValue(0.1f), "", "0.1"},
        {StatValue(2.5f), "N0", "3"},           {StatValue(1234.5f), "N1", "1,234.5"},
        {StatValue(-0.001f), "F2", "0.00"},     {StatValue(2.0 / 3.0), "F3", "0.667"},
        {StatValue(true), "", "True"},          {StatValue(false), "", "False"},
        {StatValue("text"), "", "text"},        {StatValue(), "", "Null"},
        {UndefinedWith(StatValue(5)), "", "5"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.ToString(c.format), c.expected) << c.expected;
}

// GoogleTest builds a new fixture for every test, so each storage test starts with an empty store
// and keys can't leak between tests.
class StatValueStorageTest : public ::testing::Test {
protected:
    StatsWorld world;
};

TEST_F(StatValueStorageTest, EveryTypeComesBackAsSaved) {
    const StatValue values[] = {StatValue(-12),  StatValue(2.5f),    StatValue(1e-9),
                                StatValue(true), StatValue("seven"), StatValue()};
    // All values go through the one key K, so each save must replace a payload of another type.
    // The undefined value comes last and must not bring back the text saved before it.
    for (const StatValue& v : values) {
        SCOPED_TRACE(StatValue::TypeName(v.type));
        StatValue::Save(v, "K");
        EXPECT_EQ(StatValue::Load("K"), v);
        // The type is stored as the number of its enumerator under the key plus "Type".
        // Renumbering StatValueType would therefore change the meaning of existing saves.
        EXPECT_EQ(world.saves().LoadInt("KType"), static_cast<int>(v.type));
    }
}

TEST_F(StatValueStorageTest, UndefinedWritesOnlyItsTypeAndBadStoredFormsLoadAsUndefined) {
    StatValue::Save(StatValue(), "A");
    EXPECT_EQ(world.saves().LoadInt("AType"), 0);
    // The payload key must be absent, not present with a zero, so an undefined value can be told
    // from a saved 0.
    EXPECT_FALSE(world.saves().Exists("A"));

    world.saves().SaveInt("BType", 2);  // says Float, holds an int
    world.saves().SaveInt("B", 3);
    world.saves().SaveInt("CType", 9);  // no such type
    world.saves().SaveInt("C", 3);
    world.saves().SaveInt("DType", 1);  // no payload
    world.saves().SaveInt("E", 3);      // no type
    for (const char* key : {"B", "C", "D", "E", "Missing"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(StatValue::Load(key).IsUndefined());
    }
}

TEST_F(StatValueStorageTest, ListsKeepTheFirstElementsTypeAndAnEmptyListWritesNothing) {
    // The first element is a float, so the int 2 is stored as 2.0 and comes back as a float.
    StatValue::SaveArray({StatValue(1.5f), StatValue(2), StatValue(3.5f)}, "L");
    EXPECT_EQ(world.saves().LoadInt("LType"), static_cast<int>(StatValueType::Float));
    auto loaded = StatValue::LoadArray("L");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, (std::vector<StatValue>{StatValue(1.5f), StatValue(2.0f), StatValue(3.5f)}));

    // Saving an empty list leaves the earlier entry alone, so the three elements from above still
    // load. It can't be used to clear a key.
    StatValue::SaveArray({}, "L");
    EXPECT_EQ(StatValue::LoadArray("L")->size(), 3u);

    // M has a type but no elements, N has elements under type 0 (Undefined), and O has elements
    // but no type key. All of them load as nullopt, not as an empty list.
    world.saves().SaveInt("MType", 1);
    world.saves().SaveIntArray("M", std::vector<int32_t>{});
    world.saves().SaveInt("NType", 0);
    world.saves().SaveIntArray("N", std::vector<int32_t>{1});
    world.saves().SaveIntArray("O", std::vector<int32_t>{1});
    for (const char* key : {"M", "N", "O", "Missing"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(StatValue::LoadArray(key), std::nullopt);
    }
    // Elements take their type from what is stored, whatever the type key says.
    world.saves().SaveInt("PType", 2);
    // Type 2 means Float, yet the stored ints load as ints. The single-value Load treats the same
    // mismatch differently and gives undefined, as key B shows in the test before.
    world.saves().SaveIntArray("P", std::vector<int32_t>{4, 5});
    EXPECT_EQ(*StatValue::LoadArray("P"), (std::vector<StatValue>{StatValue(4), StatValue(5)}));
}

}  // namespace
}  // namespace StatsTest
