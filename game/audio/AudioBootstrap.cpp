#include "game/audio/AudioBootstrap.h"

#include "engine/audio/SoundLibrary.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopHaptics.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SoundRequests.h"
#include "framework/audio/AudioContext.h"
#include "game/audio/AndroidHapticFeedbackManager.h"
#include "game/audio/SoundLibraryRequests.h"
#include "game/audio/VibrationRequests.h"

namespace Zentrova::Torvella::Audio {

std::unique_ptr<AudioRuntime> AudioRuntime::Create(bool mute, bool headless) {
    Options options;
    options.mute = mute;
    options.headless = headless;
    return Create(options);
}

std::unique_ptr<AudioRuntime> AudioRuntime::Create(const Options& options) {
    return std::unique_ptr<AudioRuntime>(new AudioRuntime(options));
}

AudioRuntime::AudioRuntime(const Options& options) {
    Engine::SoundLibrary::Options libraryOptions;
    libraryOptions.openDevice = options.openDevice;
    libraryOptions.muted = options.mute;
    library_ = std::make_unique<Engine::SoundLibrary>(libraryOptions);
    if (options.loadContent) {
        loaded_ = library_->LoadDefaultContent();
        if (loaded_ == 0) Engine::Log::Error("Audio: no sounds were loaded from content; the game plays none");
    }

    Engine::DesktopHaptics::Options hapticsOptions;
    hapticsOptions.useControllers = !options.headless;
    haptics_ = std::make_unique<Engine::DesktopHaptics>(hapticsOptions);
    requests_ = std::make_unique<SoundLibraryRequests>(*library_);
    vibration_ = std::make_unique<VibrationRequests>();

    Engine::SoundRequests::SetCurrent(requests_.get());
    Framework::AudioContext::Set(library_.get());
    Engine::Haptics::SetCurrent(vibration_.get());
    AndroidHapticFeedbackManager::SetView(haptics_.get());
}

AudioRuntime::~AudioRuntime() {
    // Only what is still ours: a newer runtime may have plugged in its own.
    if (Engine::SoundRequests::Current() == requests_.get()) Engine::SoundRequests::SetCurrent(nullptr);
    if (Framework::AudioContext::Current() == library_.get()) Framework::AudioContext::Clear();
    if (Engine::Haptics::Current() == vibration_.get()) Engine::Haptics::SetCurrent(nullptr);
    if (AndroidHapticFeedbackManager::View() == haptics_.get()) AndroidHapticFeedbackManager::SetView(nullptr);
}

void AudioRuntime::Update(float unscaledDt) {
    library_->Update(unscaledDt);
}

}  // namespace Zentrova::Torvella::Audio
