#include "app/ScriptPlayer.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/platform/Input.h"

namespace Torvella {

std::optional<std::string> ScriptPlayer::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "torvella: --script: cannot read '" + path + "'";
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), path);
}

std::optional<std::string> ScriptPlayer::Parse(const std::string& text, const std::string& name) {
    actions_.clear();
    next_ = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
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
            return fail("expected an action (tap, tap X Y, key NAME, screenshot FILE, surface-reset, quit)");
        if (verb == "tap") {
            a.kind = Action::Kind::Tap;
            float x = 0, y = 0;
            if (words >> x) {
                if (!(words >> y) || x < 0 || y < 0) return fail("a tap at a place needs window pixels: tap X Y");
                a.placed = true;
                a.position = {x, y};
            }
        } else if (verb == "key") {
            a.kind = Action::Kind::Key;
            if (!(words >> a.argument) || Engine::KeyFromName(a.argument) == Engine::Key::Unknown)
                return fail("unknown key '" + a.argument + "' (Space, LeftShift, Escape, Back, ...)");
        } else if (verb == "screenshot") {
            a.kind = Action::Kind::Screenshot;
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
    std::stable_sort(actions_.begin(), actions_.end(), [](const Action& x, const Action& y) { return x.at < y.at; });
    return std::nullopt;
}

ScriptPlayer::Due ScriptPlayer::Feed(Engine::Input& input, double frameEnd) {
    Due due;
    // Releases of last frame's presses come first, so a press is seen as one tap.
    for (const auto& k : pendingRelease_) input.FeedKey(Engine::KeyFromName(k), false);
    pendingRelease_.clear();
    const glm::vec2 centre = input.screenSize() * 0.5f;
    if (pointerPressed_) {
        input.FeedPointer(pressedAt_, false);
        pointerPressed_ = false;
    }
    while (next_ < actions_.size() && actions_[next_].at <= frameEnd + 1e-9) {
        const Action& a = actions_[next_++];
        switch (a.kind) {
            case Action::Kind::Tap:
                if (pointerPressed_) input.FeedPointer(pressedAt_, false);
                pressedAt_ = a.placed ? a.position : centre;
                input.FeedPointer(pressedAt_, true);
                pointerPressed_ = true;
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
                due.quit = true;
                break;
        }
    }
    return due;
}

}  // namespace Torvella
