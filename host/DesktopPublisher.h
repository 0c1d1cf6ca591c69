#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Publisher.h"

// Desktop stand-in for the publisher's SDK. The cohort and the split-test groups come
// from the command line (--cohort, --split-test NAME=GROUP); with none set there are
// none, as when no SDK is present. The consent question is answered at once (no consent
// rules on the desktop); there is no privacy page and no cross-promotion: asking for them
// only logs.
class DesktopPublisher : public Engine::Publisher {
public:
    // A split test's name and the group the player is in.
    using SplitTestGroup = std::pair<std::string, std::string>;

    explicit DesktopPublisher(std::string cohort = {}, std::vector<SplitTestGroup> splitTests = {})
        : cohort_(std::move(cohort)), splitTests_(std::move(splitTests)) {}

    std::string CohortName() const override { return cohort_; }
    void WriteToStore(Engine::Settings& settings) override;
    bool PrivacyConsentApplies() const override { return false; }
    void ShowPrivacySettings() override;
    void ShowCrossPromotion() override;
    void HideCrossPromotion() override;

private:
    std::string cohort_;
    std::vector<SplitTestGroup> splitTests_;
};
