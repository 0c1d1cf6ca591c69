#include "engine/audio/AudioDevice.h"

#include <cstdlib>
#include <filesystem>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>

#include "engine/core/Log.h"

namespace Engine {

namespace {
// True when some output could exist: an explicit driver choice, a sound
// server socket, or a sound card's playback device.
bool SoundOutputLikely() {
    if (std::getenv("ALSOFT_DRIVERS") || std::getenv("ALSOFT_CONF") || std::getenv("PULSE_SERVER")) return true;
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        std::filesystem::path dir(runtime);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
            return true;
    }
    if (std::filesystem::exists("/dev/dsp", ec)) return true;
    for (auto it = std::filesystem::directory_iterator("/dev/snd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind("pcmC", 0) == 0) return true;
    return false;
}
}  // namespace
namespace {

std::atomic<AudioDevice*> openDevice{nullptr};

const char* ErrorName(ALenum e) {
    switch (e) {
        case AL_INVALID_NAME:
            return "invalid name";
        case AL_INVALID_ENUM:
            return "invalid enum";
        case AL_INVALID_VALUE:
            return "invalid value";
        case AL_INVALID_OPERATION:
            return "invalid operation";
        case AL_OUT_OF_MEMORY:
            return "out of memory";
        default:
            return "unknown error";
    }
}

}  // namespace

AudioDevice::AudioDevice() : AudioDevice(Options{}) {}

AudioDevice::AudioDevice(const Options& options) {
    if (!options.open) {
        Log::Info("Audio: output disabled, running silently");
        return;
    }
    AudioDevice* expected = nullptr;
    if (!openDevice.compare_exchange_strong(expected, this)) {
        Log::Warning("Audio: a sound device is already open; this one runs silently");
        return;
    }
    const char* name = options.deviceName.empty() ? nullptr : options.deviceName.c_str();
    // Without any sound output the drivers fill stderr with their own complaints;
    // one line of ours says it better.
    if (!name && !SoundOutputLikely()) {
        openDevice = nullptr;
        Log::Warning("Audio: no sound hardware or sound server found; the game runs silently");
        return;
    }
    ALCdevice* device = alcOpenDevice(name);
    if (!device) {
        openDevice = nullptr;
        Log::Warning("Audio: no sound device could be opened" +
                     (name ? " ('" + options.deviceName + "')" : std::string()) + "; the game runs silently");
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        openDevice = nullptr;
        Log::Warning("Audio: the sound device opened but its context failed; the game runs silently");
        return;
    }
    device_ = device;
    context_ = context;
    if (const ALCchar* n = alcGetString(device, ALC_DEVICE_SPECIFIER)) name_ = n;
    loopPoints_ = alIsExtensionPresent("AL_SOFT_loop_points") == AL_TRUE;
    // Sounds are not positioned: the listener sits on every source.
    alDistanceModel(AL_NONE);
    alGetError();
    Log::Info("Audio: opened '" + name_ + "'");
}

AudioDevice::~AudioDevice() {
    if (!context_) return;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
    openDevice = nullptr;
}

bool AudioDevice::CheckError(std::string_view what) const {
    if (!context_) return true;
    ALenum e = alGetError();
    if (e == AL_NO_ERROR) return true;
    Log::Error("Audio: " + std::string(what) + " failed: " + ErrorName(e));
    return false;
}

unsigned AudioDevice::CreateBuffer(const PcmBuffer& pcm) {
    if (!context_ || pcm.samples.empty()) return 0;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (!CheckError("creating a sound buffer")) return 0;
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.samples.data(), static_cast<ALsizei>(pcm.samples.size() * 2),
                 pcm.sampleRate);
    if (!CheckError("uploading a sound")) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    if (pcm.loopStart > 0 && loopPoints_) {
        // Must be set before the buffer is attached to any source.
        ALint points[2] = {pcm.loopStart, pcm.loopEnd > pcm.loopStart ? pcm.loopEnd : pcm.Length()};
        alBufferiv(buffer, AL_LOOP_POINTS_SOFT, points);
        CheckError("setting a loop point");
    }
    return buffer;
}

void AudioDevice::DeleteBuffer(unsigned buffer) {
    if (!context_ || buffer == 0) return;
    ALuint b = buffer;
    alDeleteBuffers(1, &b);
    CheckError("deleting a sound buffer");
}

std::vector<unsigned> AudioDevice::CreateSources(int count) {
    std::vector<unsigned> sources;
    if (!context_) return sources;
    alGetError();
    for (int i = 0; i < count; ++i) {
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) {
            Log::Warning("Audio: the device gave " + std::to_string(i) + " of " + std::to_string(count) + " sources");
            break;
        }
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
        sources.push_back(s);
    }
    CheckError("setting up sources");
    return sources;
}

void AudioDevice::DeleteSources(const std::vector<unsigned>& sources) {
    if (!context_) return;
    for (unsigned s : sources) {
        ALuint id = s;
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, 0);
        alDeleteSources(1, &id);
    }
    CheckError("deleting sources");
}

}  // namespace Engine
