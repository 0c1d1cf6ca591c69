#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventArgs.h"
#include "framework/menu/MenuScreenBase.h"

namespace Engine {
template <class T>
class Fields;
class RawImage;
class Text;
}  // namespace Engine

namespace Zentrova::Framework::Menu {

// The new-best screen: a link of the prioritised "OnGameEnd" chain (priority 1). Called
// with the run's score it either passes the chain on at once or shows itself, holding
// the chain until it is closed.
//
// The run's score and the high score to beat are the event's arguments 0 and 1 when it
// carries both. The game's own "OnGameEnd" carries a single marker instead, so then the
// screen asks readRunScore for the run's score and compares it with the best read by
// readBest at "OnGameStart". Knowing either not, it passes the chain on: it never lets
// the chain drop, and a missing or mistyped argument passes it on like a run that is no
// record.
class MenuHighScore : public MenuScreenBase {
public:
    // Its authored fields; references are paths below the screen.
    static const Engine::Fields<MenuHighScore>& AuthoredFields();
    static constexpr int kChainPriority = Events::GameEndChain::HighScoreScreen;

    Engine::Weak<Engine::Text> highScoreValueText;
    Engine::Weak<Engine::Text> highScoreText;
    Engine::Weak<Engine::RawImage> screenshot;
    Events::GameEventArgs args;
    float delayShareBox = 2.0f;
    std::vector<Engine::Weak<ZentrovaAnimator>> animationSequence;
    // The localization term of the title.
    std::string newHighScoreTerm = "NewHighScore";
    std::string bestScoreStatName = "TopScore";
    std::optional<int> bestBeforeRun;
    // Where the scores come from when the event does not carry them. By default the best
    // is the statistic bestScoreStatName and the run's score is unknown.
    std::function<std::optional<int>()> readBest;
    std::function<std::optional<int>()> readRunScore;

    void OnGameEnd(const Events::GameEventArgs& eventArgs);
    void OnGameStart();
    // Closes without delay, then passes the held chain on (once).
    void CloseMenu() override;
    bool holdingChain() const { return holdingChain_; }

    void PlayAnimationNormal();
    void PlayAnimationReverse();
    void ShareHighScore();
    void OpenShareBox() {}

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void ContinueChain();
    bool holdingChain_ = false;
};

}  // namespace Zentrova::Framework::Menu
