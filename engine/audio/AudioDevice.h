#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio/PcmBuffer.h"

namespace Engine {

// The OpenAL output: one device and its context. When no device can be opened
// the game runs silently: one warning is logged and every call below still
// works, handing out 0 for buffers and sources. Only one device is open at a
// time (OpenAL's current context is process-wide); a second one stays silent.
//
// Opening a device takes a while (tens of milliseconds with a sound server), so
// it can happen on a thread of the device's own: the device is then Opening
// from its creation until the owner's Poll sees that thread done (it starts at
// BeginOpening) and takes the result over on the owner's thread. Until then it
// is silent like a closed one.
class AudioDevice {
public:
    struct Options {
        bool open = true;        // false: silent by choice, e.g. the headless runner
        std::string deviceName;  // empty: the default device
        // Asked before the default device is opened; false: no output is there to
        // find, so the drivers are not asked (they fill stderr with complaints) and
        // the device stays silent. Empty: always try.
        std::function<bool()> outputProbe;
        // Open on a thread of its own, from BeginOpening on; the probe is still
        // asked at once.
        bool inBackground = false;
    };

    AudioDevice();
    explicit AudioDevice(const Options& options);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool IsOpen() const { return context_ != nullptr; }
    // To be opened in the background and not yet taken over.
    bool Opening() const { return opening_; }
    // Starts the background open (once; nothing without one).
    void BeginOpening();
    // True once, at the call that takes over a finished background open (its
    // outcome is logged then); false while it runs and when there is none.
    bool Poll();
    // Finishes a background open here (waiting for it, or opening now when it
    // has not begun) and takes it over; true when that happened in this call.
    bool WaitUntilOpened();
    const std::string& Name() const { return name_; }
    // Whether buffers can carry a loop point (otherwise a loop repeats the whole clip).
    bool HasLoopPoints() const { return loopPoints_; }

    // 0 when silent or when the upload fails (logged).
    unsigned CreateBuffer(const PcmBuffer& pcm);
    void DeleteBuffer(unsigned buffer);
    // Non-positional sources. Fewer than asked when the device runs out.
    std::vector<unsigned> CreateSources(int count);
    void DeleteSources(const std::vector<unsigned>& sources);

    // Logs and clears a pending OpenAL error; true when there was none.
    bool CheckError(std::string_view what) const;

private:
    // What opening gives; made on the opener's thread, read only after it is joined.
    struct Opened {
        void* device = nullptr;
        void* context = nullptr;
        std::string name;
        bool loopPoints = false;
        std::string failure;  // a warning for the log when nothing opened
    };
    static Opened Open(const std::string& deviceName);
    void TakeOver(Opened opened);

    void* device_ = nullptr;
    void* context_ = nullptr;
    std::string name_;
    bool loopPoints_ = false;
    bool opening_ = false;
    std::string requestedName_;
    std::thread opener_;
    std::atomic<bool> openerDone_{false};
    Opened opened_;  // written by the opener until openerDone_
};

}  // namespace Engine
