/*
 * Checks what the render system does when there is no graphics context: which renderers it lists,
 * that drawing stays off, and that overlay passes and preview requests are still handled. Results
 * are read from counters, callbacks and returned values, since there are no pixels to look at.
 * Scene frames drive the system, and a queued preview gets its answer in one. The last two tests
 * need no render system: they check the geometry of the preview camera and of the blob shadow
 * directly.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PreviewRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace {

using namespace Engine;

TEST(RenderSystemTest, ARendererAddedLaterFindsTheRenderersAlreadyThere) {
    Scene scene;
    auto* r = scene.CreateObject("Block")->AddComponent<MeshRenderer>(Mesh::Cube(), Material::Create(ShaderKind::Lit));
    // Disabled before the system exists, so the system must list one renderer and leave this one
    // out.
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
    // Everything below rests on there being no graphics, so the test stops here if there are.
    ASSERT_FALSE(Graphics::Available());
    Scene scene;
    auto* render = scene.AddSystem<RenderSystem>(scene);
    // The capture has to exist before EnableGraphics, whose refusal is the one warning counted.
    LogCapture log;
    render->EnableGraphics([] { return glm::ivec2(540, 960); });
    EXPECT_FALSE(render->graphicsEnabled());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    bool overlayRan = false;
    render->AddOverlayPass([&](int, int) { overlayRan = true; });
    // With a camera in the scene, the overlay's silence cannot be put down to having no view to
    // draw.
    scene.CreateObject("Camera")->AddComponent<Camera>();
    scene.Frame(1.0 / 60);
    EXPECT_FALSE(overlayRan);
    // Zero is OpenGL's name for no texture, so creating one here made no GL object.
    Texture atlas(64, 64);
    EXPECT_EQ(atlas.GlHandle(), 0u);
}

TEST(RenderSystemTest, OverlayPassesCanBeRemoved) {
    Scene scene;
    auto* render = scene.AddSystem<RenderSystem>(scene);
    int a = render->AddOverlayPass([](int, int) {});
    int b = render->AddOverlayPass([](int, int) {});
    // Removal goes by this number, so two passes must not share one even when their functions do
    // the same.
    EXPECT_NE(a, b);
    render->RemoveOverlayPass(a);
    render->RemoveOverlayPass(a);  // twice is harmless
    render->RemoveOverlayPass(b);
}

TEST(RenderSystemTest, HeadlessPreviewsAreAnsweredNotDrawn) {
    Scene scene;
    auto* render = scene.AddSystem<RenderSystem>(scene);
    auto* figure = scene.CreateObject("Figure");
    figure->AddComponent<MeshRenderer>(Mesh::Cube(), Material::Create(ShaderKind::Lit));
    std::vector<bool> heard;
    render->RenderPreview(*figure, PreviewView{}, std::make_shared<Texture>(8, 8), [&](bool d) { heard.push_back(d); });
    // This request is made second but answered first, inside the call. The one with a texture
    // waits in the queue, which is why one answer and one pending preview are seen together.
    render->RenderPreview(*figure, PreviewView{}, nullptr, [&](bool d) { heard.push_back(d); });
    EXPECT_EQ(heard, (std::vector<bool>{false}));  // no target: at once
    EXPECT_EQ(render->pendingPreviews(), 1u);
    // The frame must answer the waiting request even though nothing can be drawn, or its caller
    // would never hear back.
    scene.Frame(1.0 / 60);
    EXPECT_EQ(heard, (std::vector<bool>{false, false}));
    EXPECT_EQ(render->pendingPreviews(), 0u);
}

TEST(PreviewCameraTest, FramesTheBoundsInTheMiddleFromTheSubjectsFront) {
    // The box is 2 wide, 4 high and 1 deep, centred on (10, 2, 0); being off the origin, it shows
    // whether the camera really aims at the bounds.
    const glm::vec3 lo(9, 0, -0.5f), hi(11, 4, 0.5f);
    PreviewView straight;
    straight.yaw = 0;
    straight.pitch = 0;
    straight.margin = 1.0f;
    // The box stays as it is and only the front turns: at 90 degrees it points along +x, so the
    // camera faces the narrow side.
    for (float turn : {0.0f, 90.0f}) {
        const glm::quat rot = glm::angleAxis(glm::radians(turn), glm::vec3(0, 1, 0));
        PreviewCamera c = PreviewCamera::Frame(lo, hi, rot, straight, 0.5f);
        // The eye stands out along the subject's own front.
        const glm::vec3 front = rot * glm::vec3(0, 0, 1);
        // The dot product of unit vectors is the cosine of their angle, so 0.999 allows under 3
        // degrees.
        EXPECT_GT(glm::dot(glm::normalize(c.eye - c.target), front), 0.999f) << turn;
        // Dividing by w gives normalised device coordinates, where the picture spans -1 to 1 on
        // both axes.
        auto project = [&](glm::vec3 p) {
            glm::vec4 q = c.viewProjection * glm::vec4(p, 1);
            return glm::vec3(q) / q.w;
        };
        EXPECT_NEAR(project(c.target).x, 0.0f, 1e-4f);
        EXPECT_NEAR(project(c.target).y, 0.0f, 1e-4f);
        // Every corner of the box is inside the picture; the height nearly fills it.
        float top = 0;
        for (int i = 0; i < 8; ++i) {
            // Each bit of i picks low or high on one axis: i = 5 sets bits 0 and 2, giving hi.x,
            // lo.y, hi.z.
            glm::vec3 p{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
            glm::vec3 s = project(p);
            EXPECT_LE(std::abs(s.x), 1.0f) << turn << " corner " << i;
            EXPECT_LE(std::abs(s.y), 1.0f) << turn << " corner " << i;
            // Depth strictly between -1 and 1 means neither the near nor the far plane cuts the
            // corner off.
            EXPECT_GT(s.z, -1.0f);
            EXPECT_LT(s.z, 1.0f);
            top = std::max(top, s.y);
        }
        EXPECT_GT(top, 0.8f) << turn;
    }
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
    // Opacity falls in a straight line over the fade height: at 12 the figure is 2 of 4 units up,
    // so 0.4 * 0.5 = 0.2. From 14 upwards it stays at zero instead of turning negative, and below
    // the ground, at 9, there is no shadow either.
    for (Case c : {Case{10.0f, 0.4f}, Case{12.0f, 0.2f}, Case{14.0f, 0.0f}, Case{30.0f, 0.0f}, Case{9.0f, 0.0f}}) {
        figure->transform().SetPosition({1, c.height, 2});
        EXPECT_NEAR(shadow->ShadowOpacity(), c.opacity, 1e-5f) << "at height " << c.height;
    }
    figure->transform().SetPosition({1, 12, 2});
    EXPECT_EQ(shadow->ShadowCenter(), glm::vec3(1, 10 + shadow->offset, 2));  // on the ground, not at the figure
    // Only the shrinking is checked in the air; the full radius is exact just at ground height,
    // tested next.
    EXPECT_LT(shadow->ShadowRadius(), 1.0f);
    figure->transform().SetPosition({1, 10, 2});
    EXPECT_NEAR(shadow->ShadowRadius(), 1.0f, 1e-5f);
}

}  // namespace
