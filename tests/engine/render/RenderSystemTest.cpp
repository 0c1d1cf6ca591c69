#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace {

using namespace Engine;

TEST(RenderSystemTest, ARendererAddedLaterFindsTheRenderersAlreadyThere) {
    Scene scene;
    auto* r = scene.CreateObject("Block")->AddComponent<MeshRenderer>(Mesh::Cube(), Material::Create(ShaderKind::Lit));
    scene.CreateObject("Hidden")->AddComponent<MeshRenderer>(Mesh::Cube())->SetEnabled(false);
    auto* render = scene.AddSystem<RenderSystem>(scene);
    ASSERT_EQ(render->meshRenderers().size(), 1u);
    EXPECT_EQ(render->meshRenderers()[0], r);
    // No camera: nothing is visible, nothing breaks.
    scene.Frame(1.0 / 60);
    EXPECT_EQ(render->stats().visibleRenderers, 0);
    EXPECT_FALSE(r->isVisible());
    EXPECT_FALSE(render->graphicsEnabled());
}

TEST(RenderSystemTest, HeadlessItNeverTurnsDrawingOn) {
    ASSERT_FALSE(Graphics::Available());
    Scene scene;
    auto* render = scene.AddSystem<RenderSystem>(scene);
    LogCapture log;
    render->EnableGraphics([] { return glm::ivec2(540, 960); });
    EXPECT_FALSE(render->graphicsEnabled());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    bool overlayRan = false;
    render->AddOverlayPass([&](int, int) { overlayRan = true; });
    scene.CreateObject("Camera")->AddComponent<Camera>();
    scene.Frame(1.0 / 60);
    EXPECT_FALSE(overlayRan);
    Texture atlas(64, 64);
    EXPECT_EQ(atlas.GlHandle(), 0u);
}

TEST(RenderSystemTest, OverlayPassesCanBeRemoved) {
    Scene scene;
    auto* render = scene.AddSystem<RenderSystem>(scene);
    int a = render->AddOverlayPass([](int, int) {});
    int b = render->AddOverlayPass([](int, int) {});
    EXPECT_NE(a, b);
    render->RemoveOverlayPass(a);
    render->RemoveOverlayPass(a);  // twice is harmless
    render->RemoveOverlayPass(b);
}

TEST(BlobShadowTest, FadesAndShrinksWithHeightAboveTheGround) {
    Scene scene;
    auto* figure = scene.CreateObject("Figure");
    auto* shadow = figure->AddComponent<BlobShadow>();
    shadow->radius = 1.0f;
    shadow->opacity = 0.4f;
    shadow->fadeHeight = 4.0f;
    shadow->useGroundHeight = true;
    shadow->groundHeight = 10.0f;
    struct Case {
        float height;
        float opacity;
    };
    for (Case c : {Case{10.0f, 0.4f}, Case{12.0f, 0.2f}, Case{14.0f, 0.0f}, Case{30.0f, 0.0f}, Case{9.0f, 0.0f}}) {
        figure->transform().SetPosition({1, c.height, 2});
        EXPECT_NEAR(shadow->ShadowOpacity(), c.opacity, 1e-5f) << "at height " << c.height;
    }
    figure->transform().SetPosition({1, 12, 2});
    EXPECT_EQ(shadow->ShadowCenter(), glm::vec3(1, 10 + shadow->offset, 2));  // on the ground, not at the figure
    EXPECT_LT(shadow->ShadowRadius(), 1.0f);
    figure->transform().SetPosition({1, 10, 2});
    EXPECT_NEAR(shadow->ShadowRadius(), 1.0f, 1e-5f);
}

}  // namespace
