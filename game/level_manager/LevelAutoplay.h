#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Zentrova::Torvella::Level {
class Platform;
}

namespace Zentrova::Torvella::LevelManager {

// Plays a preset level by itself, the way a careful player would: it reads
// from the blocks' schedule when the next block arrives and taps so the figure
// lands just after it came to rest (a perfect landing, which every mode
// accepts), timing the jump so that the figure is in the air while any
// fireball on its way passes under it. It taps through the input system, prints
// one JSON line per attempt ("completed" says whether the tower was topped),
// replays the level after a completion until `runs` attempts are done and then
// asks to quit. It makes no random choices.
class LevelAutoplay : public Engine::Component {
public:
    struct Attempt {
        bool completed = false;
        int score = 0, jumps = 0, perfect = 0, coins = 0;
        double seconds = 0;
    };

    int runs = 1;
    // Whether it starts the level again after a completed attempt; without,
    // it plays only the runs others start.
    bool replay = true;
    // The level replayed after a completed attempt (indices from 0).
    int category = 0;
    int level = 0;
    std::function<void(const std::string&)> printLine;
    std::function<void()> requestQuit;

    const std::vector<Attempt>& attempts() const { return attempts_; }

    // Scaled seconds until block `idx` is at the figure: at rest under it, or
    // for a fireball passing it. Negative when that will not happen (already
    // there or gone, stopped by the end of the run).
    static float TimeToArrival(int idx);

protected:
    void LateUpdate() override;

private:
    // The next block to land on (fireballs are not landed on).
    int NextTarget() const;
    // Scaled seconds before the block's arrival at which to tap.
    float LeadFor(int target) const;
    void Tap();
    void EndAttempt();

    std::vector<Attempt> attempts_;
    bool inAttempt_ = false;
    double attemptStart_ = 0;
    int tappedIdx_ = -1;
    int idleFrames_ = 0;
    bool pressed_ = false;
    bool quitAsked_ = false;
};

}  // namespace Zentrova::Torvella::LevelManager
