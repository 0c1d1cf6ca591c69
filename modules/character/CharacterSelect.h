#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneService.h"

namespace Engine {
class Button;
class Canvas;
class GameObject;
class Image;
class Material;
class Scene;
class Text;
class Transform;
}  // namespace Engine

namespace Zentrova::Module::Character {

class CharacterItem;
class CharacterManager;

// The strip of the carousel: one snap point per character (400 units apart, 100 more
// where the category changes), an offset that is −(snap point) at a character, dragged,
// flung and eased onto the nearest character.
class CharacterSelectScroll {
public:
    std::vector<float> SnapPoints;
    float pos = 0;  // the strip's offset
    float vel = 0;
    float destination = 0;
    bool isDragging = false;
    bool isMoving = false;

    // Snap points of a catalogue in order, from each character's category.
    static std::vector<float> Layout(const std::vector<int>& categories);
    // Distance between the first two snap points (400 with one character).
    float Spacing() const;
    // World x of a figure at a snap point, so figures 400 units apart stand 3 apart.
    float FigureX(float snap) const { return snap / Spacing() * 3.0f; }
    // World x of the holder that makes the figures follow the strip.
    float HolderX() const { return pos / Spacing() * 3.0f; }

    void BeginDrag(float x);
    void Drag(float x, float dt);
    void EndDrag();
    void Step(float dt);
    // Aims at the character at `index` (clamped to the strip); instant jumps there.
    void GoTo(int index, bool instant);
    // The index whose snap point is nearest the offset (the first of equals); -1 empty.
    int NearestIndex(float offset) const;
    int Current() const { return NearestIndex(pos); }

private:
    float lastX_ = 0;
};

// The carousel screen: the catalogue's figures in a row in front of the camera, locked
// ones as silhouettes with their requirement and progress, a button that buys a random
// unlock with coins (shown by the unlock overlay) and the count of unlocked characters.
// Dragging moves the row, which snaps to the nearest figure; an unlocked figure in the
// middle is the selection, and tapping it again (or closing) goes back to the main menu
// with that figure on the tower.
class CharacterSelect : public Engine::Component {
public:
    static inline Engine::SceneService<CharacterSelect> instance;
    static CharacterSelect* Create(Engine::Scene& scene, Engine::Transform& canvas);

    Engine::Weak<Engine::GameObject> content;
    Engine::Weak<Engine::GameObject> CharacterHolder;
    Engine::Weak<Engine::Text> characterUnlockedText;
    Engine::Weak<Engine::Text> nameText;
    Engine::Weak<Engine::Text> challengeText;
    Engine::Weak<Engine::GameObject> progressBar;
    Engine::Weak<Engine::Image> progressBarFill;
    Engine::Weak<Engine::Text> progressText;
    Engine::Weak<Engine::GameObject> CharacterBuyButton;
    Engine::Weak<Engine::Text> CharacterBuyText;
    std::shared_ptr<const CharacterItem> selectedCharacter;
    std::shared_ptr<const CharacterItem> lastUnlockedCharacter;
    CharacterSelectScroll scroll;
    float buyButtonDelay = 0;
    bool isOn = false;
    bool interactive = true;
    float figureZ = -8.7f;
    // Where a locked figure's silhouette comes from.
    std::shared_ptr<Engine::Material> lockedCharacterMaterial;

    void OpenMenu();
    void DoCloseMenu();
    // Rebuilds the row of figures and the snap points.
    void Reload();
    void UnlockCharacterForCurrency();
    void SetCharacterBuyButtonState();
    bool CanAffordCharacterBuy() const;
    void UpdateAmountUnlockedText();
    std::string GetUnlockRateText() const;
    // The entry's tap: the selected one again closes; another is scrolled to (and
    // selected when unlocked).
    void GoToThis(const std::shared_ptr<const CharacterItem>& c);
    std::shared_ptr<const CharacterItem> GetCurrentCharacterItem() const;
    // The requirement shown for a character: its text, and its progress when it has a
    // requirement with a value to reach.
    void UpdateChallengeDescription(const std::shared_ptr<const CharacterItem>& c);
    const std::vector<Engine::Weak<Engine::GameObject>>& figures() const { return figures_; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    void OnBackPressed();
    Engine::Routine AfterUnlock(std::shared_ptr<const CharacterItem> c);
    void ClearFigures();
    CharacterManager* Manager() const;

    std::vector<Engine::Weak<Engine::GameObject>> figures_;
    std::shared_ptr<const CharacterItem> showing_;
    bool pressed_ = false;
    bool subscribed_ = false;
    float pressX_ = 0, travelled_ = 0;
};

}  // namespace Zentrova::Module::Character
