#pragma once
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <mutex>
#include <string_view>

#include "engine/platform/Backend.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/Input.h"

namespace Torvella {

// A recorded game, for bug reports: what the program was started with (its options,
// the seed, the wall clock and the store as it was), then, frame by frame, the real
// seconds the frame covered and every input fed before it. Played back, the same
// frames see the same input and the same times, so the game ends with the same records
// and the same last frame.
//
// The file is JSON lines: a header {"replay":1,"args":[...],"seed":N,"now":T,"store":B64}
// then {"f":frame,"dt":seconds,"in":[...],"host":[...]} for every frame (dt, in and
// host only when they change or there is something), and {"end":frames}.
struct ReplayHeader {
    std::vector<std::string> args;
    uint64_t seed = 0;
    int64_t now = 0;    // seconds since the epoch, UTC
    std::string store;  // the database's bytes, empty for a fresh store
};

// Stands between the game and the real host, so that a replay does not hang on when the
// host's thread happens to answer. Recording, the host's answers wait for the start of
// the next frame and are written with it; playing back, the host still gets every
// message (and still draws its pages), but its own answers are dropped and the recorded
// ones reach the game at the frames they reached it then.
class ReplayHost final : public Engine::HostBridge {
public:
    enum class Mode { Recording, PlayingBack };
    ReplayHost(std::unique_ptr<Engine::HostBridge> inner, Mode mode) : inner_(std::move(inner)), mode_(mode) {}
    // The host stops calling in before the queue it calls into goes.
    ~ReplayHost() override { inner_->SetListener({}); }

    void Send(std::string_view message) override { inner_->Send(message); }
    void SetListener(Listener listener) override;
    void JoinScene(Engine::Scene& scene) override { inner_->JoinScene(scene); }

    // Recording: hands the game what the host answered since the last call, and returns it.
    std::vector<std::string> DeliverArrived();
    // Playing back: hands these recorded answers to the game.
    void Deliver(const std::vector<std::string>& messages);

private:
    std::unique_ptr<Engine::HostBridge> inner_;
    const Mode mode_;
    std::mutex mutex_;
    Listener game_;
    std::vector<std::string> arrived_;
};

// Writes a replay while the game runs: wraps the program's backend (to see each
// frame's time) and listens to everything fed to the input.
class ReplayRecorder : public Engine::Backend {
public:
    // Nullptr (and a line on stderr) when the file cannot be written.
    // `host` (may be null) is the recording host the game talks to.
    static std::unique_ptr<ReplayRecorder> Create(const std::string& path, const ReplayHeader& header,
                                                  Engine::Backend& inner, Engine::Input& input, ReplayHost* host);
    ~ReplayRecorder() override;

    bool PumpEvents(Engine::Input& input) override { return inner_.PumpEvents(input); }
    double NextFrameTime() override;
    void EndFrame() override { inner_.EndFrame(); }
    bool HasWindow() const override { return inner_.HasWindow(); }
    bool SaveScreenshot(const std::string& path) override { return inner_.SaveScreenshot(path); }

private:
    ReplayRecorder(Engine::Backend& inner, Engine::Input& input, ReplayHost* host)
        : inner_(inner), input_(input), host_(host) {}
    Engine::Backend& inner_;
    Engine::Input& input_;
    ReplayHost* host_;
    std::ofstream out_;
    std::vector<Engine::Input::Event> pending_;
    uint64_t frame_ = 0;
    double lastDt_ = -1.0;
};

// A replay read back.
class ReplayFile {
public:
    // The replay, or an error line naming the file and what is wrong with it.
    static std::optional<ReplayFile> Load(const std::string& path, std::string& error);

    ReplayHeader header;
    struct Frame {
        double dt = 0;
        std::vector<Engine::Input::Event> input;
        std::vector<std::string> host;  // the host's answers that reached the game
    };
    std::vector<Frame> frames;
};

// Plays a replay back in place of the window's or the headless loop's input and times:
// the real backend still runs (a window stays a window) but what it reads of the
// player is dropped, and the game stops after the last recorded frame.
class ReplayPlayer : public Engine::Backend {
public:
    // `host` (may be null) is the playing-back host the game talks to.
    ReplayPlayer(const ReplayFile& replay, Engine::Backend& inner, ReplayHost* host)
        : replay_(replay), inner_(inner), host_(host) {}

    bool PumpEvents(Engine::Input& input) override;
    double NextFrameTime() override;
    void EndFrame() override { inner_.EndFrame(); }
    bool HasWindow() const override { return inner_.HasWindow(); }
    bool SaveScreenshot(const std::string& path) override { return inner_.SaveScreenshot(path); }

private:
    const ReplayFile& replay_;
    Engine::Backend& inner_;
    ReplayHost* host_;
    Engine::Input ignored_;
    size_t next_ = 0;
};

}  // namespace Torvella
