#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "host/DesktopHost.h"

namespace Engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace Engine

// The desktop host's pages, drawn over the game on the main thread: a rewarded video
// (its reward is ready once it has played for `videoSeconds`; it can be closed early), an
// interstitial and the privacy page. While one is up it takes every tap (a backdrop over
// the whole window) and every key; closing it tells the host how the player left it.
// Pages come one at a time, in the order the game asked for them.
class HostOverlay : public Engine::Component {
public:
    explicit HostOverlay(DesktopHost& host) : host_(host) {}

    float videoSeconds = 2.0f;

    // The page shown, if any.
    std::optional<DesktopHost::Page> ShownPage() const;
    // As the player's tap on the page's buttons would (false when that button is not
    // there or not ready).
    bool Choose(DesktopHost::Choice choice);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Build();
    void Show(const DesktopHost::PageRequest& request);
    void Close(DesktopHost::Choice choice);
    void BlockKeys(bool blocked);

    DesktopHost& host_;
    Engine::Weak<Engine::GameObject> root_, video_, interstitial_, privacy_;
    Engine::Weak<Engine::Button> watched_;
    Engine::Weak<Engine::Image> videoFill_;
    Engine::Weak<Engine::Text> videoSecondsText_;
    std::optional<DesktopHost::PageRequest> current_;
    float elapsed_ = 0;
    bool built_ = false;
};
