/*
 * Runs a worker thread that turns the game's commands into timed JSON answers. Send queues a
 * command and Run passes it to Decide, which either opens a page and leaves the answer to
 * PageClosed or goes straight to Respond. Respond applies the command's rule and schedules the
 * text, which Run hands to the listener when it is due. The queues, the page table and the stop
 * flag are shared under mutex_; listenerMutex_ guards the listener alone. Run sleeps on wake_, and
 * WaitQuiet sleeps on quiet_.
 */
#include "host/DesktopHost.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "host/Const.h"
#include "host/HostOverlay.h"

namespace {

// The answer code of a command's close, or 0 when the command is not answered.
int CloseCodeFor(int cmd) {
    if (cmd == Const::CMD_SHOW_VIEDO) return Const::CMD_CLOSE_VIEDO;
    if (cmd == Const::CMD_SHOW_INTERSTITIAL) return Const::CMD_CLOSE_INTERSTITIAL;
    return 0;
}

const char* ChoiceName(DesktopHost::Choice choice) {
    switch (choice) {
        case DesktopHost::Choice::Watched:
            return "watched";
        case DesktopHost::Choice::ClosedEarly:
            return "closed early";
        case DesktopHost::Choice::Closed:
            return "closed";
    }
    return "closed";
}

}  // namespace

const char* DesktopHost::PageName(Page page) {
    switch (page) {
        case Page::Video:
            return "video";
        case Page::Interstitial:
            return "interstitial";
        case Page::Privacy:
            return "privacy";
    }
    return "page";
}

DesktopHost::DesktopHost(Options options) : options_(std::move(options)) {
    // Started in the body, when every member the thread uses is already constructed.
    thread_ = std::thread([this] { Run(); });
}

DesktopHost::~DesktopHost() {
    {
        // stop_ is set under the lock so that Run cannot miss it between testing its condition and
        // going to sleep. Answers still scheduled are dropped.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void DesktopHost::Send(std::string_view message) {
    {
        std::lock_guard lock(mutex_);
        inbox_.emplace_back(message);
    }
    wake_.notify_all();
}

// The listener must not call this itself: it runs with listenerMutex_ held, and that mutex is not
// recursive.
void DesktopHost::SetListener(Listener listener) {
    // Waits for a call under way: after this returns the old listener is never called.
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

void DesktopHost::JoinScene(Engine::Scene& scene) {
    if (options_.headless) return;
    Engine::GameObject* object = scene.CreateObject("DesktopHostOverlay");
    object->DontDestroyOnLoad();
    object->AddComponent<HostOverlay>(*this);
}

std::optional<DesktopHost::PageRequest> DesktopHost::TakePage() {
    std::lock_guard lock(mutex_);
    if (pages_.empty()) return std::nullopt;
    PageRequest page = pages_.front();
    pages_.pop_front();
    return page;
}

// Only queues the choice; Run looks the page up and answers, so the listener does not run on the
// caller's thread.
void DesktopHost::PageClosed(uint64_t id, Choice choice) {
    {
        std::lock_guard lock(mutex_);
        choices_.emplace_back(id, choice);
    }
    wake_.notify_all();
}

int DesktopHost::OpenPages() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(openPages_.size());
}

bool DesktopHost::WaitQuiet(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // An answer scheduled for later still counts as unfinished, and delivering_ covers answers
    // already taken from scheduled_ but not yet handed over.
    return quiet_.wait_for(
        lock, limit, [this] { return inbox_.empty() && choices_.empty() && scheduled_.empty() && delivering_ == 0; });
}

long long DesktopHost::Millis() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count();
}

// Called both with and without mutex_ held, so a logLine function must not call back into methods
// that lock it, such as Send or OpenPages.
void DesktopHost::LogLine(const std::string& line) {
    if (options_.logLine)
        options_.logLine(line);
    else
        Engine::Log::Info(line);
}

// Host thread, with mutex_ held.
void DesktopHost::Decide(const std::string& message) {
    nlohmann::ordered_json line = {{"host", "received"}, {"ms", Millis()}, {"message", message}};
    const nlohmann::json j = nlohmann::json::parse(message, nullptr, false);
    // Stays -1 unless "cmd" is a string holding a whole number: "6" gives 6, the bare number 6
    // gives -1, and "6x" gives -1 because stoi used one of its two characters.
    int cmd = -1;
    if (!j.is_discarded() && j.is_object() && j.contains("cmd") && j["cmd"].is_string()) {
        try {
            size_t used = 0;
            const std::string& text = j["cmd"].get_ref<const std::string&>();
            cmd = std::stoi(text, &used);
            if (used != text.size()) cmd = -1;
        } catch (const std::exception&) {
            cmd = -1;
        }
    }
    line["cmd"] = cmd;
    LogLine(line.dump());
    if (cmd < 0) return;

    const bool page =
        cmd == Const::CMD_SHOW_VIEDO || cmd == Const::CMD_SHOW_INTERSTITIAL || cmd == Const::CMD_CLICK_YINSI;
    if (page && !options_.headless) {
        const uint64_t id = nextPage_++;
        const Page kind = cmd == Const::CMD_SHOW_VIEDO          ? Page::Video
                          : cmd == Const::CMD_SHOW_INTERSTITIAL ? Page::Interstitial
                                                                : Page::Privacy;
        pages_.push_back(PageRequest{id, kind});
        // The command is kept so that the later close can be answered. The page counts as open
        // from here, before the overlay has taken it.
        openPages_[id] = cmd;
        return;
    }
    Respond(cmd, Const::FLAG_TRUE);
}

// Host thread, with mutex_ held.
void DesktopHost::Respond(int cmd, std::string_view chosenFlag) {
    const HostAnswerRule rule = options_.settings.RuleFor(cmd);
    // A rule's code takes the place of the usual one: it can make an otherwise unanswered command
    // such as 10 answer, and a code of 0 silences one that would.
    const int code = rule.code ? *rule.code : CloseCodeFor(cmd);
    if (code <= 0) return;
    if (rule.never) {
        LogLine(nlohmann::ordered_json{{"host", "withheld"}, {"ms", Millis()}, {"cmd", cmd}}.dump());
        return;
    }
    const std::string flag = rule.flag ? *rule.flag : std::string(chosenFlag);
    std::string text;
    if (rule.malformed)
        text = "{\"cmd\":\"" + std::to_string(code) + "\",\"flag\":";  // cut short: not JSON
    else
        text = nlohmann::ordered_json{{"cmd", std::to_string(code)}, {"flag", flag}}.dump();
    // All copies share one due time, so times 2 means two answers back to back; times 0 schedules
    // none.
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(rule.afterMs);
    for (int i = 0; i < rule.times; ++i) scheduled_.emplace(due, text);
}

void DesktopHost::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        while (!inbox_.empty()) {
            const std::string message = std::move(inbox_.front());
            inbox_.pop_front();
            Decide(message);
        }
        while (!choices_.empty()) {
            const auto [id, choice] = choices_.front();
            choices_.pop_front();
            auto open = openPages_.find(id);
            // A page is erased at its first close, so a second close of the same id is passed
            // over, as is an unknown id.
            if (open == openPages_.end()) continue;
            const int cmd = open->second;
            openPages_.erase(open);
            LogLine(nlohmann::ordered_json{
                {"host", "page closed"}, {"ms", Millis()}, {"cmd", cmd}, {"choice", ChoiceName(choice)}}
                        .dump());
            Respond(cmd, choice == Choice::ClosedEarly ? Const::FLAG_FALSE : Const::FLAG_TRUE);
        }

        std::vector<std::string> due;
        const Clock::time_point now = Clock::now();
        while (!scheduled_.empty() && scheduled_.begin()->first <= now) {
            due.push_back(std::move(scheduled_.begin()->second));
            scheduled_.erase(scheduled_.begin());
        }
        if (!due.empty()) {
            // The lock is released while the listener runs, so the listener may call Send without
            // deadlock; delivering_ keeps WaitQuiet waiting meanwhile. The loop then starts over
            // to pick up what came in during the calls.
            ++delivering_;
            lock.unlock();
            for (const std::string& text : due) {
                LogLine(nlohmann::ordered_json{{"host", "answered"}, {"ms", Millis()}, {"message", text}}.dump());
                std::lock_guard call(listenerMutex_);
                if (listener_) listener_(text);
            }
            lock.lock();
            --delivering_;
            continue;
        }
        if (!inbox_.empty() || !choices_.empty()) continue;
        if (scheduled_.empty()) quiet_.notify_all();
        auto ready = [this] { return stop_ || !inbox_.empty() || !choices_.empty(); };
        // With answers pending, sleep only until the earliest is due; new input or stop_ ends the
        // wait sooner.
        if (scheduled_.empty())
            wake_.wait(lock, ready);
        else
            wake_.wait_until(lock, scheduled_.begin()->first, ready);
    }
    quiet_.notify_all();
}
