#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class Settings;

// What the publisher's SDK gives the game: the player's cohort, the groups of its split
// tests, the privacy-consent question and page, and cross-promotion. On a phone the SDK
// answers; on the desktop a stand-in of the host layer does.
class Publisher {
public:
    virtual ~Publisher() = default;
    // The cohort the player belongs to ("Currency" turns coins and challenges on); empty
    // when there is none.
    virtual std::string CohortName() const = 0;
    // The SDK keeps its values in the settings store (split-test groups as "AB Test " +
    // name, launch counts, the cohort); called once when the store is open, before the
    // game reads any of them.
    virtual void WriteToStore(Settings& settings) = 0;
    virtual bool PrivacyConsentApplies() const = 0;
    // Asks whether privacy-consent rules apply to the player. The SDK answers when it
    // knows, perhaps much later and on a thread of its own; whoever asks hands the answer
    // to its main thread and never waits for it. Without an SDK of its own the answer is
    // PrivacyConsentApplies(), at once.
    virtual void AskPrivacyConsent(std::function<void(bool applies)> answer) { answer(PrivacyConsentApplies()); }
    virtual void ShowPrivacySettings() = 0;
    virtual void ShowCrossPromotion() = 0;
    virtual void HideCrossPromotion() = 0;
};

// No SDK: no cohort, nothing stored, no consent to ask for, nothing to show.
class NullPublisher final : public Publisher {
public:
    std::string CohortName() const override { return {}; }
    void WriteToStore(Settings&) override {}
    bool PrivacyConsentApplies() const override { return false; }
    void ShowPrivacySettings() override {}
    void ShowCrossPromotion() override {}
    void HideCrossPromotion() override {}
};

}  // namespace Engine
