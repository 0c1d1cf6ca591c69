#pragma once
#include <glm/glm.hpp>
#include <optional>

namespace Zentrova::Module::Challenge {

// What the challenges need to know of the game, which sits above them: the game
// provides it as a service of the scene (Engine::Provide) before the first frame.
// Without one, challenges stay off.
class IChallengeGame {
public:
    virtual ~IChallengeGame() = default;
    // The player's cohort has challenges.
    virtual bool ChallengesEnabled() const = 0;
    // A run is being played now.
    virtual bool RunInProgress() const = 0;
    // The current (or last) run plays a preset level in one of the special modes.
    virtual bool PresetMode() const = 0;
    // The applied theme's accent colour; none while no theme is applied.
    virtual std::optional<glm::vec4> ThemeAccent() const { return std::nullopt; }
};

}  // namespace Zentrova::Module::Challenge
