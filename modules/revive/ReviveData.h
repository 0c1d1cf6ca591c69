#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/events/EventNames.h"

#include "engine/core/EnumNames.h"

namespace Engine {
template <class T>
class Fields;
}

namespace Zentrova::Module::Revive {

// The authored offer. Only ReviveTimer decides anything in this game; the thresholds are
// kept for a rule that offers the revive only when the run came close to the best score
// or to the challenge's target.
struct ReviveData {
    bool OfferVideoForRevive = true;
    float ReviveTimer = 5.0f;  // seconds the offer stays open
    bool EnableHighscoreRevive = false;
    int32_t MinimumHighscore = 0;
    float PercentFromHighscore = 0.0f;
    bool EnableChallengeRevive = false;
    int32_t MinimumChallenge = 0;
    float PercentFromXValueChallenge = 0.0f;
    float PercentFromZValueChallenge = 0.0f;

    static const Engine::Fields<ReviveData>& AuthoredFields();
};

// The interface's template; the game uses the instance placed in the scene instead.
struct ReviveUIData {
    std::string UITemplate;
};

struct ReviveEvent {
    using Names = Framework::Events::EventNames;
    static constexpr std::string_view OnReviveRequestEvent = Names::OnReviveRequestEvent;
    static constexpr std::string_view OnReviveAccepted = Names::OnReviveAccepted;
    static constexpr std::string_view OnReviveRefused = Names::OnReviveRefused;
    static constexpr std::string_view OnReviveUnsuccessful = Names::OnReviveUnsuccessful;
    static constexpr std::string_view OnReviveAdRequestEvent = Names::OnReviveAdRequestEvent;
    static constexpr std::string_view OnReviveAdWatched = Names::OnReviveAdWatched;
    static constexpr std::string_view OnReviveAdClosedEarly = Names::OnReviveAdClosedEarly;
    static constexpr std::string_view OnPayEvent = Names::OnPayEvent;
};

enum class CanDoRevive { No = 0, Yes = 1, YesHighScore = 2, YesChallenge = 3 };

enum class ReviveOverride { No = 0, YesVideo = 1, YesCurrency = 2 };
Engine::EnumNames<ReviveOverride> FieldEnumNames(ReviveOverride);

// What the revive needs of the game it runs in; the game provides it as a service of the
// scene. Without one the countdown after a revive lasts 3 s and coins are off.
class IReviveGame {
public:
    virtual ~IReviveGame() = default;
    // Seconds the figure waits after a revive before the blocks move again.
    virtual float ReviveResetTime() const = 0;
    // Remembers when the last full-screen ad was asked for (game time), so the game's
    // own interstitials keep their distance.
    virtual void SetLastInterstitialTime(float gameTime) = 0;
    // Whether coins are on, and so whether the offer can be paid.
    virtual bool CurrencyEnabled() const = 0;
};

}  // namespace Zentrova::Module::Revive
