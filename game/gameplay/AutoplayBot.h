#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Torvella::Gameplay {

// Plays endless runs by itself: it reads when the next block will come to
// rest from the blocks' schedule, taps so the figure lands just after it
// arrives (a perfect landing), sometimes a little early, and now and then
// not at all. It taps through the input system like a player, prints one JSON
// line per run and asks to quit after the last one. Its choices come from the
// game's seeded generator, so a seed replays the same runs.
class AutoplayBot : public Engine::Component {
public:
    int runs = 1;
    std::function<void(const std::string&)> printLine;
    std::function<void()> requestQuit;

    // Chances per block: a deliberate miss, none on the first blocks and then
    // growing with the height reached, and an early, non-perfect landing; the
    // rest aim for perfect.
    int safeBlocks = 10;
    float missChancePerBlock = 0.0025f;
    float earlyChance = 0.15f;

    int runsStarted() const { return started_; }
    int runsFinished() const { return finished_; }

    // Scaled seconds until this block comes to rest under the figure, or
    // negative when it will not (already stopped, or stopped by game over).
    static float TimeToRest(int idx);

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    enum class Aim { Perfect, Early, Miss };
    void OnDeath(const Zentrova::Framework::Events::GameEventArgs& args);
    void Tap();
    void ChooseAim(int idx);

    int started_ = 0;
    int finished_ = 0;
    int idleFrames_ = 0;
    int targetIdx_ = -1;
    int tappedIdx_ = -1;
    Aim aim_ = Aim::Perfect;
    float tau_ = 0;
    bool pressed_ = false;
    bool quitAsked_ = false;
    bool subscribed_ = false;
};

}  // namespace Zentrova::Torvella::Gameplay
