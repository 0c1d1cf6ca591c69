/*
 * Builds the player figure and two effects from the daybreak theme's templates and steps frames to
 * check how their components behave together. The animator's state steers the figure: the landing
 * squash and the shadow's ground height both depend on whether it is in Jump. The effects are
 * checked through particle counts and active flags, after short runs that give them time to emit
 * or die out.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "game/fx/EffectPlayer.h"
#include "game/fx/LandingSquash.h"
#include "game/fx/PerfectJumpParticles.h"
#include "game/themes/TemplateLibrary.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeTestSupport.h"

namespace {

namespace FX = Zentrova::Torvella::FX;
using Zentrova::Torvella::Themes::TemplateLibrary;
using Zentrova::Torvella::Themes::Theme;

// The effect components as the shipped templates set them up.
class EffectComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.AddSystem<Engine::RenderSystem>(scene);
        library = ThemeTestSupport::Templates(*ThemeTestSupport::Load("themes/daybreak.json"));
    }
    void Run(float seconds) {
        // The 0.5 rounds to the nearest whole frame, so 0.05 s is 3 frames at 60 a second even if
        // the product comes out a little low.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) scene.Frame(1.0 / 60.0);
    }
    Engine::Scene scene;
    TemplateLibrary library;
};

TEST_F(EffectComponentsTest, FigureSquashesOnlyWhenItTouchesDownFromAJump) {
    Engine::GameObject* figure = library.Build("Player", scene);
    auto* animator = figure->GetComponent<Engine::Animator>();
    auto* squash = figure->GetComponent<FX::LandingSquash>();
    ASSERT_TRUE(animator && squash);
    EXPECT_FALSE(squash->Land());  // standing: a contact is not a landing
    EXPECT_EQ(animator->currentState(), "Idle");

    animator->Play("Jump");
    Run(0.3f);
    // Land answers true here because the figure is in Jump; the same call was refused in Idle.
    EXPECT_TRUE(squash->Land());
    EXPECT_EQ(animator->currentState(), "Land");
    // The squash flattens the body at once and settles back into idle.
    Run(0.05f);
    EXPECT_LT(figure->transform().Find("Body")->localScale().y, 0.9f);
    Run(0.5f);
    EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(EffectComponentsTest, ShadowStaysOnTheGroundWhileTheFigureIsInTheAir) {
    Engine::GameObject* figure = library.Build("Player", scene);
    auto* shadow = figure->GetComponent<Engine::BlobShadow>();
    auto* animator = figure->GetComponent<Engine::Animator>();
    ASSERT_TRUE(shadow && animator);
    figure->transform().SetPosition({0, 5, -8.7f});
    Run(0.05f);
    EXPECT_TRUE(shadow->useGroundHeight);
    EXPECT_FLOAT_EQ(shadow->groundHeight, 5.0f);

    // In Jump the ground height stays at the take-off height, 5, although the figure is at 6.2. It
    // drops with the feet once they are lower, so a figure at 3 gives 3.
    animator->Play("Jump");
    figure->transform().SetPosition({0, 6.2f, -8.7f});
    Run(0.05f);
    EXPECT_FLOAT_EQ(shadow->groundHeight, 5.0f);
    // Knocked off the tower: the shadow never floats above the feet.
    figure->transform().SetPosition({0, 3.0f, -8.7f});
    Run(0.05f);
    EXPECT_FLOAT_EQ(shadow->groundHeight, 3.0f);
}

TEST_F(EffectComponentsTest, PerfectBurstPlaysOneClampedStageAtATime) {
    Engine::GameObject* burst = library.Build("PerfectBurst", scene);
    auto* p = burst->GetComponent<FX::PerfectJumpParticles>();
    ASSERT_NE(p, nullptr);
    const int last = static_cast<int>(p->particles.size()) - 1;
    struct Case {
        int asked, shown;
    };
    // 7 asks past the last stage and -3 before the first. Going from one case to the next without
    // a rebuild also checks that the stage shown before is switched off.
    for (Case c : {Case{7, last}, Case{-3, 0}, Case{1, 1}}) {
        SCOPED_TRACE(c.asked);
        p->PlayParticles(c.asked);
        for (int k = 0; k <= last; ++k) {
            Engine::ParticleSystem* ps = p->particles[static_cast<size_t>(k)].Get();
            EXPECT_EQ(ps->gameObject().activeInHierarchy(), k == c.shown);
        }
        Engine::GameObject& stage = p->particles[static_cast<size_t>(c.shown)]->gameObject();
        Run(0.05f);
        // The stage's layers (ring and sparks) play together.
        for (auto* ps : stage.GetComponentsInChildren<Engine::ParticleSystem>()) EXPECT_GT(ps->particleCount(), 0);
    }
}

TEST_F(EffectComponentsTest, ReusedEffectsPlayAgainEachTimeTheyAreShown) {
    Engine::GameObject* dust = library.Build("LandingDust", scene);
    auto* ps = dust->GetComponent<Engine::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    Run(0.1f);
    EXPECT_GT(ps->particleCount(), 0);
    Run(1.5f);
    EXPECT_FALSE(dust->GetComponent<FX::EffectPlayer>()->IsAlive());

    dust->SetActive(false);
    // Switching the object off and on is how a finished effect is used again; it has to emit
    // without being rebuilt.
    dust->SetActive(true);
    Run(0.1f);
    EXPECT_GT(ps->particleCount(), 0);

    // An effect made per use removes itself once it has played out.
    dust->GetComponent<FX::EffectPlayer>()->destroyWhenDone = true;
    // A raw pointer would dangle once the effect destroys itself; the weak one turns empty, which
    // is what the test looks for.
    Engine::Weak<Engine::GameObject> weak(dust);
    Run(2.0f);
    EXPECT_FALSE(weak);
}

}  // namespace
