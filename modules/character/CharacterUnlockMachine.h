#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneService.h"
#include "modules/character/IUnlockPresenter.h"

namespace Engine {
class GameObject;
class Image;
class RawImage;
class RectTransform;
class Scene;
class Text;
class Transform;
}  // namespace Engine

namespace Zentrova::Module::Character {

class CharacterItem;
class CharacterManager;

// The arithmetic of the category reel: a strip of labels 200 units apart, 1200 units a
// cycle, that travels fast, slows down with the square root of the steps left, and
// stops on the label of one category.
struct UnlockReel {
    static constexpr float kLabelSpacing = 200.0f;
    static constexpr float kCycle = 1200.0f;
    static constexpr int kLabels = 6;  // one cycle's worth

    int steps = 0;         // N
    float stepLength = 0;  // travel per step
    float travel = 0;      // R, the whole way
    // The reel for a character of `category`: `cycles` full turns in about `seconds` on
    // a clock of `physicsStep` seconds.
    static UnlockReel Plan(int category, int cycles, float seconds, float physicsStep);
    // Where the strip stands after travelling `t` (its duplicate stands 1200 above).
    static float StripY(float t);
    // The label nearest the window's middle for a strip at `y`.
    static int LabelAt(float y);
    // How far the step at index `i` moves on; 0 once the reel has stopped.
    int Advance(int i) const;
};

// The angle ranges of the wheel's slices, one per category sized by `sizes` (degrees,
// from 0; a size of 0 gives an empty range). Empty when the sizes add up to nothing.
std::vector<std::pair<float, float>> WheelRanges(const std::vector<float>& sizes);

// The overlay that stages a random unlock: a reel of category labels stops on the won
// character's category while a present waits, then the present opens on the figure
// playing its celebration, lit, with its name; a tap after that, or a few seconds, closes
// it. It also offers a wheel of category slices with a pin that spins into one of them
// (public entry points; the unlock itself never calls them).
//
// Built in code under a canvas; the figure stands far below the scene, out of the
// camera's sight, and is drawn into the overlay by a live preview. A new presentation
// stops whatever the last one left running, and every caller waiting for a close hears
// of it once.
class CharacterUnlockMachine : public Engine::Component, public IUnlockPresenter {
public:
    static inline Engine::SceneService<CharacterUnlockMachine> instance;

    // Builds the overlay under `canvas` (hidden) and provides it as the scene's unlock
    // presenter.
    static CharacterUnlockMachine* Create(Engine::Scene& scene, Engine::Transform& canvas);

    Engine::Weak<Engine::GameObject> overlay;  // the first child, shown while open
    Engine::Weak<Engine::GameObject> CircleFillTransform;
    Engine::Weak<Engine::RectTransform> CirclePinTransform;
    Engine::Weak<Engine::GameObject> WheelObject;
    Engine::Weak<Engine::GameObject> CharacterImage;
    Engine::Weak<Engine::Text> categoryText;
    Engine::Weak<Engine::Text> characterText;
    Engine::Weak<Engine::Text> hintText;
    Engine::Weak<Engine::GameObject> PresentTransform;
    Engine::Weak<Engine::GameObject> PlayerHolder;
    Engine::Weak<Engine::Image> PlayerImage;
    Engine::Weak<Engine::Text> PlayerImageText;
    Engine::Weak<Engine::RawImage> FigureView;
    Engine::Weak<Engine::RectTransform> CategoryTransform;
    Engine::Weak<Engine::RectTransform> CategoryTransformDuplicate;
    Engine::Weak<Engine::RectTransform> Panel;

    float DelayAfterEnd = 5;
    bool isWaitingForClose = false;
    bool LoggingEnabled = false;
    std::vector<float> minRot, maxRot;
    Engine::Weak<Engine::GameObject> UnlockedMesh;
    int SpinRotateCount = 12;
    float SpinTime = 4;
    bool IsActive = false;
    bool FinishedSpinning = false;
    // Seconds the overlay takes to come in and to go out.
    float moveDuration = 0.3f;

    void OpenMenu();
    void DoPresentAnimation();
    void DoUnlockAnimation(int category);
    void CloseMenu();
    void DoClose();
    bool IsAvailable() const;
    void AssembleWheel();
    void SpinPin(int catToSpinFor);
    void Spin(float degrees);
    void UpdateCategoryText();
    void OnSpinEnd();
    void LogString(std::string_view text) const;

    // IUnlockPresenter: opens the overlay and stages the character.
    void PresentUnlock(const std::shared_ptr<const CharacterItem>& character) override;
    bool IsPresenting() const override { return IsActive; }
    void WhenClosed(std::function<void()> then) override;

    // The character being staged (the catalogue's last unlock when none was handed in).
    std::shared_ptr<const CharacterItem> Staged() const;
    // The reel's label strip position now (tests, screenshots).
    float StripY() const;
    bool Closing() const { return closing_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnBackPressed();
    Engine::Routine Reel();
    Engine::Routine Reveal();
    Engine::Routine PinSpin(float degrees);
    Engine::Routine CloseAfterMove();
    void StopSequences();
    void ShowLockedLook();
    void CreateLabels();
    void RemoveFigure();
    void Ticked();
    CharacterManager* Manager() const;

    std::shared_ptr<const CharacterItem> staged_;
    Engine::RoutineHandle reel_, reveal_, spin_, close_;
    std::vector<std::function<void()>> whenClosed_;
    bool closing_ = false;
    bool labelsMade_ = false;
    bool subscribed_ = false;
    float moveTime_ = 0;  // seconds into the move in (or out)
    int lastLabel_ = -1;  // for the tick on each label the reel passes
    double lastTick_ = -1;
};

}  // namespace Zentrova::Module::Character
