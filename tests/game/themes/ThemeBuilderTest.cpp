/*
 * Checks how the theme builder picks a theme, applies it to a scene and hands out what gameplay
 * asks for: the figure, block names, materials and colours. The scene tests make themes in memory
 * from a minimal JSON theme plus a patch, give them to a builder component before it wakes, and
 * have them applied on the first frame; later calls switch the theme, and the tests look at what
 * changed and what stayed. The builder is also reachable through a global instance, so each of
 * these scenes holds one builder. The catalogue tests instead load theme files through a bare
 * builder outside a scene.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Image.h"
#include "game/fx/BlockLook.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeBuilder.h"
#include "game/themes/ThemeRecolor.h"
#include "game/themes/ThemeTestSupport.h"
#include "modules/character/CharacterItem.h"
#include "support/ContentChecks.h"

namespace {

using Zentrova::Torvella::Themes::Theme;
using Zentrova::Torvella::Themes::ThemeBuilder;

// A character of a category, wearing the shared figure.
std::shared_ptr<const Zentrova::Module::Character::CharacterItem> OfCategory(int category) {
    auto c = std::make_shared<Zentrova::Module::Character::CharacterItem>();
    c->CategoryInt = category;
    c->Model = "Player";
    return c;
}

// Builds a valid theme and overrides some of its fields. merge_patch merges objects key by key but
// replaces arrays whole, so a patch with stackObjects set to one name leaves that one block, not
// one more beside the defaults. A null value in a patch would remove the key.
std::shared_ptr<Theme> MakeTheme(int id, nlohmann::json patch = nlohmann::json::object()) {
    nlohmann::json j = ThemeTestSupport::MinimalTheme(id);
    j.merge_patch(patch);
    return ThemeTestSupport::Read(j, "content/themes/test.json");
}

// A scene with a camera and a renderer, and a builder whose themes are set by
// the test (so it does not read the catalogue).
class ThemeBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Random::Global().Seed(1234);
        render = scene.AddSystem<Engine::RenderSystem>(scene);
        camera = scene.CreateObject("Main Camera")->AddComponent<Engine::Camera>();
        camera->isMain = true;
        camera->transform().SetPosition({0, 8, -25});
    }
    // The object is inactive while the component is added, so the builder does not wake before its
    // themes are set; activating it afterwards wakes it with the list in place. The scene owns the
    // builder, and the returned pointer is valid until its object is destroyed.
    ThemeBuilder* AddBuilder(std::vector<std::shared_ptr<Theme>> themes) {
        Engine::GameObject* o = scene.CreateObject("ThemeBuilder");
        o->SetActive(false);
        auto* b = o->AddComponent<ThemeBuilder>();
        b->themes = std::move(themes);
        o->SetActive(true);
        return b;
    }
    Engine::Scene scene;
    Engine::RenderSystem* render = nullptr;
    Engine::Camera* camera = nullptr;
};

TEST_F(ThemeBuilderTest, FirstFrameAppliesThemeZeroAndPlacesTheFigure) {
    ThemeBuilder* b = AddBuilder({MakeTheme(0, {{"environmentObjects", {"Ground"}}}),
                                  MakeTheme(1, {{"fogColor", "#102030"}, {"environmentObjects", {"Ground"}}})});
    int created = 0;
    b->onFigureCreated = [&](Engine::GameObject&) { ++created; };
    EXPECT_EQ(ThemeBuilder::instance.Get(), b);
    EXPECT_EQ(Zentrova::Torvella::Gameplay::GameplayLinks::theme, b);
    scene.Frame(1.0 / 60.0);

    EXPECT_EQ(b->getActiveTheme(), b->themes[0]);
    EXPECT_EQ(b->defaultCameraPosition, glm::vec3(0, 8, -25));
    EXPECT_EQ(render->settings().fogColor, b->themes[0]->fogColor);
    EXPECT_EQ(render->settings().skybox, b->themes[0]->skybox);
    Engine::GameObject* env = scene.Find("Environment");
    ASSERT_NE(env, nullptr);
    ASSERT_NE(env->transform().Find("Ground"), nullptr);

    Engine::Weak<Engine::GameObject> first = b->currentFigure;
    Engine::GameObject* figure = first.Get();
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->name(), "Player");
    EXPECT_EQ(figure->transform().localPosition(), glm::vec3(0, 0, -8.7f));
    EXPECT_EQ(figure->transform().localEulerAngles(), glm::vec3(0, 180, 0));
    EXPECT_EQ(created, 1);

    // A new figure replaces the old one; a theme change replaces the decorations.
    b->setCharacter();
    b->handleTheme(false, true, OfCategory(1));
    scene.Frame(1.0 / 60.0);
    EXPECT_FALSE(first);
    EXPECT_TRUE(b->currentFigure);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(render->settings().fogColor, b->themes[1]->fogColor);
    // env was found before the theme change and is still used here: the Environment parent is kept
    // and only its children are replaced. Both themes list Ground, so a count of 1 shows that the
    // old one was removed and not joined by a second.
    EXPECT_EQ(env->transform().childCount(), 1);
    scene.Destroy(&b->gameObject());
    scene.Frame(1.0 / 60.0);
    EXPECT_FALSE(ThemeBuilder::instance);
    EXPECT_EQ(Zentrova::Torvella::Gameplay::GameplayLinks::theme, nullptr);
}

TEST_F(ThemeBuilderTest, CategoryIndexIsClampedAndTestThemeOverridesOnlyIndexChanges) {
    ThemeBuilder* b = AddBuilder({MakeTheme(0), MakeTheme(1), MakeTheme(2)});
    scene.Frame(1.0 / 60.0);
    // Three themes make 0 to 2 the valid range, so category 3 becomes 2 and -4 becomes 0.
    b->handleTheme(false, true, OfCategory(3));
    EXPECT_EQ(b->getTheme(), 2);
    EXPECT_EQ(b->getActiveTheme(), b->themes[2]);
    b->handleTheme(false, true, OfCategory(-4));
    EXPECT_EQ(b->getTheme(), 0);

    // testTheme replaces what is shown when the theme comes from the category, while the index
    // still follows the category: index 1, but testTheme on screen. A theme passed to setTheme
    // directly is shown as it is.
    b->testTheme = MakeTheme(7);
    b->handleTheme(false, true, OfCategory(1));
    EXPECT_EQ(b->getTheme(), 1);
    EXPECT_EQ(b->getActiveTheme(), b->testTheme);
    b->setTheme(b->themes[2]);
    EXPECT_EQ(b->getActiveTheme(), b->themes[2]);
}

TEST_F(ThemeBuilderTest, ThemeStringPutsInTheThemeNumber) {
    ThemeBuilder* b = AddBuilder({MakeTheme(0), MakeTheme(1)});
    // The number put in is currentThemeIdx + 1, so index 0 gives theme1 and index 1 gives theme2.
    // Each {X} in the text is replaced, and text without one comes back unchanged.
    EXPECT_EQ(ThemeBuilder::ThemeString("theme{X}Cheer"), "theme1Cheer");
    b->currentThemeIdx = 1;
    EXPECT_EQ(ThemeBuilder::ThemeString("theme{X}Death{X}"), "theme2Death2");
    EXPECT_EQ(ThemeBuilder::ThemeString("Jump"), "Jump");
}

TEST_F(ThemeBuilderTest, BlockDrawsAvoidTheLastPickAndSidesDrawFromTheirOwnLists) {
    ThemeBuilder* b = AddBuilder({MakeTheme(0, {{"leftStackObjects", {"L1", "L2"}}, {"rightStackObjects", {"R"}}}),
                                  MakeTheme(1, {{"stackObjects", {"Only"}}})});
    scene.Frame(1.0 / 60.0);
    // Two templates: a repeat needs five equal draws in a row (about 1 in 32).
    int repeats = 0;
    std::string last = b->getRandomThemeBlock();
    for (int i = 0; i < 3200; ++i) {
        std::string next = b->getRandomThemeBlock();
        ASSERT_TRUE(next == "Block" || next == "BlockAlt");
        EXPECT_EQ(b->lastBlock, next);
        repeats += next == last;
        last = next;
    }
    // With a chance of 1 in 32, 3200 draws give about 100 repeats with a spread of roughly 10, so
    // 40 to 170 leaves ample room for chance. Draws without any retry would repeat about 1600
    // times, and a strict ban on repeats would give 0; both fall outside.
    EXPECT_GT(repeats, 40);
    EXPECT_LT(repeats, 170);

    EXPECT_TRUE(b->HasDirectionBlocks());
    for (int i = 0; i < 20; ++i) {
        std::string l = b->getDirectionBlock(-1);
        EXPECT_TRUE(l == "L1" || l == "L2");
        EXPECT_EQ(b->getDirectionBlock(1), "R");
        EXPECT_EQ(b->getDirectionBlock(0), "R");
    }

    // This theme has no side lists, so a direction request gives an empty string, and
    // HasDirectionBlocks tells the caller so beforehand. With a single block name the retry for a
    // different one has to give up and return the repeat.
    b->setTheme(b->themes[1]);
    EXPECT_FALSE(b->HasDirectionBlocks());
    EXPECT_EQ(b->getDirectionBlock(-1), "");
    EXPECT_EQ(b->getRandomThemeBlock(), "Only");
    EXPECT_EQ(b->getRandomThemeBlock(), "Only");
}

TEST_F(ThemeBuilderTest, RandomThemeComesFromTheUnlockedOnesOrChangesNothing) {
    ThemeBuilder* b = AddBuilder({MakeTheme(0), MakeTheme(1), MakeTheme(2)});
    scene.Frame(1.0 / 60.0);
    // The function is asked by theme ID. setTheme(nullptr) means a random choice among the themes
    // it accepts, here 0 and 2.
    b->isThemeUnlocked = [](int id) { return id != 1; };
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 60; ++i) {
        b->setTheme(nullptr);
        seen[b->getActiveTheme()->ID] = true;
    }
    EXPECT_TRUE(seen[0] && seen[2]);
    EXPECT_FALSE(seen[1]);

    auto shown = b->getActiveTheme();
    b->isThemeUnlocked = [](int) { return false; };
    Engine::LogCapture log;
    b->setTheme(nullptr);
    EXPECT_EQ(b->getActiveTheme(), shown);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
}

TEST_F(ThemeBuilderTest, CameraDecorationsKeepTheirAuthoredPlaceRelativeToTheCamera) {
    // The camera also carries the run's score: a theme change must not take it away.
    Engine::GameObject* score = scene.CreateObject("Score", &camera->transform());
    ThemeBuilder* b = AddBuilder({MakeTheme(0, {{"cameraObjects", {"Cloud"}}})});
    scene.RegisterTemplate("Cloud", [](Engine::Scene& s, Engine::Transform* parent) {
        Engine::GameObject* o = s.CreateObject("Cloud", parent);
        // The template is authored in scene coordinates, and the builder turns that into an offset
        // from the camera's starting place: (0, 10, -20) minus (0, 8, -25) is (0, 2, 5).
        o->transform().SetLocalPosition({0, 10, -20});
        return o;
    });
    scene.Frame(1.0 / 60.0);
    Engine::Transform* cloud = camera->transform().Find("Cloud");
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->localPosition(), glm::vec3(0, 2, 5));

    // Applying the same theme again still rebuilds its decorations. Two children, Score and one
    // Cloud, show that the old Cloud was removed and that an object the builder did not create was
    // left alone.
    b->setTheme(b->themes[0]);
    scene.Frame(1.0 / 60.0);
    EXPECT_EQ(camera->transform().childCount(), 2);
    EXPECT_EQ(camera->transform().Find("Score"), &score->transform());
    EXPECT_NE(camera->transform().Find("Cloud"), nullptr);
}

TEST_F(ThemeBuilderTest, BlocksGetTheThemeMaterialAndKeepTheirColourVariant) {
    ThemeBuilder* b = AddBuilder({MakeTheme(0)});
    scene.Frame(1.0 / 60.0);
    Engine::GameObject* alt = scene.Instantiate("BlockAlt");
    Engine::GameObject* plain = scene.CreateObject("Plain");
    auto* plainRenderer = plain->AddComponent<Engine::MeshRenderer>();
    b->ApplyBlockMaterial(*alt);
    b->ApplyBlockMaterial(*plain);
    EXPECT_EQ(alt->GetComponent<Engine::MeshRenderer>()->sharedMaterial(), b->themes[0]->platformMaterials[1]);
    EXPECT_EQ(plainRenderer->sharedMaterial(), b->getPlatformMaterial());
    EXPECT_EQ(alt->GetComponent<Zentrova::Torvella::FX::BlockLook>()->colorIndex(), 1);

    // The pattern drifts on the shared materials and stays within 0..1.
    float before = b->getPlatformMaterial()->GetFloat("_UVOffset");
    for (int i = 0; i < 30; ++i) scene.Frame(1.0 / 60.0);
    float after = b->getPlatformMaterial()->GetFloat("_UVOffset");
    EXPECT_NE(before, after);
    // Starting just under 1 makes the next frame's step cross the upper end. A value that wraps
    // comes out near 0; one that was clamped or left to grow would stay above 0.5.
    b->getPlatformMaterial()->SetFloat("_UVOffset", 0.9999f);
    scene.Frame(1.0 / 60.0);
    EXPECT_LT(b->getPlatformMaterial()->GetFloat("_UVOffset"), 0.5f);
}

// A screen registers its accent graphics itself: each once, coloured at once, and
// recoloured by every theme after; one that is gone is dropped.
TEST_F(ThemeBuilderTest, AccentGraphicsRegisteredByTheScreensFollowTheTheme) {
    ThemeBuilder* b = AddBuilder({MakeTheme(0, {{"levelCompleteColor", "#FF6F61"}}),
                                  MakeTheme(1, {{"levelCompleteColor", "#2F80D1"}})});
    scene.Frame(1.0 / 60.0);
    auto* solid = scene.CreateObject("Play")->AddComponent<Engine::Image>(glm::vec4(1.0f));
    auto* faint = scene.CreateObject("Ring")->AddComponent<Engine::Image>(glm::vec4(1.0f, 1.0f, 1.0f, 0.4f));
    b->RegisterUiColor(solid);
    b->RegisterUiColor(faint);
    b->RegisterUiColor(solid);
    EXPECT_EQ(b->uiColor.size(), 2u);
    EXPECT_EQ(glm::vec3(solid->color()), glm::vec3(0xFF, 0x6F, 0x61) / 255.0f);
    b->setTheme(b->themes[1]);
    // Colours are the hex bytes divided by 255, so 0x2F is 47 / 255, about 0.18. Only red, green
    // and blue come from the theme: solid keeps alpha 1 and faint keeps 0.4.
    EXPECT_EQ(solid->color(), glm::vec4(glm::vec3(0x2F, 0x80, 0xD1) / 255.0f, 1.0f));
    EXPECT_EQ(faint->color(), glm::vec4(glm::vec3(0x2F, 0x80, 0xD1) / 255.0f, 0.4f));
    scene.Destroy(&faint->gameObject());
    scene.Frame(1.0 / 60.0);
    b->setTheme(b->themes[0]);
    EXPECT_EQ(b->uiColor.size(), 1u);
    // The player's theme is the one of the current category, whatever is on screen.
    EXPECT_EQ(b->PlayerTheme(), b->themes[0]);
    b->setTheme(b->themes[1]);
    EXPECT_EQ(b->PlayerTheme(), b->themes[0]);
}

TEST_F(ThemeBuilderTest, CatalogueWithABrokenThemeKeepsPositionsAndLogsTheFile) {
    ThemeTestSupport::ScratchContent content;
    for (const char* f :
         {"templates/blocks.json", "templates/environment.json", "templates/figure.json", "anim/figure.json"})
        content.CopyShipped(f);
    content.Write("themes/a.json", ThemeTestSupport::MinimalTheme(0).dump());
    nlohmann::json broken = ThemeTestSupport::MinimalTheme(1);
    broken.erase("Color1");
    content.Write("themes/b.json", broken.dump());
    content.Write("themes/c.json", ThemeTestSupport::MinimalTheme(5).dump());  // id not its position
    content.Write("themes/catalogue.json",
                  R"({"themes": ["themes/a.json", "themes/b.json", "themes/c.json"], "characterModel": "Player"})");

    Engine::ContentErrors errors;
    ThemeBuilder loader;
    EXPECT_FALSE(loader.LoadCatalogue(ThemeBuilder::kCatalogueFile, errors));
    // A false result does not mean an empty list. Categories index into the themes by position, so
    // a bad entry is filled with a fallback instead of being dropped, which would shift the ones
    // after it. The fallback takes the ID of its place, here 1.
    ASSERT_EQ(loader.themes.size(), 3u);
    EXPECT_EQ(loader.themes[0]->name, "Test 0");
    EXPECT_EQ(loader.themes[1]->name, "Fallback");
    EXPECT_EQ(loader.themes[1]->ID, 1);
    EXPECT_EQ(loader.themes[2]->name, "Fallback");
    ASSERT_EQ(errors.size(), 2u) << errors.Text();
    // Each line names the file to correct: a missing field is reported in the theme's own file,
    // but an ID that does not match its position is reported in the catalogue, because c.json is
    // valid by itself. Positions count from 0.
    EXPECT_EQ(errors.lines()[0], "content/themes/b.json: /Color1: expected a colour, found nothing (missing)");
    EXPECT_EQ(errors.lines()[1],
              "content/themes/catalogue.json: /themes/2: expected a theme whose ID is its position 2 (its ID is 5), "
              "found the text \"themes/c.json\"");

    // The loader still holds three themes from the call above. An unreadable catalogue must
    // replace them with a single fallback, so that there is still a theme at index 0.
    content.Write("themes/catalogue.json", "[broken");
    Engine::ContentErrors unreadable;
    EXPECT_FALSE(loader.LoadCatalogue(ThemeBuilder::kCatalogueFile, unreadable));
    EXPECT_TRUE(TorvellaTest::OneErrorLine(unreadable, {"content/themes/catalogue.json: not valid JSON"}));
    ASSERT_EQ(loader.themes.size(), 1u);
    EXPECT_EQ(loader.themes[0]->name, "Fallback");
}

TEST(ThemeCatalogueTest, ShippedCatalogueLoadsCompletely) {
    Engine::ContentErrors errors;
    ThemeBuilder loader;
    EXPECT_TRUE(loader.LoadCatalogue(ThemeBuilder::kCatalogueFile, errors)) << errors.Text();
    EXPECT_FALSE(loader.themes.empty());
    EXPECT_EQ(loader.testTheme, nullptr);
}

}  // namespace

namespace {

// The score's texts and sprites, the score effects and the accent graphics of the
// menus take the theme's colours; the accent keeps each graphic's own alpha.
TEST_F(ThemeBuilderTest, ScoreAndAccentGraphicsTakeTheThemesColours) {
    using Engine::GameObject;
    auto* canvas = scene.CreateObject("Menu");
    auto* play = scene.CreateObject("Play", &canvas->transform())->AddComponent<Engine::Image>();
    play->SetColor({1, 1, 1, 0.5f});
    GameObject* column = scene.CreateObject("BestColumn", &canvas->transform());
    auto* value = scene.CreateObject("Value", &column->transform())->AddComponent<Engine::Image>();
    auto* score = scene.CreateObject("Score", &camera->transform())->AddComponent<Engine::TextMesh>();
    auto* sprite = scene.CreateObject("ScoreSprite")
                       ->AddComponent<Engine::MeshRenderer>(
                           Engine::Mesh::Quad(), Engine::Material::Create(Engine::ShaderKind::Unlit, "Sprite"));
    auto* particles = scene.CreateObject("Burst")->AddComponent<Engine::ParticleSystem>();

    ThemeBuilder* b = AddBuilder({MakeTheme(0, {{"scoreCounterColor", "#FFD166"},
                                                {"scoreCounterShadowColor", "#11223380"},
                                                {"levelCompleteColor", "#3D7BE0"}}),
                                  MakeTheme(1, {{"levelCompleteColor", "#A66CFF"}})});
    b->scoreCounter = score;
    b->scoreImages = {sprite};
    b->scoreParticles = {particles};
    // The paths start below the canvas Menu. The last one matches nothing and must cost only a
    // warning; the other two are still coloured.
    b->uiColorPaths = {"Play", "BestColumn/Value", "BestColumn/Nothing"};
    Engine::LogCapture log;
    scene.Frame(1.0 / 60.0);
    EXPECT_TRUE(log.Contains("no interface graphic at \"BestColumn/Nothing\""));
    const Theme& t = *b->themes[0];
    EXPECT_EQ(score->color, t.scoreCounterColor);
    EXPECT_EQ(score->shadowColor, t.scoreCounterShadowColor);
    EXPECT_EQ(sprite->material()->color(), glm::vec4(glm::vec3(t.scoreCounterColor), 1.0f));
    EXPECT_EQ(particles->startColor.min, glm::vec4(glm::vec3(t.scoreCounterColor), 1.0f));
    EXPECT_EQ(play->color(), glm::vec4(glm::vec3(t.levelCompleteColor), 0.5f));
    EXPECT_EQ(value->color(), glm::vec4(glm::vec3(t.levelCompleteColor), 1.0f));

    b->setTheme(b->themes[1]);
    // The alpha is still 0.5 after a second theme, so it is carried over and not multiplied in
    // again, which would give 0.25.
    EXPECT_EQ(play->color(), glm::vec4(glm::vec3(b->themes[1]->levelCompleteColor), 0.5f));
}

// A sprite tinted with the sky's top colour of the theme on screen, keeping its alpha.
TEST_F(ThemeBuilderTest, ThemeRecolorTintsWithTheSkyTop) {
    AddBuilder({MakeTheme(0, {{"Color1", "#204060"}})});
    scene.Frame(1.0 / 60.0);
    auto* o = scene.CreateObject("Backdrop");
    auto* image = o->AddComponent<Engine::Image>();
    image->SetColor({1, 1, 1, 0.25f});
    o->AddComponent<Zentrova::Torvella::Themes::ThemeRecolor>();
    // The component was added after the theme had been applied, so it cannot wait for a theme
    // change; this frame is where it must pick up the colour.
    scene.Frame(1.0 / 60.0);
    EXPECT_EQ(image->color(), glm::vec4(glm::vec3(ThemeBuilder::instance->getActiveTheme()->Color1), 0.25f));
}

}  // namespace
