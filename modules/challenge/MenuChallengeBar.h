#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "modules/challenge/ChallengeView.h"

namespace Engine {
class Button;
class GameObject;
class Image;
class LocalizedText;
class RectTransform;
class Slider;
class Text;
class TweenAnimation;
}  // namespace Engine

namespace Zentrova::Module::Challenge {

// The current challenge on the main menu: its number, its description and a bar that
// moves to the progress, in a large or a small layout, with the skip button when a
// skip is on offer. When the chain is exhausted it shows its finished state.
class MenuChallengeBar : public ChallengeView {
public:
    enum class playOnActive { None = 0, Increase = 1, Decrease = 2 };

    std::vector<Engine::Weak<Engine::GameObject>> disableOnAllChallengesComplete;
    std::vector<Engine::Weak<Engine::GameObject>> enableOnAllChallengesComplete;
    Engine::Weak<Engine::Button> skipButton;
    Engine::Weak<Engine::RectTransform> smallBar;
    Engine::Weak<Engine::RectTransform> largeBar;
    Engine::Weak<Engine::LocalizedText> challengeNumberText;
    Engine::Weak<Engine::LocalizedText> smallChallengeNumberText;
    Engine::Weak<Engine::LocalizedText> challengeDescriptionText;
    Engine::Weak<Engine::LocalizedText> smallChallengeDescriptionText;
    Engine::Weak<Engine::Text> challengeProgressText;
    Engine::Weak<Engine::Slider> progressBar;
    Engine::Weak<Engine::Image> progressFill;
    glm::vec4 progressTextColor2{1.0f};
    float progressBarSpeed = 1.0f;
    float progressBarDelay = 0.5f;
    float _progressBarDelay = 0.0f;
    int progressValue = 0;
    bool largeBarEnabled = true;
    std::vector<Engine::Weak<Engine::TweenAnimation>> openAnimations;
    playOnActive shouldPlayOnActive = playOnActive::None;
    bool alwaysActive = false;
    bool updateColor = true;
    // Told when the player switches the layout (the menu stores it).
    std::function<void(bool large)> onLayoutChanged;

    // The theme's accent, or fully transparent while no theme is applied.
    glm::vec4 progressTextColor1() const;

    void ToggleEnabled(bool value) override;
    void ToggleSkipButton(bool value) override;
    void SetProgress(int challengeProgress, int challengeTarget, bool instant) override;
    void SetChallenge(const std::string& challengeText, int challengeNumber) override;
    void ShowAllChallengesComplete() override;

    void OnSkipPressed();
    void Open();
    void Close();
    void ToggleFalse();
    // Shows one layout; the player's switch also tells onLayoutChanged.
    void SetLargeBar(bool large);
    void UpdateColors();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void WriteProgressText();
    Engine::Routine HideAfter(float seconds);
    void OnMenuOpened();
    void OnMenuClosed();

    Engine::RoutineHandle closing_;
    bool subscribed_ = false;
};

}  // namespace Zentrova::Module::Challenge
