#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "modules/revive/ReviveData.h"

namespace Engine {
template <class T>
class Fields;
}

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Module::Revive {

class ReviveScreen;

// Answers the camera's revive request by opening the revive screen, and closes it again.
// The first manager of a scene registers itself; a later one removes its own object.
class ReviveManager : public Engine::Component {
public:
    // The scene's manager; logs "ReviveManager instance is null!" and answers null when
    // there is none.
    static ReviveManager* Instance();

    ReviveData reviveData;
    ReviveUIData reviveUIData;
    Engine::Weak<Engine::GameObject> reviveUIInstance;
    bool enableAdButton = true;
    int32_t CurrentScore = 0, HighScore = 0, CurrentChallengeValue = 0, CurrentChallengeRequired = 0;
    bool LoggingEnabled = false;
    ReviveOverride CanReviveOverride = ReviveOverride::No;
    // enableAdButton, LoggingEnabled, CanReviveOverride (content/revive/revive.json "manager").
    static const Engine::Fields<ReviveManager>& AuthoredFields();
    Engine::Weak<ReviveScreen> reviveScreen;

    CanDoRevive CanDoReviveCheck(const Framework::Events::GameEventArgs& args) const;
    void DoRevive(const void* sender, const Framework::Events::GameEventArgs& args);
    void DoOpenReviveMenu(CanDoRevive status);
    void DoCloseReviveMenu();
    // The price of a revive in coins ("Revive" of the "RevivePrice" list; 0 without one).
    int32_t GetRevivePrice() const;
    float GetReviveTime() const { return reviveData.ReviveTimer; }
    void LogString(const std::string& text) const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool registered_ = false;
    bool subscribed_ = false;
};

}  // namespace Zentrova::Module::Revive
