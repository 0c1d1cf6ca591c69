/*
 * Owns the process's one OpenAL output and makes buffers and sources on it, or does nothing while
 * silent. A constructor first claims `openDevice`, then either opens at once or leaves that to
 * BeginOpening or WaitUntilOpened. Open touches no members and logs nothing, so it can run on the
 * opener thread; TakeOver publishes its result and logs on the owner's thread. From then on a
 * non-null `context_` is what lets the other calls reach OpenAL.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>

#include "engine/core/Log.h"

namespace Engine {

namespace {

// The device that holds the claim on the output, or null. It is claimed before opening starts and
// given back on each path that ends without a context, so a later device can try.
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
    // A single atomic step, so two devices built at the same moment cannot both win. The loser
    // keeps a null `context_` and `opening_` false.
    if (!openDevice.compare_exchange_strong(expected, this)) {
        Log::Warning("Audio: a sound device is already open; this one runs silently");
        return;
    }
    // Without any sound output the drivers fill stderr with their own complaints;
    // one line of ours says it better.
    if (options.deviceName.empty() && options.outputProbe && !options.outputProbe()) {
        openDevice = nullptr;
        Log::Warning("Audio: no sound hardware or sound server found; the game runs silently");
        return;
    }
    if (!options.inBackground) {
        TakeOver(Open(options.deviceName));
        return;
    }
    // Only the request is stored here. The claim stays held, so another device made before this
    // one has opened is silent.
    opening_ = true;
    requestedName_ = options.deviceName;
}

void AudioDevice::BeginOpening() {
    // The thread stays joinable after it has finished, until Poll or WaitUntilOpened joins it, so
    // a repeated call cannot start a second one.
    if (!opening_ || opener_.joinable()) return;
    opener_ = std::thread([this] {
        opened_ = Open(requestedName_);
        // Stored last, with release order: once Poll reads true, `opened_` is completely written.
        openerDone_.store(true, std::memory_order_release);
    });
}

AudioDevice::Opened AudioDevice::Open(const std::string& deviceName) {
    Opened result;
    const char* name = deviceName.empty() ? nullptr : deviceName.c_str();
    ALCdevice* device = alcOpenDevice(name);
    if (!device) {
        result.failure = "Audio: no sound device could be opened" + (name ? " ('" + deviceName + "')" : std::string()) +
                         "; the game runs silently";
        return result;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // The current context is the process's, not the thread's: the main thread
    // uses this one once it has taken the device over.
    if (!context || !alcMakeContextCurrent(context)) {
        // The context goes before the device it was created on. `result` still has null handles
        // here, which is how TakeOver recognizes the failure.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        result.failure = "Audio: the sound device opened but its context failed; the game runs silently";
        return result;
    }
    result.device = device;
    result.context = context;
    if (const ALCchar* n = alcGetString(device, ALC_DEVICE_SPECIFIER)) result.name = n;
    // Extension queries need a current context, so this comes after alcMakeContextCurrent.
    result.loopPoints = alIsExtensionPresent("AL_SOFT_loop_points") == AL_TRUE;
    // Sounds are not positioned: the listener sits on every source.
    alDistanceModel(AL_NONE);
    // Clears any error left by the setup, so the first CheckError does not blame a later call for
    // it.
    alGetError();
    return result;
}

void AudioDevice::TakeOver(Opened opened) {
    if (!opened.context) {
        openDevice = nullptr;
        Log::Warning(opened.failure);
        return;
    }
    device_ = opened.device;
    context_ = opened.context;
    name_ = std::move(opened.name);
    loopPoints_ = opened.loopPoints;
    Log::Info("Audio: opened '" + name_ + "'");
}

bool AudioDevice::Poll() {
    // Not joinable means the thread has not begun or was already taken over. When the flag is set
    // the join hardly waits, so this can be called every frame.
    if (!opener_.joinable() || !openerDone_.load(std::memory_order_acquire)) return false;
    opener_.join();
    opening_ = false;
    TakeOver(std::move(opened_));
    return true;
}

bool AudioDevice::WaitUntilOpened() {
    if (!opening_) return false;
    // The join waits for the thread to end and makes its writes visible, so `openerDone_` need not
    // be read.
    if (opener_.joinable())
        opener_.join();
    else
        opened_ = Open(requestedName_);
    opening_ = false;
    TakeOver(std::move(opened_));
    return true;
}

AudioDevice::~AudioDevice() {
    if (opening_) {
        // Opening cannot be interrupted; it is short, and what it opened is closed here.
        if (opener_.joinable()) opener_.join();
        // The result is adopted without TakeOver, so nothing is logged, and then closed by the
        // usual path below. If the opener never began, `opened_` is still empty and only the claim
        // is given back.
        device_ = opened_.device;
        context_ = opened_.context;
        if (!context_) openDevice = nullptr;
    }
    if (!context_) return;
    // A context must not be current when it is destroyed, and its device closes after it. The
    // claim is released last, so no other device opens before this one is gone.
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
    // Drops an older error, which would otherwise count as a failure of alGenBuffers.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (!CheckError("creating a sound buffer")) return 0;
    // The size is in bytes, two per sample: 44100 samples are 88200 bytes.
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.samples.data(), static_cast<ALsizei>(pcm.samples.size() * 2),
                 pcm.sampleRate);
    if (!CheckError("uploading a sound")) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    if (pcm.loopStart > 0 && loopPoints_) {
        // Must be set before the buffer is attached to any source.
        ALint points[2] = {pcm.loopStart, pcm.loopEnd > pcm.loopStart ? pcm.loopEnd : pcm.Length()};
        // With `loopStart` 1000, `loopEnd` -1 and 5000 samples the points are {1000, 5000}. If
        // setting them fails, the error is logged and the buffer is still returned.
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
        // Sources are generated one by one so that running out keeps those already made: a failure
        // at i = 20 of 32 returns 20.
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
        // Stopping and detaching first releases the source's hold on its buffer; OpenAL refuses to
        // delete a buffer that is still attached.
        alSourceStop(id);
        alSourcei(id, AL_BUFFER, 0);
        alDeleteSources(1, &id);
    }
    CheckError("deleting sources");
}

}  // namespace Engine
