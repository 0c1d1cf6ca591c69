#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/render/Gradient.h"

namespace {

using Engine::Gradient;

TEST(GradientTest, BlendsBetweenKeysAndClampsOutside) {
    // Keys out of order are sorted.
    Gradient g({{1.0f, {0, 0, 1, 0}}, {0.0f, {1, 0, 0, 1}}, {0.5f, {0, 1, 0, 1}}});
    struct Case {
        float t;
        glm::vec4 color;
    };
    for (Case c : {Case{-1.0f, {1, 0, 0, 1}}, Case{0.0f, {1, 0, 0, 1}}, Case{0.25f, {0.5f, 0.5f, 0, 1}},
                   Case{0.5f, {0, 1, 0, 1}}, Case{0.75f, {0, 0.5f, 0.5f, 0.5f}}, Case{2.0f, {0, 0, 1, 0}}}) {
        glm::vec4 got = g.Evaluate(c.t);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.color[k], 1e-5f) << "t " << c.t << " channel " << k;
    }
    EXPECT_EQ(Gradient().Evaluate(0.3f), glm::vec4(1.0f));  // empty reads white
}

TEST(GradientTest, ReadsContentAndNamesWhereItIsWrong) {
    auto g = Gradient::FromJson(nlohmann::json::parse(R"([[0, "#FFFFFF"], [1, [1, 1, 1, 0]]])"), "fx/burst.json");
    EXPECT_NEAR(g.Evaluate(0.5f).a, 0.5f, 1e-5f);
    auto keyed = Gradient::FromJson(nlohmann::json::parse(R"({"keys": [[0, "#FF0000"]]})"), "fx/burst.json");
    EXPECT_EQ(keyed.Evaluate(0.9f), glm::vec4(1, 0, 0, 1));

    for (const char* bad : {R"([])", R"([[0]])", R"([["a", "#FFFFFF"]])", R"([[0, "white"]])", R"({"stops": []})"}) {
        try {
            Gradient::FromJson(nlohmann::json::parse(bad), "fx/burst.json: /colorOverLifetime");
            ADD_FAILURE() << bad << " was accepted";
        } catch (const Engine::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("fx/burst.json: /colorOverLifetime"), std::string::npos) << bad;
        }
    }
}

}  // namespace
