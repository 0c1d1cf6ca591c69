#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/menu/MenuScreenBase.h"

namespace Engine {
class GameObject;
class Image;
class LocalizedText;
class Text;
}  // namespace Engine

namespace Zentrova::Framework {
class ZentrovaAnimator;
}

namespace Zentrova::Framework::Progress {

class ProgressStatItem;

// The progress screen: one coloured bar per tracked collection with its "done/total",
// stacked coloured rings that together draw the overall percentage, the percentage
// itself and a list of statistic values. Bars and rings are made the first time the
// screen is refreshed while open (from the templates named below) and only refreshed
// afterwards.
class ProgressScreen : public Menu::MenuScreenBase {
public:
    struct ProgressStatBar {
        Engine::Weak<Engine::Image> BackgroundBar;
        Engine::Weak<Engine::LocalizedText> StatNameText;
        Engine::Weak<Engine::Text> StatProgressText;
        Engine::Weak<Engine::Image> CircleBar;
    };

    std::vector<glm::vec4> StatColors;
    std::vector<Engine::Weak<ProgressStatItem>> ProgressStatList2;
    // Scene templates (Scene::RegisterTemplate names): an item's bar and a ring.
    std::string StatBarTemplate;
    std::string CircleBarTemplate;
    std::string StatListTemplate;  // not used
    Engine::Weak<Engine::GameObject> StatBarHolder;
    Engine::Weak<Engine::GameObject> CircleBarHolder;
    Engine::Weak<Engine::GameObject> StatsPanel;
    Engine::Weak<Engine::Text> TotalPercentageText;
    std::string StatAnimationName;
    std::vector<ProgressStatBar> ProgressStatBars;
    bool ScaleHeight = false;
    float ScaleHeightSize = 0;
    float ScaleHeightSpace = 0;  // not used
    float startOutDelay = 0.2f;
    float startOutDelayBottom = 0;
    float PanelAppearanceDelay = 0.1f;
    float BottomPanelAppearanceDelay = 0.1f;
    std::vector<Engine::Weak<ZentrovaAnimator>> animations;
    std::vector<Engine::Weak<ZentrovaAnimator>> bottomAnimations;

    // Alpha of the item bars' colour (180 of 255).
    static constexpr float kBarAlpha = 180.0f / 255.0f;
    // How far each bar sits below the one before, in canvas units.
    static constexpr float kBarStep = 120.0f;

    void GenerateProgressMenu();
    void UpdateProgressMenu();
    void UpdateMenu();
    glm::vec4 GetStatColor(int id) const;
    bool IsEnabled() const;
    void CloseTopStatBars();
    void CloseBottomStatBars();
    void OpenLeaderboardMenu() {}
    void SetActive() {}
    void CloseMenu() override;

protected:
    void OnMenuOpen() override;

private:
    Engine::Routine BarSequence(int count, float delay);
    Engine::Routine ShowOneByOne(std::vector<Engine::Weak<ZentrovaAnimator>> list, float delay);
    Engine::Routine CloseBars(std::vector<Engine::Weak<ZentrovaAnimator>> list, float startDelay, float apart);
    bool generated_ = false;
};

}  // namespace Zentrova::Framework::Progress
