#pragma once
#include <functional>
#include <vector>

#include "engine/core/SceneService.h"

namespace Zentrova::Framework::Menu {

// The answers offered for one press of the Back key, so that one press does one thing.
// The dispatcher empties the list, notifies "OnBackButtonPressed", and every screen that
// wants this press registers here; the dispatcher then runs the one of the highest
// priority. Per scene.
class BackPriority {
public:
    using Handler = std::function<void()>;

    // Who answers, from the bottom up. Below 0 is never picked.
    static constexpr int MainMenu = 0;
    static constexpr int LevelSelect = 1;
    static constexpr int CharacterMenu = 1;
    static constexpr int Popup = 2;
    // A question asked of the player sits above everything it covers.
    static constexpr int Dialog = 3;

    // Offers `handler` for the press being dispatched. `owner` names the offer: an owner
    // that offers again keeps its first priority and its first handler.
    static void SetPriority(int priority, const void* owner, Handler handler);
    static void Clear();
    // The offer of the highest priority, the first made among equals; empty when there is
    // none at 0 or above.
    static Handler Pick();
    static size_t Count();

private:
    struct Entry {
        const void* owner = nullptr;
        int priority = 0;
        Handler handler;
    };
    struct List {
        std::vector<Entry> entries;
    };
    static inline Engine::SceneLocal<List> list_;
};

}  // namespace Zentrova::Framework::Menu
