#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneService.h"

namespace Engine {
class GameObject;
}

namespace Zentrova::Torvella::Level {

// A plain tower builder kept for tools and tests; the run builds its towers
// with the block spawner instead.
class LevelController : public Engine::Component {
public:
    static inline Engine::SceneService<LevelController> instance;

    // Block templates to draw from.
    std::vector<std::string> stacks;
    Engine::Weak<Engine::GameObject> container;
    // Height of the next block.
    float currentY = 0;

    // Creates n blocks from random templates of `stacks` under `container`,
    // stacked from currentY up, each with a Platform.
    void StartRun(int n);
    // Removes every block under the container.
    void clean();

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Zentrova::Torvella::Level
