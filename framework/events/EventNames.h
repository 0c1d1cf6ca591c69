#pragma once
#include <cstdint>
#include <string_view>

namespace Zentrova::Framework::Events {

// Every game event the code notifies or subscribes to, by name. Code names events
// through these constants only, so a misspelt event is a compile error rather than a
// subscriber that never hears anything. Names built at run time (a statistic's reward
// event, a statistic's own authored event) start from the prefixes below.
struct EventNames {
    // The run.
    static constexpr std::string_view OnGameStart = "OnGameStart";
    // A new run begins, endless or a preset level; a climb's next tower goes on with its
    // run and sends none.
    static constexpr std::string_view OnRunStart = "OnRunStart";
    static constexpr std::string_view OnGameEnd = "OnGameEnd";
    static constexpr std::string_view OnJump = "OnJump";
    static constexpr std::string_view OnPerfectJump = "OnPerfectJump";
    static constexpr std::string_view OnScoreIncrease = "OnScoreIncrease";
    static constexpr std::string_view OnCurrencyPickup = "OnCurrencyPickup";
    static constexpr std::string_view OnDeath = "OnDeath";
    static constexpr std::string_view OnLevelCompleted = "OnLevelCompleted";

    // Statistics updates at the end of a run.
    static constexpr std::string_view UpdateJumps = "UpdateJumps";
    static constexpr std::string_view UpdatePerfectJumps = "UpdatePerfectJumps";
    static constexpr std::string_view UpdateScore = "UpdateScore";
    static constexpr std::string_view UpdateCurrency = "UpdateCurrency";
    static constexpr std::string_view UpdateRuns = "UpdateRuns";

    // The second chance.
    static constexpr std::string_view OnReviveRequestEvent = "OnReviveRequestEvent";
    static constexpr std::string_view OnReviveAccepted = "OnReviveAccepted";
    static constexpr std::string_view OnReviveRefused = "OnReviveRefused";
    static constexpr std::string_view OnReviveUnsuccessful = "OnReviveUnsuccessful";
    static constexpr std::string_view OnReviveAdRequestEvent = "OnReviveAdRequestEvent";
    static constexpr std::string_view OnReviveAdWatched = "OnReviveAdWatched";
    static constexpr std::string_view OnReviveAdClosedEarly = "OnReviveAdClosedEarly";
    static constexpr std::string_view OnPayEvent = "OnPayEvent";

    // Challenges.
    static constexpr std::string_view OnChallengeCreatedEvent = "OnChallengeCreatedEvent";
    static constexpr std::string_view OnProgressChangedEvent = "OnProgressChangedEvent";
    static constexpr std::string_view OnInGameChallengeCompleteEvent = "OnInGameChallengeCompleteEvent";
    static constexpr std::string_view OnChallengeCompleted = "OnChallengeCompleted";
    static constexpr std::string_view OnCompletionCheckEvent = "OnCompletionCheckEvent";
    static constexpr std::string_view OnHandleSkipEvent = "OnHandleSkipEvent";
    static constexpr std::string_view Challenge = "Challenge";
    static constexpr std::string_view ChallengeRewardEarned = "ChallengeRewardEarned";
    static constexpr std::string_view challengeCompletedAnimationFinish = "challengeCompletedAnimationFinish";

    // Characters. "OnCharacterUnlock" feeds the statistic that counts unlocked characters
    // (its argument is how many it has not counted yet); "Character" reports progress
    // after a specific unlock (unlocked count, catalogue size); the random-unlock event
    // carries the character drawn; "CharacterUnlocked" follows every unlock of any kind
    // with (the character, whether a notice is due), for what follows the catalogue (themes).
    static constexpr std::string_view OnCharacterUnlock = "OnCharacterUnlock";
    static constexpr std::string_view Character = "Character";
    static constexpr std::string_view OnRandomCharacterUnlocked = "OnRandomCharacterUnlocked";
    static constexpr std::string_view CharacterUnlocked = "CharacterUnlocked";

    // Menus and the Back key.
    static constexpr std::string_view OnMenuOpened = "OnMenuOpened";
    static constexpr std::string_view OnMenuClosed = "OnMenuClosed";
    static constexpr std::string_view OnReloadEvent = "OnReloadEvent";
    static constexpr std::string_view OnBackButtonPressed = "OnBackButtonPressed";
    static constexpr std::string_view OnBackButtonConfirmed = "OnBackButtonConfirmed";
    // A stored setting changed from the settings screen (argument: its key).
    static constexpr std::string_view OnSettingsChanged = "OnSettingsChanged";

    // Prefixes: "Reward" + a statistic's name reaches that statistic ("RewardTotalCurrency");
    // a reward of a kind is notified as "RewardTotal" + the kind's name.
    static constexpr std::string_view RewardPrefix = "Reward";
    static constexpr std::string_view RewardTotalPrefix = "RewardTotal";
};

// The end-of-run chain on "OnGameEnd", in the order its links run. Lower priorities run
// first; links of equal priority run in the order they subscribed, which the game's
// builder fixes by creating them in this order (a test on the built scene checks it).
// Every link either shows something and passes the chain on when that closes, or
// passes it on at once; the last link opens the next screen.
struct GameEndChain {
    // The new-best screen: shows a new high score, else passes on.
    static constexpr int32_t HighScoreScreen = 1;
    // The challenge end screen (while challenges are on): shows a completed challenge.
    static constexpr int32_t ChallengeEndScreen = 1;
    // The random character unlock earned by a completed challenge.
    static constexpr int32_t CharacterUnlockStarter = 2;
    // Opens the main menu (and counts the rating prompt) or the level select.
    static constexpr int32_t EndGameEvent = 2;
};

}  // namespace Zentrova::Framework::Events
