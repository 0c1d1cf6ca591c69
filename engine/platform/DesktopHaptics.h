#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "engine/platform/Haptics.h"

struct _SDL_GameController;

namespace Engine {

// The desktop stand-in for a phone's haptic feedback: every request is recorded and
// logged with its kind and time, and a connected game controller rumbles briefly.
// Controllers are used only when asked for (a windowed game); then the back-end opens
// SDL's game-controller subsystem itself and closes it again. Without SDL (headless,
// tests) requests are only recorded and logged. Main thread only.
class DesktopHaptics : public Haptics {
public:
    struct Options {
        bool useControllers = false;
        // Every kind rumbles alike: the game's feedback is one short tick.
        uint16_t lowFrequency = 0x3000;
        uint16_t highFrequency = 0x9000;
        uint32_t rumbleMilliseconds = 60;
        size_t keep = 256;  // most recent requests kept
    };
    struct Record {
        std::string kind;
        double seconds = 0.0;  // since the back-end was made
        bool rumbled = false;  // a controller took it
    };

    DesktopHaptics();
    explicit DesktopHaptics(const Options& options);
    ~DesktopHaptics() override;
    DesktopHaptics(const DesktopHaptics&) = delete;
    DesktopHaptics& operator=(const DesktopHaptics&) = delete;

    void Request(std::string_view kind) override;

    // The most recent requests, oldest first, and how many there were in all.
    const std::deque<Record>& Requests() const { return records_; }
    uint64_t RequestCount() const { return count_; }
    void Clear();
    bool ControllersEnabled() const { return sdlOpen_; }

private:
    bool Rumble();
    _SDL_GameController* FindController();

    Options options_;
    std::chrono::steady_clock::time_point start_;
    std::deque<Record> records_;
    uint64_t count_ = 0;
    bool sdlOpen_ = false;
    _SDL_GameController* controller_ = nullptr;
};

}  // namespace Engine
