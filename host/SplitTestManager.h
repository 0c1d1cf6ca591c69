#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "framework/utility/Singleton.h"
#include "host/SplitTestSettings.h"

// The publisher's split tests as the game sees them: which group a player is in (forced
// by the authored settings, else as the publisher's SDK stored it), the launch and game
// counters the SDK reads, and the privacy-consent question asked once at start-up.
class SplitTestManager : public Zentrova::Framework::Utility::Singleton<SplitTestManager> {
public:
    static constexpr std::string_view PrefsLaunchCount = "Mirthkit_AppLaunchCount";
    static constexpr std::string_view PrefsCohort = "Mirthkit_Cohort";
    static constexpr std::string_view PrefsGameCount = "Mirthkit_GameCount";
    static constexpr std::string_view PrefsMixpanelPeopleTracked = "Mirthkit_MixpanelPeopleTracked";
    static constexpr std::string_view AbTestPropertyName = "AB Test";
    static constexpr std::string_view FirstAppVersionPropertyName = "First Time App Version";
    static constexpr std::string_view AppStartedEventName = "App Launched First Time";
    static constexpr std::string_view GamePlayedEventName = "Game Played";
    static constexpr std::string_view NotInTestGroup = "NotInTestGroup";

    // The store key of a test's group: "AB Test " + name.
    static std::string GroupKey(std::string_view testName);

    std::shared_ptr<const SplitTestSettings> settings = std::make_shared<const SplitTestSettings>();
    bool IsGDPRInitialized = false;

    void OnApplicationStarted();
    void OnGameStarted();
    void OnGameFinished(bool levelComplete, float score);
    void OnGdprResult(bool enabled);
    bool PlayerIsInACohort() const;
    bool PlayerPeopleIsTrackedOnMixpanel() const;
    // The forced group's option, else the stored group, else "NotInTestGroup".
    std::string GetPlayerTestGroup(const std::string& testName) const;
    // Debug: how `players` random players would spread over the groups of the running
    // tests; logs one line per group and a total. The authored list is left as it is.
    void TestRandom(float usersPercent, float usersPercentPerCohort, float usersPercentForPeople,
                    int players = 500000) const;

protected:
    void AwakeSingleton() override;
    // Asks the consent question; boot goes on without waiting for the answer.
    void Start() override;
};
