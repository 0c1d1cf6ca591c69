/*
 * Checks that JSON object templates turn into working scene objects, and that bad template files
 * are reported and left out. The fixture tests load the shipped daybreak theme, build a template
 * library for it and register that library with a scene; they then instantiate templates by name,
 * run frames at 1/60 s and look at components, materials and captured log lines. Most of the other
 * tests use small inline JSON with a minimal theme. The order is theme first, then library, then
 * objects, because template colours and materials come from the theme the library was built with.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/TweenAnimation.h"
#include "game/fx/BlockLook.h"
#include "game/fx/PerfectJumpParticles.h"
#include "game/themes/TemplateLibrary.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeTestSupport.h"
#include "support/ContentChecks.h"

namespace {

using Zentrova::Torvella::Themes::TemplateLibrary;
using Zentrova::Torvella::Themes::Theme;

// Depth-first search below t, returning the first match or nullptr. The start object itself is not
// compared, and a child is checked before its own descendants, so with duplicate names the one met
// first on that walk wins.
Engine::Transform* FindDeep(Engine::Transform& t, std::string_view name) {
    for (Engine::Transform* c : t.children()) {
        if (c->gameObject().name() == name) return c;
        if (Engine::Transform* d = FindDeep(*c, name)) return d;
    }
    return nullptr;
}

// Gives each test a fresh scene with the shipped templates registered. Members are destroyed in
// reverse order of declaration, so the library goes first, then the scene with its objects, and
// this reference to the theme last.
class ShippedTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        theme = ThemeTestSupport::Load("themes/daybreak.json");
        scene.AddSystem<Engine::RenderSystem>(scene);
        library = ThemeTestSupport::Templates(*theme);
        // Register comes last: the tests look names up in the scene, and the library has to be
        // filled from the theme before it can hand them over.
        library.Register(scene);
    }
    std::shared_ptr<Theme> theme;
    Engine::Scene scene;
    TemplateLibrary library;
};

// Gameplay instantiates these by name; each must build headless without a
// warning (a track or a particle path naming nothing would warn).
TEST_F(ShippedTemplatesTest, EveryGameTemplateInstantiatesCleanly) {
    for (const char* name : {"Block", "BlockAlt", "Coin", "Player", "Ground", "PerfectBurst", "LandingDust",
                             "FeverEffect", "Fireworks", "BonusText"}) {
        SCOPED_TRACE(name);
        Engine::LogCapture log;
        ASSERT_TRUE(scene.HasTemplate(name));
        Engine::GameObject* o = scene.Instantiate(name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->name(), name);
        EXPECT_TRUE(o->activeInHierarchy());
        // One frame runs before the log is counted, so a warning raised during the first update is
        // caught as well as one raised while building.
        scene.Frame(1.0 / 60.0);
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning) + log.Count(Engine::LogLevel::Error), 0);
    }
}

TEST_F(ShippedTemplatesTest, FigureHasBodyEyesAnimatorStatesAndShadow) {
    Engine::LogCapture log;
    Engine::GameObject* figure = scene.Instantiate("Player");
    Engine::Transform* body = figure->transform().Find("Body");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->Find("EyeL"), nullptr);
    ASSERT_NE(body->Find("EyeR"), nullptr);
    // Gameplay slides the eyes sideways: they start apart, level, in front of the body.
    glm::vec3 l = body->Find("EyeL")->localPosition(), r = body->Find("EyeR")->localPosition();
    EXPECT_GT(std::abs(l.x - r.x), 0.2f);
    EXPECT_FLOAT_EQ(l.y, r.y);
    EXPECT_GT(l.z, 0.0f);

    auto* animator = figure->GetComponent<Engine::Animator>();
    ASSERT_NE(animator, nullptr);
    for (const char* state : {"Idle", "Jump", "Celebration", "Land"}) EXPECT_TRUE(animator->HasState(state)) << state;
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_NE(figure->GetComponent<Engine::BlobShadow>(), nullptr);
    EXPECT_FALSE(log.Contains("names no object"));
}

// The figure's clips drive the body about its feet: whatever a clip does, it
// ends with the feet on the ground and the eyes open (a clip that leaves a
// channel behind would freeze a blink or a hop when the next state starts).
TEST_F(ShippedTemplatesTest, EveryFigureClipKeepsFeetPlantedAndEyesOpenAtItsEnds) {
    Engine::ContentErrors errors;
    auto controller = Engine::AnimatorController::Load("anim/figure.json", errors);
    EXPECT_TRUE(errors.empty()) << errors.Text();
    // Without this check an empty controller would skip the loop and pass with nothing tested.
    ASSERT_FALSE(controller->states().empty());
    for (const auto& [name, clip] : controller->states()) {
        SCOPED_TRACE(name);
        bool hasHeight = false;
        for (const Engine::AnimationTrack& t : clip.tracks) {
            if (t.path == "Body" && t.channel == Engine::AnimChannel::LocalPositionY) {
                hasHeight = true;
                // The curve is sampled at clip.length, its last moment, where the height must be
                // back to 0. hasHeight makes a clip without a Body height track fail too, since
                // such a clip would not write the height and could keep the one left by the state
                // before it.
                EXPECT_FLOAT_EQ(t.curve.Evaluate(clip.length), 0.0f);
            }
        }
        EXPECT_TRUE(hasHeight);
        for (const char* eye : {"Body/EyeL", "Body/EyeR"}) {
            bool found = false;
            for (const Engine::AnimationTrack& t : clip.tracks)
                if (t.path == eye && t.channel == Engine::AnimChannel::LocalScaleY) found = true;
            EXPECT_TRUE(found) << eye;
        }
    }
}

// The block's pivot is on the tower axis; its body, 1 high with its bottom at
// the pivot, lies out at radius 8.7, so a half turn puts it under the figure.
TEST_F(ShippedTemplatesTest, BlockBodyLiesAtTheTowerRadiusAndSharesTheThemeMaterial) {
    Engine::GameObject* a = scene.Instantiate("Block");
    Engine::GameObject* b = scene.Instantiate("BlockAlt");
    auto* ra = a->GetComponent<Engine::MeshRenderer>();
    auto* rb = b->GetComponent<Engine::MeshRenderer>();
    ASSERT_TRUE(ra && rb);
    // These are mesh-space bounds, before the object's transform, so they show where the vertices
    // were authored: centre at z 8.7, bottom at y 0 and height 1.
    const Engine::Bounds& local = ra->mesh()->bounds();
    EXPECT_NEAR(local.center.z, 8.7f, 1e-4);
    EXPECT_NEAR(local.min().y, 0.0f, 1e-4);
    EXPECT_NEAR(local.size().y, 1.0f, 1e-4);
    // Turning 180 degrees about y maps (x, z) to (-x, -z), so a centre at z 8.7 lands at -8.7 and
    // x stays 0. The tolerance is wider than above because the rotation adds float rounding.
    a->transform().SetLocalEulerAngles({0, 180, 0});
    EXPECT_NEAR(ra->bounds().center.z, -8.7f, 1e-3);
    EXPECT_NEAR(ra->bounds().center.x, 0.0f, 1e-3);

    // One mesh for every block (one batch); the two colourings are the theme's shared materials.
    EXPECT_EQ(ra->mesh(), rb->mesh());
    EXPECT_EQ(ra->sharedMaterial(), theme->platformMaterials[0]);
    EXPECT_EQ(rb->sharedMaterial(), theme->platformMaterials[1]);
    a->GetComponent<Zentrova::Torvella::FX::BlockLook>()->SetColorIndex(1);
    EXPECT_EQ(ra->sharedMaterial(), theme->platformMaterials[1]);
}

TEST_F(ShippedTemplatesTest, CoinCarriesItsPickupBurstAsAChildParticleSystem) {
    Engine::GameObject* coin = scene.Instantiate("Coin");
    Engine::ParticleSystem* burst = nullptr;
    for (Engine::Transform* c : coin->transform().children())
        if (auto* ps = c->gameObject().GetComponent<Engine::ParticleSystem>()) burst = ps;
    ASSERT_NE(burst, nullptr);
    EXPECT_FALSE(burst->isPlaying());
    EXPECT_NE(coin->GetComponentInChildren<Engine::MeshRenderer>(), nullptr);
}

TEST_F(ShippedTemplatesTest, PerfectBurstHasAStagePerStreakStage) {
    Engine::GameObject* burst = scene.Instantiate("PerfectBurst");
    auto* p = burst->GetComponent<Zentrova::Torvella::FX::PerfectJumpParticles>();
    ASSERT_NE(p, nullptr);
    ASSERT_GE(p->particles.size(), 3u);
    for (const auto& ps : p->particles) EXPECT_TRUE(ps);
}

// The bonus text is replayed by restarting its tween animations: it must rise,
// pop and fade out each time, from where it was placed.
TEST_F(ShippedTemplatesTest, BonusTextRisesAndFadesEachTimeItsTweensRestart) {
    Engine::GameObject* bonus = scene.Instantiate("BonusText");
    auto* text = bonus->GetComponentInChildren<Engine::TextMesh>();
    ASSERT_NE(text, nullptr);
    Engine::Transform& label = text->transform();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Restart has to bring the alpha back as well as the motion: round 0 ends below 0.05, so
        // the check for more than 0.9 early in round 1 fails if the fade is not reset.
        for (auto* t : Engine::TweenAnimation::On(*bonus, {}, true)) t->Restart();
        // Six frames at 1/60 s are 0.1 s, when the text must still be nearly opaque. The 90 frames
        // after that bring the total to 1.6 s, by which time it must have risen more than 0.5
        // further and faded out.
        for (int i = 0; i < 6; ++i) scene.Frame(1.0 / 60.0);
        EXPECT_GT(text->color.a, 0.9f);
        float early = label.localPosition().y;
        for (int i = 0; i < 90; ++i) scene.Frame(1.0 / 60.0);
        EXPECT_GT(label.localPosition().y, early + 0.5f);
        EXPECT_LT(text->color.a, 0.05f);
    }
}

// When no theme file can be read the game runs on the built-in theme: every
// template must still build with its colours.
TEST(TemplateLibraryTest, FallbackThemeBuildsEveryShippedTemplate) {
    auto fallback = Theme::Fallback();
    TemplateLibrary library = ThemeTestSupport::Templates(*fallback);
    // The same template names must come out for either theme; a template that failed to build
    // against the fallback colours would be absent here.
    EXPECT_EQ(library.Names(), ThemeTestSupport::Templates(*ThemeTestSupport::Load("themes/daybreak.json")).Names());
    for (const std::string& name : fallback->stackObjects) EXPECT_TRUE(library.Has(name)) << name;
    for (const std::string& name : fallback->environmentObjects) EXPECT_TRUE(library.Has(name)) << name;
}

// One row of the table below: a template list with a single mistake, and the JSON pointer at which
// the loader must report it. The what text only labels the failure output.
struct BadTemplate {
    const char* what;
    const char* templates;  // the "templates" list of the file
    const char* path;       // expected in the message
};

// Each row must give one error line with the file name and the pointer. Array positions count from
// 0, so the second of two templates called A is reported at /templates/1/name, and a mistake in a
// child is reported at the child, as in /templates/0/children/0/material/color. A missing field is
// reported at the place where it should have been.
TEST(TemplateLibraryTest, BadTemplateFilesNameTheFileAndThePath) {
    const BadTemplate cases[] = {
        {"misspelt key", R"([{"name": "A", "partcles": {}}])", "/templates/0/partcles"},
        {"no name", R"([{"position": [0, 0, 0]}])", "/templates/0/name"},
        {"unknown shape", R"([{"name": "A", "mesh": {"shape": "cone"}, "material": {}}])", "/templates/0/mesh/shape"},
        {"mesh without material", R"([{"name": "A", "mesh": {"shape": "box"}}])", "/templates/0/material"},
        {"unknown theme colour", R"([{"name": "A", "children": [{"name": "B", "mesh": {"shape": "box"},
           "material": {"color": "theme:sunset"}}]}])",
         "/templates/0/children/0/material/color"},
        {"bad particle value", R"([{"name": "A", "particles": {"startLifetime": [0, 1]}}])",
         "/templates/0/particles/startLifetime"},
        {"unknown component", R"([{"name": "A", "components": [{"type": "Wobble"}]}])",
         "/templates/0/components/0/type"},
        {"duplicate name", R"([{"name": "A"}, {"name": "A"}])", "/templates/1/name"},
        {"missing animator file", R"([{"name": "A", "animator": "anim/none.json"}])", "/templates/0/animator"},
    };
    auto theme = ThemeTestSupport::Read(ThemeTestSupport::MinimalTheme(), "content/themes/test.json");
    for (const BadTemplate& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json j = {{"templates", nlohmann::json::parse(c.templates)}};
        TemplateLibrary library;
        Engine::ContentErrors errors;
        EXPECT_FALSE(library.Add(Engine::JsonReader(j, "content/templates/test.json"), *theme, errors));
        // The colon after the pointer fixes where it ends: "/templates/0/name:" does not match a
        // message about a longer path that begins the same way.
        EXPECT_TRUE(TorvellaTest::OneErrorLine(errors, {"content/templates/test.json", std::string(c.path) + ":"}));
        // A file is taken whole or not at all. In the duplicate name row the first A is valid by
        // itself, yet it must not stay in the library.
        EXPECT_TRUE(library.Names().empty());
    }
}

// One broken file costs only its own templates, with a clear error line.
TEST(TemplateLibraryTest, ABrokenFileIsReportedAndTheOthersStillLoad) {
    ThemeTestSupport::ScratchContent content;
    content.Write("templates/good.json", R"({"templates": [{"name": "Good",
        "mesh": {"shape": "sphere", "radius": 0.5}, "material": {"color": "theme:ground"}}]})");
    content.Write("templates/broken.json", R"({"templates": [{"name": "Broken", "colour": 1}]})");
    content.Write("templates/notjson.json", "{ nope");
    auto theme = ThemeTestSupport::Read(ThemeTestSupport::MinimalTheme(), "content/themes/test.json");
    Engine::ContentErrors errors;
    TemplateLibrary library = TemplateLibrary::LoadAll(*theme, errors);
    EXPECT_TRUE(library.Has("Good"));
    EXPECT_FALSE(library.Has("Broken"));
    ASSERT_EQ(errors.size(), 2u) << errors.Text();
    EXPECT_NE(errors.Text().find(
                  "content/templates/broken.json: /templates/0/colour: expected one of the fields name, position"),
              std::string::npos)
        << errors.Text();
    EXPECT_NE(errors.Text().find("content/templates/notjson.json: not valid JSON"), std::string::npos) << errors.Text();

    Engine::Scene scene;
    library.Register(scene);
    Engine::GameObject* good = scene.Instantiate("Good");
    ASSERT_NE(good, nullptr);
    auto* r = good->GetComponent<Engine::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sharedMaterial()->color(), *theme->NamedColor("ground"));
}

// Templates are built for a theme: the same file read for two themes gives
// each its own colours, and instances of one template share its material.
TEST(TemplateLibraryTest, ThemeColoursAreResolvedPerThemeAndShared) {
    // The colour object names a theme colour and adjusts it: brightness multiplies red, green and
    // blue, and alpha replaces the opacity. A channel of 0.4 with brightness 0.5 becomes 0.2, and
    // the alpha becomes 0.5 whatever the theme's colour had.
    nlohmann::json file = nlohmann::json::parse(R"({"templates": [{"name": "Puff",
        "mesh": {"shape": "sphere", "radius": 0.3},
        "material": {"color": {"theme": "ground", "alpha": 0.5, "brightness": 0.5}, "blend": "alpha"}}]})");
    nlohmann::json a = ThemeTestSupport::MinimalTheme(), b = ThemeTestSupport::MinimalTheme(1);
    b["palette"]["ground"] = "#204060";
    auto ta = ThemeTestSupport::Read(a, "a.json");
    auto tb = ThemeTestSupport::Read(b, "b.json");
    TemplateLibrary la, lb;
    ThemeTestSupport::Add(la, file, "content/templates/puff.json", *ta);
    ThemeTestSupport::Add(lb, file, "content/templates/puff.json", *tb);
    Engine::Scene scene;
    auto* first = la.Build("Puff", scene)->GetComponent<Engine::MeshRenderer>();
    auto* second = la.Build("Puff", scene)->GetComponent<Engine::MeshRenderer>();
    auto* other = lb.Build("Puff", scene)->GetComponent<Engine::MeshRenderer>();
    EXPECT_EQ(first->sharedMaterial(), second->sharedMaterial());
    glm::vec4 ground = *ta->NamedColor("ground");
    EXPECT_EQ(first->sharedMaterial()->color(), glm::vec4(glm::vec3(ground) * 0.5f, 0.5f));
    glm::vec4 otherGround = *tb->NamedColor("ground");
    EXPECT_EQ(other->sharedMaterial()->color(), glm::vec4(glm::vec3(otherGround) * 0.5f, 0.5f));
    // Geometry does not depend on the theme, so even two libraries share one mesh for the same
    // shape and radius; only the materials differ.
    EXPECT_EQ(first->mesh(), other->mesh());
}

// An object that starts hidden stays hidden, and everything below a template
// wakes only once the whole hierarchy exists.
TEST(TemplateLibraryTest, InactiveChildrenStayInactiveAndPosesAreAuthored) {
    nlohmann::json file = nlohmann::json::parse(R"({"templates": [{"name": "Root", "position": [1, 2, 3],
        "rotation": [0, 90, 0], "scale": 2, "children": [
            {"name": "Hidden", "active": false, "scale": [1, 2, 3]},
            {"name": "Shown"}]}]})");
    auto theme = ThemeTestSupport::Read(ThemeTestSupport::MinimalTheme(), "t.json");
    TemplateLibrary library;
    ThemeTestSupport::Add(library, file, "content/templates/root.json", *theme);
    Engine::Scene scene;
    Engine::GameObject* root = library.Build("Root", scene);
    EXPECT_EQ(root->transform().localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(root->transform().localEulerAngles(), glm::vec3(0, 90, 0));
    EXPECT_EQ(root->transform().localScale(), glm::vec3(2));
    Engine::Transform* hidden = FindDeep(root->transform(), "Hidden");
    ASSERT_NE(hidden, nullptr);
    // activeSelf reads the object's own flag, while activeInHierarchy for Shown also needs the
    // root above it to be active.
    EXPECT_FALSE(hidden->gameObject().activeSelf());
    EXPECT_EQ(hidden->localScale(), glm::vec3(1, 2, 3));
    EXPECT_TRUE(FindDeep(root->transform(), "Shown")->gameObject().activeInHierarchy());
}

}  // namespace
