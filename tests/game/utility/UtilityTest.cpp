/*
 * Runs two small components through real scene frames at 60 per second and checks what the scene
 * shows afterwards: an eye's forward axis, and whether an object can still be found by name.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/utility/LookAt.h"
#include "game/utility/SelfDestruct.h"

namespace {

using Zentrova::Torvella::Utility::LookAt;
using Zentrova::Torvella::Utility::SelfDestruct;

TEST(UtilityTest, EyesFaceTheirTargetEachFrame) {
    Engine::Scene scene;
    auto* face = scene.CreateObject("Face")->AddComponent<LookAt>();
    Engine::GameObject* eye = scene.CreateObject("Eye");
    Engine::GameObject* target = scene.CreateObject("Target");
    face->eyes = {eye};
    face->lookAtTarget = target;
    for (glm::vec3 at : {glm::vec3(0, 0, 5), glm::vec3(5, 0, 0), glm::vec3(0, 3, -4)}) {
        target->transform().SetPosition(at);
        scene.Frame(1.0 / 60.0);
        // The dot product of two unit vectors is 1 only when they point the same way.
        EXPECT_NEAR(glm::dot(eye->transform().forward(), glm::normalize(at)), 1.0f, 1e-4f);
    }
}

TEST(UtilityTest, SelfDestructGoesOnceItsTimeIsUp) {
    Engine::Scene scene;
    Engine::GameObject* spark = scene.CreateObject("Spark");
    spark->AddComponent<SelfDestruct>()->SDTimer = 0.5f;
    for (int i = 0; i < 28; ++i) scene.Frame(1.0 / 60.0);
    EXPECT_NE(scene.Find("Spark"), nullptr);  // 28 frames: 0.47 s
    // 31 frames come to about 0.517 s, past the 0.5 s timer.
    for (int i = 0; i < 3; ++i) scene.Frame(1.0 / 60.0);
    EXPECT_EQ(scene.Find("Spark"), nullptr);
}

}  // namespace
