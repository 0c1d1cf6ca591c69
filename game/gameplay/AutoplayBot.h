#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Torvella::Level {
class Platform;
}

namespace Zentrova::Torvella::Gameplay {

// Plays by itself, endless runs or a preset level, tapping through the input system as
// a player does. It reads from the blocks' schedule when the next block arrives and
// taps so that the figure lands just after it came to rest (a perfect landing, which
// every mode accepts), timing the jump so that the figure is in the air while any
// fireball on its way passes under it. In endless runs it also lands early now and
// then and, higher up, sometimes does not tap at all; a preset level it plays as a
// careful player would. Its choices come from the game's seeded generator, so a seed
// replays the same runs.
//
// It prints one JSON line per run: an endless run ends at "OnDeath"; an attempt at a
// preset level ends when the run stops, and its line says whether the tower was
// topped. A completed level is played again until `runs` runs are done; then it asks
// to quit.
class AutoplayBot : public Engine::Component {
public:
    struct Run {
        bool preset = false;
        bool completed = false;  // a preset level's tower was topped
        std::string level;       // "Name:N" for a preset level
        int score = 0, jumps = 0, perfect = 0, coins = 0;
        double seconds = 0;
    };

    int runs = 1;
    // The preset level it plays (indices from 0); a category below 0: endless runs.
    int category = -1;
    int level = 0;
    // Whether it starts runs itself; without, it plays only the runs others start.
    bool startsRuns = true;
    std::function<void(const std::string&)> printLine;
    std::function<void()> requestQuit;

    // Chances per block in endless runs: a deliberate miss, none on the first blocks
    // and then growing with the height reached, and an early, non-perfect landing;
    // the rest aim for perfect.
    int safeBlocks = 10;
    float missChancePerBlock = 0.0025f;
    float earlyChance = 0.15f;
    // A revive offer is refused at once, or (when set) its video is watched.
    bool watchRevive = false;

    const std::vector<Run>& played() const { return played_; }
    int runsStarted() const { return started_; }
    int runsFinished() const { return static_cast<int>(played_.size()); }

    // Scaled seconds until block `idx` is at the figure: at rest under it, or for a
    // fireball passing it. Negative when that will not happen (already gone, or
    // stopped by the end of the run).
    static float TimeToArrival(int idx);

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    enum class Aim { Perfect, Early, Miss };
    struct Window {
        float lo, hi;
        Window And(const Window& o) const;
        float Middle() const { return 0.5f * (lo + hi); }
    };

    // Starting the next run, between runs.
    void BetweenRuns();
    // The next block to land on (fireballs are not landed on).
    int NextTarget() const;
    void ChooseAim(int target);
    // Seconds before the block's arrival within which a tap lands on it (`any`), and
    // perfectly (`perfect`), clear of the fireballs before it.
    void Windows(int target, Window& any, Window& perfect) const;
    void Tap();
    void EndPresetRun();
    void OnDeath(const Zentrova::Framework::Events::GameEventArgs& args);
    void Print(const Run& run);

    std::vector<Run> played_;
    int started_ = 0;
    int idleFrames_ = 0;
    int targetIdx_ = -1;
    int tappedIdx_ = -1;
    Aim aim_ = Aim::Perfect;
    float tau_ = 0;
    bool inRun_ = false;
    bool presetRun_ = false;
    double runStart_ = 0;
    bool pressed_ = false;
    bool quitAsked_ = false;
    bool subscribed_ = false;
};

}  // namespace Zentrova::Torvella::Gameplay
