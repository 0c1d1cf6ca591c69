#pragma once
#include <functional>
#include <string_view>

#include "engine/core/Component.h"
#include "framework/events/EventNames.h"

namespace Zentrova::Torvella::UI {

// The Back key (Escape, the phone's back key, a controller's east button), once a frame:
// it asks who wants this press ("OnBackButtonPressed"), and the one that offered the
// highest priority answers it (the first among equals), so one press does one thing.
// Offers, bottom up: the main menu 0 (the quit question), the level select and the
// character menus 1, popups and the pause menu 2, a question shown by the dialog 3; during
// a run the pause menu offers to open at 0. Without any offer the press does nothing.
class BackButton : public Engine::Component {
public:
    static constexpr std::string_view OnBackButton = Framework::Events::EventNames::OnBackButtonPressed;
    // Declared for listeners; nothing notifies it.
    static constexpr std::string_view OnBackButtonConfirmed = Framework::Events::EventNames::OnBackButtonConfirmed;

    // Offers `handler` for the press being dispatched (see Framework::Menu::BackPriority).
    static void SetPriority(int priority, const void* owner, std::function<void()> handler);

    // One press, as the key gives it.
    void Press();

protected:
    void Update() override;
};

}  // namespace Zentrova::Torvella::UI
