#include "host/DesktopPublisher.h"

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

void DesktopPublisher::WriteToStore(Engine::Settings& settings) {
    // The SDK keeps the cohort where the game's split tests read it.
    if (!cohort_.empty()) settings.SetString("Mirthkit_Cohort", cohort_);
    // Its group assignments, where the game's split tests read them; a group once given
    // stays, as the SDK's do, until another is given.
    for (const auto& [name, group] : splitTests_) settings.SetString("AB Test " + name, group);
}

void DesktopPublisher::ShowPrivacySettings() {
    Engine::Log::Info("Publisher: privacy settings asked for (none on the desktop)");
}

void DesktopPublisher::ShowCrossPromotion() {
    Engine::Log::Info("Publisher: cross-promotion shown (none on the desktop)");
}

void DesktopPublisher::HideCrossPromotion() {
    Engine::Log::Info("Publisher: cross-promotion hidden");
}
