/*
 * Runs a level controller in a bare scene and checks that it stacks blocks from a template and
 * removes them again.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/gameplay/Platform.h"
#include "game/level/LevelController.h"

namespace {

using Zentrova::Torvella::Level::LevelController;
using Zentrova::Torvella::Level::Platform;

TEST(LevelController, StacksBlocksFromItsTemplatesAndCleansThemAway) {
    Engine::Scene scene;
    scene.RegisterTemplate("Slab",
                           [](Engine::Scene& s, Engine::Transform* parent) { return s.CreateObject("Slab", parent); });
    auto* controller = scene.CreateObject("Level")->AddComponent<LevelController>();
    controller->stacks = {"Slab"};
    // Stacking starts at this height, so three blocks land at 2, 3 and 4 and the next free height
    // is 5.
    controller->currentY = 2;
    controller->StartRun(3);
    ASSERT_TRUE(controller->container);
    const auto& blocks = controller->container->transform().children();
    ASSERT_EQ(blocks.size(), 3u);
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_NE(blocks[i]->gameObject().GetComponent<Platform>(), nullptr);
        EXPECT_FLOAT_EQ(blocks[i]->localPosition().y, 2.0f + static_cast<float>(i));
    }
    EXPECT_FLOAT_EQ(controller->currentY, 5.0f);
    controller->clean();
    // The blocks only leave the container once pending destruction has run, so this has to come
    // before the check.
    scene.DestroyPending();
    EXPECT_TRUE(controller->container->transform().children().empty());
}

}  // namespace
