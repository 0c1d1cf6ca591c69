#pragma once
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneService.h"

class SplitTestComponent;
struct SceneLoadOperation;

// The boot: a split test decides whether the game scene comes at once or behind the
// loading screen, which stays up for a minimum time (the first launch has its own)
// while the scene is built, then fades out once the scene is active. Boot always ends:
// a split test that starts nothing starts the game at once, and a load that fails or
// stalls is logged and the overlay goes after a bound.
class PreloadController : public Engine::Component {
public:
    static inline Engine::SceneService<PreloadController> instance;
    static constexpr std::string_view PreloadControllerFirstLaunch = "PreloadControllerFirstLaunch";
    // The tweens played backwards on the way out with PlayAnimationsOnExit.
    static constexpr std::string_view LoadingScreenTweens = "LoadingScreen";

    enum class State { Deciding, Loading, Activating, Done };

    std::shared_ptr<SceneLoadOperation> op;
    float minimumLoadTime = 3;
    float firstStartupLoadTime = 3;
    float currentLoadTime = 0;
    float wait = 0;
    bool PlayAnimationsOnExit = false;
    bool firstLaunch = false;
    Engine::Weak<SplitTestComponent> splitTest;
    // How long the load may take to reach 0.9, and the activated scene to finish, before
    // the overlay goes anyway.
    float maximumLoadTime = 20;
    float maximumActivationTime = 5;

    // What the boot's first frame does: counts the launch, picks the display time and runs
    // the split test. The game's builder calls it before the first frame, so that without
    // the loading screen the game is there at once; otherwise Start does.
    void Boot();
    // The split test's two outcomes.
    void StartWithLoadingScreen();
    void StartWithoutLoadingScreen();

    State state() const { return state_; }

protected:
    void Awake() override;
    void Start() override;

private:
    Engine::Routine LoadingSequence();
    bool TakeStart(std::string_view which);
    void RemoveOverlay();
    State state_ = State::Deciding;
    bool booted_ = false;
    bool started_ = false;
};
