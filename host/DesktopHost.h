#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/platform/HostBridge.h"
#include "host/DesktopHostSettings.h"

// A native host of our own for the desktop, standing in for the phone's activity and its
// ads SDK. Its thread reads the game's commands, decides and answers through the
// listener, as a phone's host does from its own thread. With a window, a video, an
// interstitial and the privacy page are pages drawn over the game (HostOverlay, on the
// main thread) that take the game's input until the player closes them; the answer
// follows the player's choice. Headless, nothing is drawn and commands are answered as
// the rules say (by default: success, at once). Every command and answer is logged as
// one JSON line.
class DesktopHost : public Engine::HostBridge {
public:
    struct Options {
        bool headless = true;
        DesktopHostSettings settings;
        // Where the JSON lines go; empty: the engine's log.
        std::function<void(const std::string&)> logLine;
    };
    enum class Page { Video, Interstitial, Privacy };
    enum class Choice { Watched, ClosedEarly, Closed };
    struct PageRequest {
        uint64_t id = 0;
        Page page = Page::Video;
    };

    explicit DesktopHost(Options options);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    void Send(std::string_view message) override;
    void SetListener(Listener listener) override;
    // With a window, adds the overlay that draws the host's pages to the scene.
    void JoinScene(Engine::Scene& scene) override;

    // The overlay's side (main thread): the next page to show, and how the player left it.
    std::optional<PageRequest> TakePage();
    void PageClosed(uint64_t id, Choice choice);
    // Pages asked for and not closed yet.
    int OpenPages() const;

    // Waits until every command sent so far has been read and every answer it led to has
    // been given, pages the player still has to close aside. False at the limit.
    bool WaitQuiet(std::chrono::milliseconds limit);

    static const char* PageName(Page page);

private:
    using Clock = std::chrono::steady_clock;
    void Run();
    void Decide(const std::string& message);
    void Respond(int cmd, std::string_view chosenFlag);
    void LogLine(const std::string& line);
    long long Millis() const;

    Options options_;
    const Clock::time_point started_ = Clock::now();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable quiet_;
    std::deque<std::string> inbox_;
    std::deque<std::pair<uint64_t, Choice>> choices_;
    std::multimap<Clock::time_point, std::string> scheduled_;  // equal times keep their order
    std::deque<PageRequest> pages_;
    std::map<uint64_t, int> openPages_;  // page id -> the command that asked for it
    uint64_t nextPage_ = 1;
    int delivering_ = 0;
    bool stop_ = false;

    std::mutex listenerMutex_;  // held while the listener runs, so SetListener waits for it
    Listener listener_;

    std::thread thread_;
};
