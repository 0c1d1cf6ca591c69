#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Publisher.h"

// Desktop stand-in for the publisher's SDK. The cohort comes from the command line
// (--cohort); with none set it is empty, as it is when no SDK is present. There is no
// consent question, no privacy page and no cross-promotion on the desktop: asking for
// them only logs.
class DesktopPublisher : public Engine::Publisher {
public:
    explicit DesktopPublisher(std::string cohort = {}) : cohort_(std::move(cohort)) {}

    std::string CohortName() const override { return cohort_; }
    void WriteToStore(Engine::Settings& settings) override;
    bool PrivacyConsentApplies() const override { return false; }
    void ShowPrivacySettings() override;
    void ShowCrossPromotion() override;
    void HideCrossPromotion() override;

private:
    std::string cohort_;
};
