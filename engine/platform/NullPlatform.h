#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ContentSource.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Publisher.h"

namespace Engine {

// A platform with nothing behind it, for tests: content served from memory (a copy of
// the content folder unless given other content), no data folder unless given one (the
// store lives in memory), haptics, URLs and host messages recorded, a fixed language. Every call is
// recorded so a test can show what the game asked of its platform.
class NullPlatform : public Platform {
public:
    NullPlatform();
    explicit NullPlatform(MemoryContentSource content);

    std::optional<std::filesystem::path> DataFolder() override;
    ContentSource& Content() override;
    Haptics& HapticFeedback() override;
    Publisher& PublisherServices() override;
    // The recording host, unless a test gave another (SetHost).
    HostBridge& Host() override { return other_ ? *other_ : static_cast<HostBridge&>(host_); }
    bool OpenUrl(std::string_view url) override;
    std::string DeviceLanguage() override;
    bool SoundOutputLikely() override { return false; }
    std::string Endpoint(std::string_view service) override;

    MemoryContentSource& memoryContent() { return content_; }
    NullHostBridge& nullHost() { return host_; }
    // A host of the test's (the desktop host with its rules); null: the recording one.
    void SetHost(std::shared_ptr<HostBridge> host) { other_ = std::move(host); }
    const std::vector<std::string>& HapticRequests() const { return haptics_.requests; }
    const std::vector<std::string>& OpenedUrls() const { return urls_; }
    // Names of the platform calls made, in order ("DataFolder", "Content", ...).
    const std::vector<std::string>& Calls() const { return calls_; }

    std::string language = "en";
    std::string cohort;
    // Where the store lives; none keeps it in memory. A test that relaunches the game
    // on one store gives both launches the same folder.
    std::optional<std::filesystem::path> dataFolder;
    // Configured web services by name; none unless a test sets one.
    std::map<std::string, std::string, std::less<>> endpoints;
    // Split-test groups the publisher writes to the store, as "AB Test " + name.
    std::map<std::string, std::string> splitTestGroups;
    // The consent question: answered at once with `consentApplies`, or, with
    // `holdConsent`, kept in `consentQuestions` for the test to answer (from any thread).
    bool consentApplies = false;
    bool holdConsent = false;
    std::vector<std::function<void(bool)>> consentQuestions;

private:
    struct RecordingHaptics : Haptics {
        void Request(std::string_view kind) override { requests.emplace_back(kind); }
        std::vector<std::string> requests;
    };
    struct CohortPublisher : Publisher {
        explicit CohortPublisher(NullPlatform& p) : platform(p) {}
        std::string CohortName() const override { return platform.cohort; }
        void WriteToStore(Settings& settings) override;
        bool PrivacyConsentApplies() const override { return platform.consentApplies; }
        void AskPrivacyConsent(std::function<void(bool)> answer) override;
        void ShowPrivacySettings() override {}
        void ShowCrossPromotion() override {}
        void HideCrossPromotion() override {}
        NullPlatform& platform;
    };

    MemoryContentSource content_;
    RecordingHaptics haptics_;
    CohortPublisher publisher_{*this};
    NullHostBridge host_;
    std::shared_ptr<HostBridge> other_;
    std::vector<std::string> urls_;
    std::vector<std::string> calls_;
};

}  // namespace Engine
