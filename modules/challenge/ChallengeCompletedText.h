#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Text;
class LocalizedText;
}  // namespace Engine

namespace Zentrova::Module::Challenge {

// Fills the completion screen's texts when it shows: the two headings, the challenge
// just done and the new one (each in its own words and numbers), and the coins won.
class ChallengeCompletedText : public Engine::Component {
public:
    Engine::Weak<Engine::LocalizedText> completedChallengeText;
    Engine::Weak<Engine::Text> descriptionCompletedText;
    Engine::Weak<Engine::LocalizedText> newChallengeText;
    Engine::Weak<Engine::Text> descriptionNewText;
    Engine::Weak<Engine::Text> textReward;

    static constexpr const char* kCompletedTerm = "completed challenge";
    static constexpr const char* kNewTerm = "new challenge";

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Zentrova::Module::Challenge
