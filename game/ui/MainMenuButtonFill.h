#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {
class Image;
}

namespace Zentrova::Torvella::UI {

// A menu button's progress ring or bar: completed levels of all levels, or unlocked
// characters of all characters, as the image's fill. Refreshed a frame after each time
// the button shows, so it follows what the run just did.
class MainMenuButtonFill : public Engine::Component {
public:
    // `NULL` cannot name a value in C++: `Null` stands for it.
    enum class FillType { Null = 0, Characters = 1, Levels = 2 };

    FillType fillType = FillType::Null;
    Engine::Weak<Engine::Image> image;
    bool hasStarted = false;

    // done / all, 0 when there is nothing to count (no levels, no characters yet).
    static float Fraction(int done, int all);
    float CurrentFill() const;

protected:
    void Start() override;
    void OnEnable() override;

private:
    Engine::Routine FillNextFrame();
};

// A menu piece about coins: whenever it shows it stays only when coins are on in this game.
class MainMenuCurrencyItem : public Engine::Component {
public:
    bool hasStarted = false;

protected:
    void Start() override;
    void OnEnable() override;

private:
    void Apply();
};

}  // namespace Zentrova::Torvella::UI
