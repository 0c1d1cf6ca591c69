/*
 * Checks a colour gradient both as a function of time and as something read from JSON content. The
 * first test builds one from keys in code and samples it. The second goes through the Read helper,
 * which parses the text as if it sat at one field of a content file, so the errors can be compared
 * by file and path.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Fields.h"
#include "engine/render/Gradient.h"
#include "support/ContentChecks.h"

namespace {

using Engine::Gradient;

TEST(GradientTest, BlendsBetweenKeysAndClampsOutside) {
    // Keys out of order are sorted.
    Gradient g({{1.0f, {0, 0, 1, 0}}, {0.0f, {1, 0, 0, 1}}, {0.5f, {0, 1, 0, 1}}});
    struct Case {
        float t;
        glm::vec4 color;
    };
    // At 0.75 the time is halfway between the keys at 0.5 and 1, so green and blue are both 0.5.
    // Alpha is blended like the colours and also falls to 0.5.
    for (Case c : {Case{-1.0f, {1, 0, 0, 1}}, Case{0.0f, {1, 0, 0, 1}}, Case{0.25f, {0.5f, 0.5f, 0, 1}},
                   Case{0.5f, {0, 1, 0, 1}}, Case{0.75f, {0, 0.5f, 0.5f, 0.5f}}, Case{2.0f, {0, 0, 1, 0}}}) {
        glm::vec4 got = g.Evaluate(c.t);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.color[k], 1e-5f) << "t " << c.t << " channel " << k;
    }
    EXPECT_EQ(Gradient().Evaluate(0.3f), glm::vec4(1.0f));  // empty reads white
}

// The reader starts at /colorOverLifetime, so the paths in the error lines begin there. An empty
// result means the text was refused.
std::optional<Gradient> Read(const char* text, Engine::ContentErrors& errors) {
    const nlohmann::json j = nlohmann::json::parse(text);
    return Engine::ReadValue<Gradient>(Engine::JsonReader(j, "fx/burst.json", "/colorOverLifetime"),
                                       Engine::FieldContext{errors});
}

TEST(GradientTest, ReadsContentAndNamesWhereItIsWrong) {
    Engine::ContentErrors errors;
    auto g = Read(R"([[0, "#FFFFFF"], [1, [1, 1, 1, 0]]])", errors);
    ASSERT_TRUE(g) << errors.Text();
    EXPECT_NEAR(g->Evaluate(0.5f).a, 0.5f, 1e-5f);
    // The keys may also sit in an object under "keys". With a single key its colour holds at any
    // time.
    auto keyed = Read(R"({"keys": [[0, "#FF0000"]]})", errors);
    ASSERT_TRUE(keyed) << errors.Text();
    EXPECT_EQ(keyed->Evaluate(0.9f), glm::vec4(1, 0, 0, 1));

    const std::pair<const char*, const char*> bad[] = {
        {R"([])", "/colorOverLifetime: expected a non-empty list"},
        {R"([[0]])", "/colorOverLifetime/0: expected [time, colour]"},
        {R"([["a", "#FFFFFF"]])", "/colorOverLifetime/0/0: expected a number"},
        {R"([[0, "white"]])", "/colorOverLifetime/0/1: expected a colour"},
        {R"({"stops": []})", "/colorOverLifetime/stops: expected the field keys"}};
    for (const auto& [text, line] : bad) {
        SCOPED_TRACE(text);
        // A fresh collector for each case, so one case's error is not counted in the next.
        Engine::ContentErrors wrong;
        EXPECT_FALSE(Read(text, wrong));
        EXPECT_TRUE(TorvellaTest::OneErrorLine(wrong, {"fx/burst.json", line}));
    }
}

}  // namespace
