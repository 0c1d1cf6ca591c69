/*
 * Checks how a theme is read from JSON and where its colours go afterwards. The first test walks
 * the real catalogue; the others start from the minimal valid theme of the test support and vary
 * it. Faulty descriptions must give no theme and an error naming the place. The last tests follow
 * the colours out of the theme, into the scene's render settings and into its materials.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Content.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeTestSupport.h"
#include "support/ContentChecks.h"

namespace {

using Zentrova::Torvella::Themes::Theme;

// Reads a description that must be refused. A theme coming back fails the test here, so the caller
// only has to judge the errors.
Engine::ContentErrors LoadErrors(const nlohmann::json& j) {
    Engine::ContentErrors errors;
    EXPECT_EQ(Theme::FromJson(Engine::JsonReader(j, "content/themes/test.json"), errors), nullptr);
    return errors;
}

// The shipped themes are what the game shows: each must load with the values
// the renderer and the spawner need.
TEST(ThemeContentTest, ShippedThemesLoadWithEverythingTheSceneNeeds) {
    nlohmann::json catalogue = Engine::Content::Load("themes/catalogue.json");
    // A missing or empty list would skip the loop and let the test pass with nothing checked.
    ASSERT_FALSE(catalogue["themes"].empty());
    for (size_t i = 0; i < catalogue["themes"].size(); ++i) {
        std::string file = catalogue["themes"][i].get<std::string>();
        SCOPED_TRACE(file);
        auto t = ThemeTestSupport::Load(file);
        // The ID must equal the theme's place in the catalogue, counted from 0, so moving an entry
        // means renumbering the themes it shifts.
        EXPECT_EQ(t->ID, static_cast<int>(i));
        ASSERT_TRUE(t->platformMaterial);
        EXPECT_EQ(t->platformMaterials.front(), t->platformMaterial);
        EXPECT_EQ(t->platformMaterial->GetColor("_Color1"), t->PlatformColor1);
        EXPECT_EQ(t->platformMaterial->GetColor("_Color2"), t->PlatformColor2);
        EXPECT_FALSE(t->stackObjects.empty());
        // The fog melts the tower's foot into the sky: it must be the sky's lower colour.
        EXPECT_EQ(t->fogColor, t->Color3);
        ASSERT_TRUE(t->skybox);
        EXPECT_EQ(t->skybox->GetColor("_TopColor"), t->Color1);
        EXPECT_EQ(t->skybox->GetColor("_BottomColor"), t->Color3);
    }
}

TEST(ThemeContentTest, ColoursFieldsAndPaletteAreReadAsAuthored) {
    nlohmann::json j = ThemeTestSupport::MinimalTheme(3);
    // Eight digits carry alpha in the last two: hex 80 is 128, so alpha is 128/255, about 0.5.
    j["Color1"] = "#FF000080";
    // Three channels without alpha are accepted; alpha becomes 1.
    j["fogColor"] = {0.25, 0.5, 0.75};
    j["palette"] = {{"dust", "#FFFFFF"}};
    auto t = ThemeTestSupport::Read(j, "content/themes/test.json");
    EXPECT_EQ(t->ID, 3);
    EXPECT_NEAR(t->Color1.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(t->fogColor, glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
    // The horizon follows the fog unless authored.
    EXPECT_EQ(t->skyHorizonColor, t->fogColor);
    EXPECT_EQ(t->NamedColor("dust"), glm::vec4(1.0f));
    // The lookup also knows the theme's own colour fields; a name it does not find gives an empty
    // optional.
    EXPECT_EQ(t->NamedColor("PlatformColor2"), t->PlatformColor2);
    EXPECT_FALSE(t->NamedColor("nope").has_value());
    // The variant swaps the two block colours.
    ASSERT_EQ(t->platformMaterials.size(), 2u);
    EXPECT_EQ(t->platformMaterials[1]->GetColor("_Color1"), t->PlatformColor2);
    // Indexes outside the list still give a material: with two of them, 3 gives the second and -2
    // the first.
    EXPECT_EQ(t->PlatformMaterial(3), t->platformMaterials[1]);
    EXPECT_EQ(t->PlatformMaterial(-2), t->platformMaterials[0]);
    EXPECT_EQ(t->spriteGradientMaterial, nullptr);
}

TEST(ThemeContentTest, BadThemeFilesNameTheFileAndThePath) {
    struct Case {
        const char* what;
        const char* patch;  // merged into a valid theme
        const char* path;   // expected in the message
    };
    const Case cases[] = {
        {"missing colour", R"({"Color1": null})", "/Color1"},
        {"not a colour", R"({"PlatformColor1": "#GG0000"})", "/PlatformColor1"},
        {"channel out of range", R"({"fogColor": [2, 0, 0]})", "/fogColor"},
        {"negative id", R"({"ID": -1})", "/ID"},
        {"no blocks", R"({"stackObjects": []})", "/stackObjects"},
        {"block name not a text", R"({"stackObjects": ["Block", 3]})", "/stackObjects/1"},
        {"variant names no colour", R"({"platformMaterial": {"variants": [["PlatformColor1", "Colour9"]]}})",
         "/platformMaterial/variants/0/1"},
        {"pattern out of range", R"({"platformMaterial": {"pattern": 4}})", "/platformMaterial/pattern"},
        {"bad palette entry", R"({"palette": {"dust": "white"}})", "/palette/dust"},
        {"zero light direction", R"({"lighting": {"lightDirection": [0, 0, 0]}})", "/lighting/lightDirection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json j = ThemeTestSupport::MinimalTheme();
        // A merge patch overwrites only the keys it names, and null removes a key, which is how
        // Color1 goes missing. Arrays are replaced whole.
        j.merge_patch(nlohmann::json::parse(c.patch));
        // The colon ends the path, so an error at /stackObjects/1 cannot pass for one at
        // /stackObjects.
        EXPECT_TRUE(TorvellaTest::OneErrorLine(LoadErrors(j), {"content/themes/test.json", std::string(c.path) + ":"}));
    }
}

TEST(ThemeContentTest, AppliesSkyFogAndLightToTheSceneSettings) {
    nlohmann::json j = ThemeTestSupport::MinimalTheme();
    j["lighting"] = {{"lightDirection", {0, -2, 0}}, {"lightColor", "#FF0000"}, {"ambientSkyColor", "#0000FF"}};
    auto t = ThemeTestSupport::Read(j, "content/themes/test.json");
    Engine::RenderSettings s;
    t->ApplyTo(s);
    EXPECT_EQ(s.fogColor, t->fogColor);
    EXPECT_EQ(s.skybox, t->skybox);
    EXPECT_EQ(s.SkyTop(), t->Color1);
    EXPECT_EQ(s.SkyBottom(), t->Color3);
    // The authored direction has length 2 and arrives normalised: (0, -2, 0) / 2 = (0, -1, 0).
    EXPECT_EQ(s.lightDirection, glm::vec3(0, -1, 0));
    EXPECT_EQ(s.lightColor, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(s.ambientSkyColor, glm::vec4(0, 0, 1, 1));
}

// The block materials are shared assets: a recoloured theme recolours every
// block using them, variants included.
TEST(ThemeContentTest, RefreshingMaterialsFollowsChangedColours) {
    auto t = ThemeTestSupport::Read(ThemeTestSupport::MinimalTheme(), "content/themes/test.json");
    t->PlatformColor1 = glm::vec4(0.1f, 0.2f, 0.3f, 1.0f);
    t->Color1 = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    t->RefreshMaterials();
    EXPECT_EQ(t->platformMaterial->GetColor("_Color1"), t->PlatformColor1);
    // The variant lists PlatformColor2 first and PlatformColor1 second, so the new PlatformColor1
    // must turn up in its _Color2.
    EXPECT_EQ(t->platformMaterials[1]->GetColor("_Color2"), t->PlatformColor1);
    EXPECT_EQ(t->skybox->GetColor("_TopColor"), t->Color1);
}

}  // namespace
