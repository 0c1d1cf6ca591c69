#pragma once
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
};

}  // namespace Zentrova::Module::Character
