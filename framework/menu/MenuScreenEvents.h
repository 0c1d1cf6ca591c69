#pragma once

namespace Zentrova::Framework::Menu {

// Bus events the game's screens notify when the main menu opens and closes.
struct MenuScreenEvents {
    static constexpr const char* OnMenuOpened = "OnMenuOpened";
    static constexpr const char* OnMenuClose = "OnMenuClosed";
};

}  // namespace Zentrova::Framework::Menu
