/*
 * Builds the sound library, the sound requests over it and the vibration requests, then offers all
 * three to a scene as services. The constructor settles the library's options, loads the content
 * and keeps its error lines, as it has no scene to report them to; Attach passes them on. Update
 * drives the library each frame and logs when the last pending sound is done.
 */
#include "game/audio/AudioBootstrap.h"

#include <string>

#include "engine/audio/SoundContentLoader.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/core/ContentReport.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SoundRequests.h"
#include "game/audio/SoundLibraryRequests.h"
#include "game/audio/VibrationRequests.h"

namespace Zentrova::Torvella::Audio {

std::unique_ptr<AudioRuntime> AudioRuntime::Create(const Options& options) {
    // The constructor is private, so std::make_unique could not call it.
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
        Engine::SoundContent content = Engine::SoundContentLoader::LoadContent();
        // Reported once the runtime joins its scene: a sound in error is left out.
        for (const std::string& line : content.errors) contentErrors_.Add(line);
        loaded_ = library_->Load(content, load);
        if (loaded_ == 0) Engine::Log::Error("Audio: no sounds were loaded from content; the game plays none");
    }

    requests_ = std::make_unique<SoundLibraryRequests>(*library_);
    vibration_ = std::make_unique<VibrationRequests>();
}

// Defined here because the unique_ptr members need the complete types to delete them. Members are
// destroyed in reverse order of declaration: the plugs first, then the requests, then the library
// the requests were made from.
AudioRuntime::~AudioRuntime() = default;

void AudioRuntime::Attach(Engine::Scene& scene) {
    Engine::ContentReport::Of(scene).Tolerated(contentErrors_, "that part of the sound is left out");
    libraryPlug_.Plug(scene.services(), library_.get());
    requestsPlug_.Plug(scene.services(), requests_.get());
    vibrationPlug_.Plug(scene.services(), vibration_.get());
}

void AudioRuntime::Update(float unscaledDt) {
    // Counted before and after the update, so the message comes only on the frame where the count
    // drops to zero: 3 then 0 logs, 0 then 0 does not.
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
