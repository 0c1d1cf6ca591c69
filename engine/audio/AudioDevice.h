#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/PcmBuffer.h"

namespace Engine {

// The OpenAL output: one device and its context. When no device can be opened
// the game runs silently: one warning is logged and every call below still
// works, handing out 0 for buffers and sources. Only one device is open at a
// time (OpenAL's current context is process-wide); a second one stays silent.
class AudioDevice {
public:
    struct Options {
        bool open = true;        // false: silent by choice, e.g. the headless runner
        std::string deviceName;  // empty: the default device
    };

    AudioDevice();
    explicit AudioDevice(const Options& options);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool IsOpen() const { return context_ != nullptr; }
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
    void* device_ = nullptr;
    void* context_ = nullptr;
    std::string name_;
    bool loopPoints_ = false;
};

}  // namespace Engine
