// Authored numbers that do not fit what they are read as, and curve keys of the wrong
// kind: each is a content error naming the file and the path, never a wrapped value,
// an infinity or an exception of the JSON library.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Curve.h"
#include "engine/core/Random.h"

namespace {

struct BadNumber {
    const char* name;
    const char* json;
    std::function<void(const nlohmann::json&)> read;
    const char* message;
};

void ReadInt(const nlohmann::json& j) {
    (void)Engine::JsonReader(j, "c.json").Int("n");
}

// A curve read as content reads it; its lines (one, when it is wrong) as the error.
std::function<void(const nlohmann::json&)> ReadCurve(const char* file) {
    return [file](const nlohmann::json& j) {
        Engine::ContentErrors errors;
        (void)Engine::Curve::Read(Engine::JsonReader(j, file), errors);
        if (!errors.empty()) throw Engine::ContentError(errors.Text());
    };
}

TEST(ContentNumbersTest, NumbersThatDoNotFitAndWrongTangentsAreContentErrors) {
    const BadNumber cases[] = {
        {"int above 32 bits", R"({"n": 4294967297})", ReadInt, "c.json: /n: expected a whole number, found 4294967297"},
        {"int below 32 bits", R"({"n": -2147483649})", ReadInt,
         "c.json: /n: expected a whole number, found -2147483649"},
        {"int with a default", R"({"n": 18446744073709551615})",
         [](const nlohmann::json& j) { (void)Engine::JsonReader(j, "c.json").Int("n", 1); },
         "c.json: /n: expected a whole number, found 18446744073709551615"},
        {"float beyond float", R"({"f": 1e39})",
         [](const nlohmann::json& j) { (void)Engine::JsonReader(j, "c.json").Float("f"); },
         "c.json: /f: expected a number, found 1e+39"},
        {"vector element beyond float", R"({"v": [0, 1e39, 0]})",
         [](const nlohmann::json& j) { (void)Engine::JsonReader(j, "c.json").Vec3("v"); },
         "c.json: /v: expected [x, y, z] numbers, found an array [0, 1e+39, 0]"},
        {"curve tangent as a list", R"({"keys": [[0, 0, [1], 0], [1, 1]]})", ReadCurve("content/ui/curves.json"),
         "content/ui/curves.json: /keys/0/2: expected a number, \"inf\" or \"step\", found an array [1]"},
        {"curve tangent as a text", R"({"keys": [[0, 0, 0, "steep"]]})", ReadCurve("c.json"),
         "c.json: /keys/0/3: expected a number, \"inf\" or \"step\", found the text \"steep\""},
        {"curve time beyond float", R"({"keys": [[1e39, 0]]})", ReadCurve("c.json"),
         "c.json: /keys/0/0: expected a number, found 1e+39"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto j = nlohmann::json::parse(c.json);
        try {
            c.read(j);
            ADD_FAILURE() << "read without an error";
        } catch (const Engine::ContentError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // What fits still reads, a step tangent included.
    EXPECT_EQ(Engine::JsonReader(nlohmann::json::parse(R"({"n": -2147483648})"), "c.json").Int("n"),
              std::numeric_limits<int>::min());
    const nlohmann::json stepped = nlohmann::json::parse(R"({"keys": [[0, 0, 0, "step"], [1, 1]]})");
    Engine::ContentErrors errors;
    auto step = Engine::Curve::Read(Engine::JsonReader(stepped, "c.json"), errors);
    ASSERT_TRUE(step) << errors.Text();
    EXPECT_EQ(step->Evaluate(0.5f), 0.0f);
}

// Authored reward ranges can span every int: the draw must stay inside it.
TEST(ContentNumbersTest, RandomRangesAsWideAsTheIntRangeStayInside) {
    Engine::Random random(3);
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    bool negative = false, positive = false;
    for (int i = 0; i < 200; ++i) {
        const int v = random.Range(kMin, kMax);
        EXPECT_LT(v, kMax);
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

}  // namespace
