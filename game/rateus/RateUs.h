#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneService.h"
#include "framework/menu/MenuLinks.h"
#include "game/gameplay/GameplayLinks.h"

namespace Zentrova::Torvella::RateUs {

// How the rating question reaches the player: the game's in-game dialog, when the scene
// has one. It shows the title and the message with the answers and hands back the one
// pressed.
class IRateQuestion {
public:
    virtual ~IRateQuestion() = default;
    virtual void Ask(const std::string& title, const std::string& message, const std::vector<std::string>& answers,
                     std::function<void(const std::string& answer)> answered) = 0;
};

// Asks the player to rate the game after the first few finished runs and then every few
// more, until the player answers yes or no; "Later" asks again after the interval. Yes
// opens the app's page in the store. The count and the switch are kept in the settings
// store across launches.
class RateUs : public Engine::Component, public Gameplay::IRating, public Zentrova::Framework::Menu::IStorePage {
public:
    static inline Engine::SceneService<RateUs> instance;
    static constexpr std::string_view RequestCountKey = "rateUsRequestCount";
    static constexpr std::string_view EnabledKey = "rateUsEnabled";

    int MinimumRuns = 3;
    int IntervalRuns = 5;
    int requestCount = 0;
    bool requestEnabled = true;
    // The translated Yes, No and Later of the last question.
    std::vector<std::string> answerString;
    // The app's page in the store; empty when none is configured.
    std::string storeUrl;

    // Once per finished run.
    void OnRateRequest() override;
    void OnRequestAnswer(const std::string& answer);
    void OpenRateScreen() {}
    void OpenStorePage() override;
    // Reads the stored count and switch (at the first frame, after the authored values).
    void Load();
    // How many questions were prepared since the game started.
    int questionsPrepared() const { return prepared_; }

protected:
    void Awake() override;
    void Start() override;

private:
    void PrepareQuestion();
    bool loaded_ = false;
    int prepared_ = 0;
};

}  // namespace Zentrova::Torvella::RateUs
