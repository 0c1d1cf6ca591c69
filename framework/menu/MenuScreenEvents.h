#pragma once
#include "framework/events/EventNames.h"

namespace Zentrova::Framework::Menu {

// Bus events the game's screens notify when the main menu opens and closes.
struct MenuScreenEvents {
    static constexpr std::string_view OnMenuOpened = Events::EventNames::OnMenuOpened;
    static constexpr std::string_view OnMenuClose = Events::EventNames::OnMenuClosed;
};

}  // namespace Zentrova::Framework::Menu
