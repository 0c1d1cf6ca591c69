#include "game/audio/AudioBootstrap.h"

#include "engine/audio/SoundLibrary.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SoundRequests.h"
#include "game/audio/SoundLibraryRequests.h"
#include "game/audio/VibrationRequests.h"

namespace Zentrova::Torvella::Audio {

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

    requests_ = std::make_unique<SoundLibraryRequests>(*library_);
    vibration_ = std::make_unique<VibrationRequests>();
}

AudioRuntime::~AudioRuntime() = default;

void AudioRuntime::Attach(Engine::Scene& scene) {
    libraryPlug_.Plug(scene.services(), library_.get());
    requestsPlug_.Plug(scene.services(), requests_.get());
    vibrationPlug_.Plug(scene.services(), vibration_.get());
}

void AudioRuntime::Update(float unscaledDt) {
    library_->Update(unscaledDt);
}

}  // namespace Zentrova::Torvella::Audio
