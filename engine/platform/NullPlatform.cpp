/*
 * Stands in for a real platform in tests: it notes requests and answers them from plain public
 * fields. Its publisher reads those fields at the time of the call, so a test may change them
 * after construction.
 */
#include "engine/platform/NullPlatform.h"

#include "engine/core/Content.h"
#include "engine/storage/Settings.h"

namespace Engine {

NullPlatform::NullPlatform()
    : NullPlatform([] {
          // The folder source is needed only while its files are copied into memory.
          FolderContentSource folder(Content::Root());
          return MemoryContentSource::CopyOf(folder);
      }()) {}

NullPlatform::NullPlatform(MemoryContentSource content) : content_(std::move(content)) {}

std::optional<std::filesystem::path> NullPlatform::DataFolder() {
    calls_.push_back("DataFolder");
    return dataFolder;
}

ContentSource& NullPlatform::Content() {
    calls_.push_back("Content");
    return content_;
}

Haptics& NullPlatform::HapticFeedback() {
    calls_.push_back("HapticFeedback");
    return haptics_;
}

Publisher& NullPlatform::PublisherServices() {
    calls_.push_back("PublisherServices");
    return publisher_;
}

bool NullPlatform::OpenUrl(std::string_view url) {
    calls_.push_back("OpenUrl");
    urls_.emplace_back(url);
    return false;
}

std::string NullPlatform::DeviceLanguage() {
    calls_.push_back("DeviceLanguage");
    return language;
}

std::string NullPlatform::Endpoint(std::string_view service) {
    calls_.push_back("Endpoint");
    auto found = endpoints.find(service);
    // An unknown service gives an empty string, as an unset variable does on the desktop.
    return found == endpoints.end() ? std::string() : found->second;
}

void NullPlatform::CohortPublisher::WriteToStore(Settings& settings) {
    // A group "B" under the name "Ads" is stored as "AB Test Ads" = "B".
    for (const auto& [name, group] : platform.splitTestGroups) settings.SetString("AB Test " + name, group);
}

void NullPlatform::CohortPublisher::AskPrivacyConsent(std::function<void(bool)> answer) {
    // Unless held, the answer arrives before this call returns, so the caller must be ready for it
    // when asking.
    if (platform.holdConsent)
        platform.consentQuestions.push_back(std::move(answer));
    else
        answer(platform.consentApplies);
}

}  // namespace Engine
