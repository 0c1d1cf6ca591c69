#pragma once
#include <functional>
#include <memory>

namespace Zentrova::Module::Character {

class CharacterItem;

// What stages a random unlock for the player (the unlock overlay): given the character
// the draw chose, it shows it and, once it closes, lets the game go on. A scene service;
// without one a random unlock happens without being shown.
class IUnlockPresenter {
public:
    virtual ~IUnlockPresenter() = default;
    virtual void PresentUnlock(const std::shared_ptr<const CharacterItem>& character) = 0;
    // An unlock is showing (from its opening until it has closed).
    virtual bool IsPresenting() const = 0;
    // Calls `then` once, when the unlock now showing has closed; at once when none is.
    virtual void WhenClosed(std::function<void()> then) = 0;
};

}  // namespace Zentrova::Module::Character
