/*
 * Turns a text of timed actions into a list sorted by time and feeds it to the input as the game's
 * clock advances. Parse fills the list, then Feed runs before each frame and moves next_ past
 * everything due by that frame's end, never back. Presses made in one Feed are released by the
 * next, so the game has a frame in which to see them. Screenshots, surface resets and quitting are
 * only reported in Due, for the caller to carry out.
 */
#include "app/ScriptPlayer.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/platform/Input.h"
#include "engine/platform/Lifecycle.h"

namespace Torvella {

// When the file cannot be read, Parse is not reached and a script loaded before stays in place.
std::optional<std::string> ScriptPlayer::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "torvella: --script: cannot read '" + path + "'";
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path);
}

// Replaces the current script. After an error the list holds the lines before the bad one,
// unsorted, so it is ready for Feed only when nothing is returned. Presses still held from an
// earlier script are kept, and the next Feed releases them.
std::optional<std::string> ScriptPlayer::Parse(const std::string& text, const std::string& name) {
    actions_.clear();
    next_ = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Counting '\r' as space lets blank lines with Windows line endings be skipped.
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        Action a;
        a.line = number;
        std::string verb;
        auto fail = [&](const std::string& why) {
            return "torvella: " + name + ":" + std::to_string(number) + ": " + why;
        };
        if (!(words >> a.at) || a.at < 0) return fail("expected seconds since launch, then an action");
        if (!(words >> verb))
            return fail(
                "expected an action (tap [X Y], key NAME, focus lost|gained, background, foreground, "
                "screenshot FILE, surface-reset, quit)");
        if (verb == "tap") {
            a.kind = Action::Kind::Tap;
            std::string rest;
            // A bare "tap" leaves rest empty, which keeps placed false and means the middle.
            std::getline(words >> std::ws, rest);
            while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
            if (!rest.empty()) {
                std::istringstream at(rest);
                float x = 0, y = 0;
                std::string extra;
                // Reading one more word catches a third value, as in "tap 1 2 3".
                if (!(at >> x >> y) || (at >> extra) || x < 0 || y < 0)
                    return fail(
                        "a tap at a place needs two numbers: shares of the window ('tap 0.5 0.82') or window "
                        "pixels ('tap 270 700'), not '" +
                        rest + "'");
                a.placed = true;
                // Both at most 1: shares of the window; a pixel tap that close to the corner means nothing.
                a.share = x <= 1.0f && y <= 1.0f;
                a.position = {x, y};
            }
        } else if (verb == "focus") {
            a.kind = Action::Kind::Lifecycle;
            std::string what;
            words >> what;
            if (what != "lost" && what != "gained") return fail("expected 'focus lost' or 'focus gained'");
            // Feed compares this exact text, so the two must change together.
            a.argument = "focus " + what;
        } else if (verb == "background" || verb == "foreground") {
            a.kind = Action::Kind::Lifecycle;
            a.argument = verb;
        } else if (verb == "key") {
            a.kind = Action::Kind::Key;
            // Checked here so that Feed can convert the name back without handling an unknown key.
            if (!(words >> a.argument) || Engine::KeyFromName(a.argument) == Engine::Key::Unknown)
                return fail("unknown key '" + a.argument + "' (Space, LeftShift, Escape, Back, ...)");
        } else if (verb == "screenshot") {
            a.kind = Action::Kind::Screenshot;
            // Takes the rest of the line, so a file name may contain spaces.
            std::getline(words >> std::ws, a.argument);
            while (!a.argument.empty() && (a.argument.back() == '\r' || a.argument.back() == ' '))
                a.argument.pop_back();
            if (a.argument.empty()) return fail("screenshot needs a file");
        } else if (verb == "surface-reset") {
            a.kind = Action::Kind::SurfaceReset;
        } else if (verb == "quit") {
            a.kind = Action::Kind::Quit;
        } else {
            return fail("unknown action '" + verb + "'");
        }
        actions_.push_back(std::move(a));
    }
    // Lines may come in any order of time; a stable sort keeps those with equal times in file
    // order, so a key written before a screenshot stays before it.
    std::stable_sort(actions_.begin(), actions_.end(), [](const Action& x, const Action& y) { return x.at < y.at; });
    return std::nullopt;
}

ScriptPlayer::Due ScriptPlayer::Feed(Engine::Input& input, double frameEnd, Engine::LifecycleQueue* lifecycle) {
    Due due;
    // Releases of last frame's presses come first, so a press is seen as one tap.
    for (const auto& k : pendingRelease_) input.FeedKey(Engine::KeyFromName(k), false);
    pendingRelease_.clear();
    if (pointerPressed_) {
        input.FeedPointer(pressedAt_, false);
        pointerPressed_ = false;
    }
    // The small allowance keeps an action at 1.0 due when added-up frame times end a hair below
    // 1.0. A long frame takes several actions at once.
    while (next_ < actions_.size() && actions_[next_].at <= frameEnd + 1e-9) {
        const Action& a = actions_[next_++];
        switch (a.kind) {
            case Action::Kind::Tap: {
                const glm::vec2 size = input.screenSize();
                // In a 540 by 960 window, a bare tap lands at (270, 480), "0.5 0.82" at (270,
                // 787.2), and "270 700" stays as it is.
                const glm::vec2 at = !a.placed ? size * 0.5f : a.share ? a.position * size : a.position;
                // A second tap in the same frame releases the first, so they arrive as two
                // presses.
                if (pointerPressed_) input.FeedPointer(pressedAt_, false);
                input.FeedPointerMove(at);
                input.FeedPointer(at, true);
                pointerPressed_ = true;
                pressedAt_ = at;
                break;
            }
            case Action::Kind::Lifecycle:
                // Without a queue the action is still used up, just not posted.
                if (!lifecycle) break;
                if (a.argument == "focus lost")
                    lifecycle->Post(Engine::LifecycleEvent::FocusLost);
                else if (a.argument == "focus gained")
                    lifecycle->Post(Engine::LifecycleEvent::FocusGained);
                else if (a.argument == "background")
                    lifecycle->Post(Engine::LifecycleEvent::EnteredBackground);
                else
                    lifecycle->Post(Engine::LifecycleEvent::EnteredForeground);
                break;
            case Action::Kind::Key:
                input.FeedKey(Engine::KeyFromName(a.argument), true);
                pendingRelease_.push_back(a.argument);
                break;
            case Action::Kind::Screenshot:
                due.screenshots.push_back(a.argument);
                break;
            case Action::Kind::SurfaceReset:
                ++due.surfaceResets;
                break;
            case Action::Kind::Quit:
                // Does not end the loop: other actions due in this frame are still handled.
                due.quit = true;
                break;
        }
    }
    return due;
}

}  // namespace Torvella
