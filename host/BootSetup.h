#pragma once
#include <functional>
#include <string>

namespace Engine {
class Scene;
}
class FadeOut;
class PreloadController;
class SplitTestManager;

struct BootObjects {
    PreloadController* controller = nullptr;
    FadeOut* overlay = nullptr;  // null when the overlay could not be built
    SplitTestManager* splitTests = nullptr;
};

// Builds the boot as content/host/boot.json describes it: the split-test manager with
// the authored tests (it counts this launch), the overlay with the title, the loading
// text and the bar, and the preload controller with the split test that decides whether
// the overlay is shown. `words` gives the word table's word for a key. Nothing is
// decided yet: the caller runs PreloadController::Boot once the scene loader is there.
// A content error is logged; the boot then goes on with what could be built (without an
// overlay or a split test, the game starts at once).
BootObjects BuildBoot(Engine::Scene& scene, std::function<std::string(const std::string& key)> words,
                      const std::string& file = "host/boot.json");
