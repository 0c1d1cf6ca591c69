#include "game/audio/AudioBootstrap.h"

#include <string>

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

std::unique_ptr<AudioRuntime> AudioRuntime::Create(const Options& options) {
    return std::unique_ptr<AudioRuntime>(new AudioRuntime(options));
}

AudioRuntime::AudioRuntime(const Options& options) {
    Engine::SoundLibrary::Options libraryOptions;
    // Muted for the whole run: a device would only be fed silence.
    libraryOptions.openDevice = options.openDevice && !options.mute;
    libraryOptions.muted = options.mute;
    libraryOptions.outputProbe = options.deviceProbe;
    libraryOptions.openInBackground = options.background;
    library_ = std::make_unique<Engine::SoundLibrary>(libraryOptions);
    if (options.loadContent) {
        Engine::SoundLibrary::LoadOptions load;
        load.background = options.background;
        if (!options.dataFolder.empty()) {
            load.cacheFolder = options.dataFolder / kCacheFolderName;
            // The game's sounds are all that live there.
            load.pruneCache = true;
        }
        loaded_ = library_->LoadDefaultContent(load);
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
    const int pendingBefore = library_->PendingCount();
    library_->Update(unscaledDt);
    if (pendingBefore > 0 && library_->PendingCount() == 0)
        Engine::Log::Info("Audio: every sound is ready (" + std::to_string(library_->ClipsFromCache()) +
                          " read from the cache, " + std::to_string(library_->ClipsSynthesized()) + " synthesized)");
}

bool AudioRuntime::Ready() const {
    return library_->PendingCount() == 0;
}

void AudioRuntime::WaitUntilReady() {
    library_->WaitUntilReady();
}

}  // namespace Zentrova::Torvella::Audio
