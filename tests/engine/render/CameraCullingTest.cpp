/*
 * Checks the geometry a camera hands to culling and picking, and which camera a scene treats as
 * its main one. The fixture fixes the field of view, clip planes and screen size, so the expected
 * numbers can be worked out by hand. Culling cases go through GetFrustum, and picking cases
 * project a world point to pixels and then come back by ray and by depth.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"

namespace {

using Engine::Bounds;
using Engine::Camera;

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        camera = scene.CreateObject("Main Camera")->AddComponent<Camera>();
        camera->fieldOfView = 60;
        camera->nearClipPlane = 0.5f;
        camera->farClipPlane = 100;
        // The size sets both the pixel range of the screen points and the aspect ratio: 540 / 960
        // = 0.5625, which narrows the view sideways.
        camera->SetScreenSize({540, 960});
    }
    Engine::Scene scene;
    Camera* camera = nullptr;
};

struct CullCase {
    std::string name;
    Bounds box;
    bool visible;
};

// Camera at the origin looking along +Z (60 degrees vertical, portrait 9:16).
TEST_F(CameraTest, FrustumAgainstBounds) {
    // The second argument of Bounds is the full size, not half of it. The box at y = 7 starts at
    // 6.5, above the 6.06 the view reaches at the box's far side, z = 10.5. At y = 6 it starts at
    // 5.5 and shows.
    const CullCase cases[] = {
        {"ahead", Bounds({0, 0, 10}, {1, 1, 1}), true},
        {"behind", Bounds({0, 0, -10}, {1, 1, 1}), false},
        {"inside the near plane", Bounds({0, 0, 0.2f}, {0.1f, 0.1f, 0.1f}), false},
        {"straddles the near plane", Bounds({0, 0, 0.5f}, {1, 1, 1}), true},
        {"past the far plane", Bounds({0, 0, 120}, {2, 2, 2}), false},
        {"straddles the far plane", Bounds({0, 0, 100}, {2, 2, 2}), true},
        // Half-height at z = 10 is 10 tan 30 = 5.77; half-width 3.25.
        {"above the top", Bounds({0, 7, 10}, {1, 1, 1}), false},
        {"pokes in at the top", Bounds({0, 6, 10}, {1, 1, 1}), true},
        {"beside on the right", Bounds({4.5f, 0, 10}, {1, 1, 1}), false},
        {"beside on the left", Bounds({-4.5f, 0, 10}, {1, 1, 1}), false},
        {"wider than the view", Bounds({0, 0, 10}, {100, 0.1f, 0.1f}), true},
        {"encloses the camera", Bounds({0, 0, 0}, {50, 50, 50}), true},
    };
    Engine::Frustum f = camera->GetFrustum();
    for (const auto& c : cases) EXPECT_EQ(f.Intersects(c.box), c.visible) << c.name;
    EXPECT_TRUE(f.Contains({0, 0, 10}));
    EXPECT_FALSE(f.Contains({0, 0, -1}));
}

TEST_F(CameraTest, FrustumFollowsTheCameraPose) {
    camera->transform().SetPosition({0, 50, -20});
    camera->transform().SetLocalEulerAngles({0, 90, 0});  // now looking along +X
    Engine::Frustum f = camera->GetFrustum();
    EXPECT_TRUE(f.Intersects(Bounds({20, 50, -20}, {1, 1, 1})));
    // This box is 20 units along +Z from the camera, which was straight ahead before the turn and
    // is now off to the side.
    EXPECT_FALSE(f.Intersects(Bounds({0, 50, 0}, {1, 1, 1})));
}

TEST_F(CameraTest, ScreenPointsUseWindowPixelsFromTheTopLeft) {
    glm::vec3 centre = camera->WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 270, 1e-3);
    EXPECT_NEAR(centre.y, 480, 1e-3);
    // The third component is the depth along the view axis in world units, not a value scaled to
    // 0..1.
    EXPECT_NEAR(centre.z, 10, 1e-4);
    // +X is to the right of a camera looking along +Z, +Y is up (smaller y on screen).
    EXPECT_GT(camera->WorldToScreenPoint({1, 0, 10}).x, 270);
    EXPECT_LT(camera->WorldToScreenPoint({0, 1, 10}).y, 480);
    // The top edge of the view at z = 10 is at y = 10 tan 30.
    EXPECT_NEAR(camera->WorldToScreenPoint({0, 10 * std::tan(glm::radians(30.0f)), 10}).y, 0, 1e-2);
    // Behind the camera the depth goes negative, which is how a caller can tell such a point from
    // one in view.
    EXPECT_LT(camera->WorldToScreenPoint({0, 0, -5}).z, 0);
}

TEST_F(CameraTest, ScreenPointToRayInvertsWorldToScreenPoint) {
    camera->transform().SetPosition({1, 8, -25});
    camera->transform().SetLocalEulerAngles({15, -10, 0});
    for (glm::vec3 world : {glm::vec3(0, 0, 0), glm::vec3(3, 12, 4), glm::vec3(-2, 5, -10)}) {
        glm::vec3 screen = camera->WorldToScreenPoint(world);
        // The ray needs only the pixel position, while ScreenToWorldPoint below also uses the
        // depth kept in screen.z to find the one point.
        Engine::Ray ray = camera->ScreenPointToRay(glm::vec2(screen));
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // The world point lies on the ray.
        glm::vec3 toPoint = world - ray.origin;
        // Projects the point onto the ray. What is left after taking that part away is the
        // distance from the ray, which should be near zero.
        float along = glm::dot(toPoint, ray.direction);
        EXPECT_GT(along, 0);
        EXPECT_LT(glm::length(toPoint - ray.direction * along), 1e-3f);
        glm::vec3 back = camera->ScreenToWorldPoint(screen);
        EXPECT_LT(glm::distance(back, world), 1e-2f);
    }
}

TEST_F(CameraTest, MainCameraIsTheFlaggedOneElseTheFirstEnabled) {
    EXPECT_EQ(Camera::Main(scene), camera);
    auto* second = scene.CreateObject("Other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(scene), camera);
    second->isMain = true;
    EXPECT_EQ(Camera::Main(scene), second);
    // An inactive object takes its camera out of the choice even though isMain is still set, so
    // the first camera is picked again.
    second->gameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(scene), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::Main(scene), nullptr);

    Engine::Scene other;  // another scene's camera is not this scene's
    other.CreateObject("cam")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(scene), nullptr);
}

}  // namespace
