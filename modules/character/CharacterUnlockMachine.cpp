/*
 * Runs the unlock overlay as a set of cooperating routines over weakly held UI elements that
 * Create builds once and then hides. PresentUnlock stores the character, opens the overlay and
 * starts two routines: Reel moves the label strips and raises FinishedSpinning, and Reveal waits
 * for that flag before it shows the figure. From then on isWaitingForClose says whether a tap,
 * Back or the timer may close; whichever comes first lowers it and calls CloseMenu, which plays
 * the move out before DoClose resets the state and calls the waiting callbacks. The wheel is a
 * separate path: AssembleWheel has to fill the angle ranges before SpinPin can pick one, and
 * PinSpin ends in the same close. Update animates the card by unscaled time and reads taps.
 */
#include "modules/character/CharacterUnlockMachine.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/localization/Localization.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Input.h"
#include "engine/platform/SoundRequests.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LivePreview.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/BackPriority.h"
#include "modules/character/CharacterItem.h"
#include "modules/character/CharacterManager.h"
#include "modules/character/ICharacterStage.h"

namespace Zentrova::Module::Character {

using Engine::GameObject;

namespace {

constexpr const char* kTickSound = "ChallengeBarIncrease";
constexpr const char* kRevealSound = "characterUnlocking";
constexpr const char* kMoveSound = "menuSwoosh";
// The reel passes labels faster than a sound can play: one tick at most this often.
constexpr double kTickGap = 0.07;
// Far below the tower, where the scene's camera never looks.
const glm::vec3 kStagePosition{0.0f, -600.0f, 0.0f};

float EaseOutBack(float x) {
    const float c1 = 1.70158f, c3 = c1 + 1.0f;
    return 1.0f + c3 * std::pow(x - 1.0f, 3.0f) + c1 * std::pow(x - 1.0f, 2.0f);
}

}  // namespace

// The whole way is the full cycles less one label per category index, less the 100 that StripY
// takes off again. For category 2 and 12 cycles: 14400 - 400 - 100 = 13900, where StripY gives
// 1000 - fmod(13800, 1200) = 400, which is label 2.
UnlockReel UnlockReel::Plan(int category, int cycles, float seconds, float physicsStep) {
    UnlockReel r;
    r.travel = static_cast<float>(cycles) * kCycle - static_cast<float>(category) * kLabelSpacing - 100.0f;
    // A clock step of zero or less would break the division below, so 0.02 stands in for it.
    const float step = physicsStep > 0.0f ? physicsStep : 0.02f;
    // These are units of travel, not clock steps, because Advance takes many at once. 4 seconds at
    // 0.02 give 12000 units, which the square root slowdown uses up in about 220 physics steps, or
    // 4.4 seconds. The minimum of 1 keeps stepLength from dividing by zero.
    r.steps = std::max(1, static_cast<int>(seconds * (1.0f / step) * 60.0f));
    r.stepLength = r.travel / static_cast<float>(r.steps);
    return r;
}

// From t = 100 on the result falls from 1000 towards -200 and then jumps back up by one cycle. The
// jump can't be seen: at -200 the duplicate has label 5 in the window, and at 1000 the strip
// itself has it there.
float UnlockReel::StripY(float t) {
    return 1000.0f - std::fmod(t - 100.0f, kCycle);
}

// Label i hangs 200 * i below the strip's origin, so the strip at y = 200 * i has it in the
// middle. The double modulo wraps negative places, as C++ keeps the sign of the remainder: y =
// -200 gives -1, then 5, the label the duplicate shows there.
int UnlockReel::LabelAt(float y) {
    const int i = static_cast<int>(std::lround(y / kLabelSpacing));
    return ((i % kLabels) + kLabels) % kLabels;
}

// With n units left the move is the whole part of sqrt(n + 1), which is at least 1 and at most n.
// The reel therefore can't stall or overshoot, and its moves add up to exactly `steps`. With 12000
// left it moves 109 units, with 3 left it moves 2, with 1 left it moves 1.
int UnlockReel::Advance(int i) const {
    if (i >= steps) return 0;
    return static_cast<int>(std::sqrt(static_cast<double>(steps - i + 1)));
}

// Running fractions of the total are turned into degrees, so each range starts where the one
// before it ended. Sizes {1, 0, 3} give 0 to 90, 90 to 90 and 90 to 360. A negative size counts as
// 0, and a total of 0 returns early instead of dividing by it.
std::vector<std::pair<float, float>> WheelRanges(const std::vector<float>& sizes) {
    float total = 0;
    for (float s : sizes) total += std::max(s, 0.0f);
    std::vector<std::pair<float, float>> out;
    if (total <= 0.0f) return out;
    float f = 0;
    for (float s : sizes) {
        const float from = 360.0f * f;
        f += std::max(s, 0.0f) / total;
        out.emplace_back(from, 360.0f * f);
    }
    return out;
}

// The component sits on the root while only its child, the overlay, is switched on and off, so
// hiding the overlay leaves the component's own object active. Creation order matters among
// siblings that overlap: the present comes after the slot and the needle's pivot after the fill,
// to be drawn on top.
CharacterUnlockMachine* CharacterUnlockMachine::Create(Engine::Scene& scene, Engine::Transform& canvas) {
    using Engine::UiBuilder;
    Engine::RectTransform* root = UiBuilder::CreateElement(canvas, "CharacterUnlockMachine");
    root->SetAnchors({0, 0}, {1, 1}).SetSizeDelta({0, 0});
    auto* m = root->gameObject().AddComponent<CharacterUnlockMachine>();

    // The overlay: a dim backdrop that takes every tap, and a card in the middle.
    Engine::Image* dim = UiBuilder::CreateImage(root->transform(), "Overlay", {0.05f, 0.06f, 0.12f, 0.78f});
    dim->rectTransform()->SetAnchors({0, 0}, {1, 1}).SetSizeDelta({0, 0});
    dim->SetRaycastTarget(true);
    dim->gameObject().AddComponent<Engine::CanvasGroup>();
    m->overlay = &dim->gameObject();

    Engine::Image* card = UiBuilder::CreateImage(dim->transform(), "Panel", {1, 1, 1, 0.97f}, 64);
    card->rectTransform()->SetSizeDelta({900, 1240});
    m->Panel = card->rectTransform();

    Engine::Text* title = UiBuilder::CreateText(card->transform(), "Title", "NEW CHARACTER!", 84);
    title->rectTransform()->SetAnchoredPosition({0, 530}).SetSizeDelta({820, 120});
    title->SetColor({0.16f, 0.18f, 0.3f, 1});

    // The reel's window, one label high; the strip and its duplicate slide inside it.
    Engine::Image* window = UiBuilder::CreateImage(card->transform(), "Reel", {0.93f, 0.94f, 0.98f, 1}, 36);
    window->rectTransform()->SetAnchoredPosition({0, 370}).SetSizeDelta({700, 170});
    // The strips are far taller than the window once they hold their labels; the mask cuts off
    // everything but the label in the middle.
    window->gameObject().AddComponent<Engine::RectMask>();
    for (int copy = 0; copy < 2; ++copy) {
        Engine::RectTransform* strip =
            UiBuilder::CreateElement(window->transform(), copy ? "CategoriesCopy" : "Categories");
        strip->SetSizeDelta({700, 170});
        // The duplicate starts one cycle above, the same distance Reel and DoClose keep between
        // the two.
        strip->SetAnchoredPosition({0, copy ? 1200.0f : 0.0f});
        (copy ? m->CategoryTransformDuplicate : m->CategoryTransform) = strip;
    }

    // The slot the figure appears in: a "?" card until the reveal.
    Engine::Image* slot = UiBuilder::CreateImage(card->transform(), "PlayerImage", {0.24f, 0.27f, 0.4f, 1}, 48);
    slot->rectTransform()->SetAnchoredPosition({0, -40}).SetSizeDelta({460, 560});
    m->PlayerImage = slot;
    Engine::Text* q = UiBuilder::CreateText(slot->transform(), "Question", "?", 260);
    q->rectTransform()->SetAnchors({0, 0}, {1, 1}).SetSizeDelta({0, 0});
    q->SetColor({1, 1, 1, 0.9f});
    m->PlayerImageText = q;

    // The present, over the slot while the reel runs.
    Engine::RectTransform* present = UiBuilder::CreateElement(card->transform(), "Present");
    present->SetAnchoredPosition({0, -60}).SetSizeDelta({340, 340});
    Engine::Image* box = UiBuilder::CreateImage(present->transform(), "Box", {1.0f, 0.48f, 0.35f, 1}, 28);
    box->rectTransform()->SetAnchoredPosition({0, -30}).SetSizeDelta({300, 240});
    Engine::Image* lid = UiBuilder::CreateImage(present->transform(), "Lid", {1.0f, 0.58f, 0.42f, 1}, 22);
    lid->rectTransform()->SetAnchoredPosition({0, 110}).SetSizeDelta({340, 80});
    Engine::Image* ribbon = UiBuilder::CreateImage(present->transform(), "Ribbon", {1.0f, 0.86f, 0.3f, 1}, 8);
    ribbon->rectTransform()->SetAnchoredPosition({0, 0}).SetSizeDelta({56, 320});
    Engine::Image* band = UiBuilder::CreateImage(present->transform(), "Band", {1.0f, 0.86f, 0.3f, 1}, 8);
    band->rectTransform()->SetAnchoredPosition({0, 110}).SetSizeDelta({340, 40});
    m->PresentTransform = &present->gameObject();

    Engine::RawImage* view =
        Engine::UiBuilder::CreateElement(card->transform(), "Figure")->gameObject().AddComponent<Engine::RawImage>();
    view->rectTransform()->SetAnchoredPosition({0, -40}).SetSizeDelta({520, 620});
    // The preview has no subject yet. Reveal gives it the figure and RemoveFigure takes it away
    // again.
    view->gameObject().AddComponent<Engine::LivePreview>();
    view->gameObject().SetActive(false);
    m->FigureView = view;

    Engine::Text* name = UiBuilder::CreateText(card->transform(), "CharacterName", "", 76);
    name->rectTransform()->SetAnchoredPosition({0, -420}).SetSizeDelta({820, 110});
    name->SetColor({0.16f, 0.18f, 0.3f, 1});
    m->characterText = name;

    Engine::Text* hint = UiBuilder::CreateText(card->transform(), "Hint", "Tap to continue", 44);
    hint->rectTransform()->SetAnchoredPosition({0, -530}).SetSizeDelta({820, 70});
    hint->SetColor({0.45f, 0.48f, 0.58f, 1});
    hint->gameObject().SetActive(false);
    m->hintText = hint;

    // The wheel, shown only by SpinPin: slices under a fill, the pin on top.
    Engine::RectTransform* wheel = UiBuilder::CreateElement(card->transform(), "Wheel");
    wheel->SetAnchoredPosition({0, 60}).SetSizeDelta({640, 640});
    Engine::RectTransform* fill = UiBuilder::CreateElement(wheel->transform(), "CircleFill");
    fill->SetAnchors({0, 0}, {1, 1}).SetSizeDelta({0, 0});
    m->CircleFillTransform = &fill->gameObject();
    // The pivot has no size and sits at the wheel's centre, with the needle offset upwards inside
    // it. Turning the pivot therefore swings the needle around the centre.
    Engine::RectTransform* pinPivot = UiBuilder::CreateElement(wheel->transform(), "Pin");
    pinPivot->SetSizeDelta({0, 0});
    Engine::Image* pin = UiBuilder::CreateImage(pinPivot->transform(), "Needle", {0.16f, 0.18f, 0.3f, 1}, 12);
    pin->rectTransform()->SetAnchoredPosition({0, 170}).SetSizeDelta({28, 300});
    m->CirclePinTransform = pinPivot;
    Engine::Text* cat = UiBuilder::CreateText(card->transform(), "CategoryName", "", 64);
    cat->rectTransform()->SetAnchoredPosition({0, 370}).SetSizeDelta({820, 100});
    m->categoryText = cat;
    Engine::RawImage* won =
        UiBuilder::CreateElement(card->transform(), "CharacterImage")->gameObject().AddComponent<Engine::RawImage>();
    won->rectTransform()->SetAnchoredPosition({0, -360}).SetSizeDelta({220, 260});
    m->CharacterImage = &won->gameObject();
    wheel->gameObject().SetActive(false);
    cat->gameObject().SetActive(false);
    m->WheelObject = &wheel->gameObject();

    Engine::GameObject* stage = scene.CreateObject("UnlockStage");
    stage->transform().SetPosition(kStagePosition);
    m->PlayerHolder = stage;

    dim->gameObject().SetActive(false);
    return m;
}

void CharacterUnlockMachine::Awake() {
    // The one object is provided under two types, so code that knows only IUnlockPresenter can
    // find it as well.
    Engine::Provide<CharacterUnlockMachine>(*this, this);
    Engine::Provide<IUnlockPresenter>(*this, this);
}

void CharacterUnlockMachine::Start() {
    Framework::Events::GameEventManager::Instance().Subscribe(
        Framework::Events::EventNames::OnBackButtonPressed,
        Framework::Events::Handler::Of(this, &CharacterUnlockMachine::OnBackPressed));
    // Remembered so that OnDestroy unsubscribes only if Start has run.
    subscribed_ = true;
}

void CharacterUnlockMachine::OnBackPressed() {
    // The overlay covers every menu: Back is its own while it shows. Before the reveal has
    // been seen it does nothing (the unlock is already made), after that it closes.
    if (!IsActive) return;
    // The waiting test is inside the callback, so the press is claimed at Popup priority even when
    // it closes nothing.
    Framework::Menu::BackPriority::SetPriority(Framework::Menu::BackPriority::Popup, this, [this] {
        if (!isWaitingForClose) return;
        isWaitingForClose = false;
        CloseMenu();
    });
}

void CharacterUnlockMachine::OnDestroy() {
    if (subscribed_)
        Framework::Events::GameEventManager::Instance().Unsubscribe(
            Framework::Events::EventNames::OnBackButtonPressed,
            Framework::Events::Handler::Of(this, &CharacterUnlockMachine::OnBackPressed));
    subscribed_ = false;
    // Whoever waits for the close must not wait for ever.
    std::vector<std::function<void()>> waiting;
    // The list is moved out before the calls, so a callback that registers another one doesn't
    // change the vector being walked.
    waiting.swap(whenClosed_);
    for (auto& w : waiting)
        if (w) w();
}

// Looked up on each call instead of being kept, and null when the scene provides no manager, which
// the callers check for.
CharacterManager* CharacterUnlockMachine::Manager() const {
    return Engine::FindService<CharacterManager>();
}

// The character handed to PresentUnlock comes first, then the manager's last unlock, and null if
// there is neither. DoClose clears staged_, so after a close the answer comes from the manager
// again.
std::shared_ptr<const CharacterItem> CharacterUnlockMachine::Staged() const {
    if (staged_) return staged_;
    const CharacterManager* m = Manager();
    return m ? m->UnlockedCharacter : nullptr;
}

void CharacterUnlockMachine::LogString(std::string_view text) const {
    if (LoggingEnabled) Engine::Log::Info(std::string(text));
}

// Asks about the machine's own object, not the overlay, so a hidden overlay doesn't make it
// unavailable.
bool CharacterUnlockMachine::IsAvailable() const {
    return gameObject().activeInHierarchy();
}

// Runs at each opening but builds the labels once, so later changes to category names, colours or
// language don't reach them.
void CharacterUnlockMachine::CreateLabels() {
    if (labelsMade_) return;
    const CharacterManager* m = Manager();
    if (!m || !m->CharacterSettings) return;
    // Set only after the catalogue was found. An opening that comes before the manager exists
    // leaves it false, and the next opening tries again.
    labelsMade_ = true;
    const auto& cats = m->CharacterSettings->Categories;
    for (Engine::RectTransform* strip : {CategoryTransform.Get(), CategoryTransformDuplicate.Get()}) {
        if (!strip) continue;
        // One cycle holds six labels; a seventh category would share a place.
        for (int i = 0; i < UnlockReel::kLabels && i < static_cast<int>(cats.size()); ++i) {
            const CharacterCategory& c = cats[static_cast<size_t>(i)];
            Engine::Image* chip =
                Engine::UiBuilder::CreateImage(strip->transform(), "Label" + std::to_string(i), c.Color, 30);
            // The offset is the mirror image of LabelAt: label 3 sits at -600, so a strip at 600
            // brings it to the window's middle.
            chip->rectTransform()->SetAnchoredPosition({0, -UnlockReel::kLabelSpacing * i}).SetSizeDelta({620, 140});
            std::string label = c.Name;
            // A localization term, where the category has one, replaces the plain name.
            if (!c.CategoryTermName.empty()) label = Engine::Localization::Main().Get(c.CategoryTermName);
            Engine::Text* t = Engine::UiBuilder::CreateText(chip->transform(), "Name", label, 70);
            t->rectTransform()->SetAnchors({0, 0}, {1, 1}).SetSizeDelta({0, 0});
            t->SetColor({1, 1, 1, 1});
            t->SetShadow({0, -4}, {0, 0, 0, 0.25f});
        }
    }
}

// Restarts the move in from its first moment, also when a move out was under way. It starts no
// routine itself; PresentUnlock goes on to do that.
void CharacterUnlockMachine::OpenMenu() {
    CreateLabels();
    if (GameObject* o = overlay.Get()) o->SetActive(true);
    closing_ = false;
    moveTime_ = 0;
    Engine::SoundRequests::PlaySound(kMoveSound);
}

// The character is stored before the routines start, because both of them ask Staged() for it.
// With a null character they fall back on the manager's last unlock.
void CharacterUnlockMachine::PresentUnlock(const std::shared_ptr<const CharacterItem>& character) {
    staged_ = character;
    OpenMenu();
    DoUnlockAnimation(character ? character->CategoryInt : 0);
}

// An empty function is ignored, and with nothing showing the call is made at once. Otherwise it
// waits for DoClose or OnDestroy. A new presentation that replaces a running one leaves the list
// alone, so earlier callers hear when the new one closes.
void CharacterUnlockMachine::WhenClosed(std::function<void()> then) {
    if (!then) return;
    if (!IsActive) {
        then();
        return;
    }
    whenClosed_.push_back(std::move(then));
}

// Brings every sequence to a halt and clears both closing flags. Without stopping close_, a move
// out begun earlier would reach DoClose and hide the presentation that has just replaced it; with
// closing_ left true, CloseMenu would return without doing anything.
void CharacterUnlockMachine::StopSequences() {
    StopRoutine(reel_);
    StopRoutine(reveal_);
    StopRoutine(spin_);
    StopRoutine(close_);
    reel_ = reveal_ = spin_ = close_ = {};
    CancelInvoke();
    isWaitingForClose = false;
    closing_ = false;
}

// Does nothing harmful when there is no figure, so it can run both before a presentation and after
// one. The preview's subject is dropped together with the object it was drawing.
void CharacterUnlockMachine::RemoveFigure() {
    if (GameObject* f = UnlockedMesh.Get()) scene().Destroy(f);
    UnlockedMesh.Reset();
    if (Engine::RawImage* v = FigureView.Get()) {
        if (auto* p = v->GetComponent<Engine::LivePreview>()) p->subject.Reset();
        v->gameObject().SetActive(false);
    }
}

// The category that the reel stops on is read from Staged() inside Reel, not from this argument.
void CharacterUnlockMachine::DoUnlockAnimation(int) {
    DoPresentAnimation();
}

void CharacterUnlockMachine::DoPresentAnimation() {
    // What the last presentation left running would otherwise close this one early.
    StopSequences();
    RemoveFigure();
    // Has to be false before Reveal starts: it waits on this flag, and a true left from the last
    // run would let it open the present before the reel had moved.
    FinishedSpinning = false;
    // No label seen yet, so the reel's first one sets the value without a tick.
    lastLabel_ = -1;
    reveal_ = StartRoutine(Reveal());
    reel_ = StartRoutine(Reel());
}

void CharacterUnlockMachine::Ticked() {
    const double now = scene().time().unscaledTime();
    if (lastTick_ >= 0 && now - lastTick_ < kTickGap) return;
    lastTick_ = now;
    Engine::SoundRequests::PlaySound(kTickSound);
    Engine::Haptics::Vibrate("SelectionChange");
}

float CharacterUnlockMachine::StripY() const {
    const Engine::RectTransform* s = CategoryTransform.Get();
    return s ? s->anchoredPosition().y : 0.0f;
}

// Each physics step adds a shrinking move to the distance travelled and places both strips from
// that total. With category 2 and the default settings at 0.02 the first move is 109 units of
// about 1.16, or some 126, less than one label's spacing.
Engine::Routine CharacterUnlockMachine::Reel() {
    const std::shared_ptr<const CharacterItem> c = Staged();
    const UnlockReel plan =
        UnlockReel::Plan(c ? c->CategoryInt : 0, SpinRotateCount, SpinTime, scene().time().fixedDeltaTime());
    FinishedSpinning = false;
    int i = 0;
    float t = 0;
    for (;;) {
        const int k = plan.Advance(i);
        // Zero means the whole way has been travelled. Raising the flag here is what lets Reveal
        // go on.
        if (k == 0) {
            FinishedSpinning = true;
            co_return;
        }
        t += static_cast<float>(k) * plan.stepLength;
        const float y = UnlockReel::StripY(t);
        if (Engine::RectTransform* s = CategoryTransform.Get()) s->SetAnchoredPosition({0, y});
        // The duplicate fills the gap above the strip when y drops below 0: at y = -100 the
        // strip's label 0 is 100 below the middle and the duplicate's label 5 is 100 above it.
        if (Engine::RectTransform* d = CategoryTransformDuplicate.Get())
            d->SetAnchoredPosition({0, y + UnlockReel::kCycle});
        const int label = UnlockReel::LabelAt(y);
        if (label != lastLabel_) {
            if (lastLabel_ >= 0) Ticked();
            lastLabel_ = label;
        }
        co_await Engine::NextPhysicsStep{};
        i += k;
    }
}

// Undoes what the last reveal left behind, an image with alpha 0 and a text that is empty or "!".
void CharacterUnlockMachine::ShowLockedLook() {
    if (Engine::Image* img = PlayerImage.Get()) {
        img->gameObject().SetActive(true);
        img->SetAlpha(1.0f);
    }
    if (Engine::Text* q = PlayerImageText.Get()) q->SetText("?");
}

// Has three stages: the locked look while the reel runs, the figure with its name, then the wait
// for a close. StopSequences can end it at any of its waits, so what it has changed is put right
// by RemoveFigure, ShowLockedLook and DoClose.
Engine::Routine CharacterUnlockMachine::Reveal() {
    // From here on Back belongs to the overlay and WhenClosed queues its callbacks instead of
    // calling them at once.
    IsActive = true;
    if (Engine::Text* t = characterText.Get()) t->SetText("");
    if (Engine::Text* h = hintText.Get()) h->gameObject().SetActive(false);
    if (GameObject* p = PresentTransform.Get()) p->SetActive(true);
    ShowLockedLook();
    co_await Engine::WaitUntil{[this] { return FinishedSpinning; }};

    const std::shared_ptr<const CharacterItem> c = Staged();
    if (Engine::Text* t = characterText.Get()) t->SetText(c ? c->Name : std::string());
    if (GameObject* p = PresentTransform.Get()) p->SetActive(false);
    Engine::SoundRequests::PlaySound(kRevealSound);
    Engine::Haptics::Vibrate("Success");
    ICharacterStage* stage = Engine::FindService<ICharacterStage>();
    // A figure needs the holder, a character and a stage service. If one is missing, or
    // CreateFigure returns null, the name still shows and the slot turns to "!" below.
    if (GameObject* holder = PlayerHolder.Get(); holder && c && stage) {
        if (GameObject* figure = stage->CreateFigure(*c, holder->transform())) {
            figure->SetActive(true);
            figure->transform().SetLocalScale(glm::vec3(1.0f));
            figure->transform().SetLocalPosition(glm::vec3(0.0f));
            figure->transform().SetLocalEulerAngles({0, 180, 0});
            if (auto* a = figure->GetComponentInChildren<Engine::Animator>()) a->Play("Celebration");
            // Kept so that RemoveFigure can destroy it later.
            UnlockedMesh = figure;
            if (Engine::RawImage* v = FigureView.Get()) {
                v->gameObject().SetActive(true);
                if (auto* p = v->GetComponent<Engine::LivePreview>()) {
                    p->subject = figure;
                    // The view turns with the figure: a little off its front shows its face.
                    p->view.yaw = 22.0f;
                }
            }
        }
    }
    // The figure stands where the "?" card was.
    if (UnlockedMesh.Get()) {
        if (Engine::Image* img = PlayerImage.Get()) img->SetAlpha(0.0f);
        if (Engine::Text* q = PlayerImageText.Get()) q->SetText("");
    } else if (Engine::Text* q = PlayerImageText.Get()) {
        q->SetText("!");
    }
    // For this second isWaitingForClose is still false, so a tap or Back can't skip the figure as
    // it appears.
    co_await Engine::WaitSeconds{1.0f};

    isWaitingForClose = true;
    if (Engine::Text* h = hintText.Get()) h->gameObject().SetActive(true);
    // The second already waited counts towards DelayAfterEnd: the default of 5 gives 1 + 4. A
    // value below 1 leaves no further wait.
    co_await Engine::WaitSeconds{std::max(DelayAfterEnd - 1.0f, 0.0f)};
    // A tap or Back may have begun the close during the wait. This routine keeps running until
    // DoClose stops it, so it has to check the flag again.
    if (isWaitingForClose) {
        isWaitingForClose = false;
        CloseMenu();
    }
}

// Does nothing while the overlay is hidden, so moveTime_ stands still and taps go unread until it
// shows.
void CharacterUnlockMachine::Update() {
    GameObject* o = overlay.Get();
    if (!o || !o->activeSelf()) return;
    const float dt = scene().time().unscaledDeltaTime();
    // Unscaled, so the move runs at the same speed whatever the game's time scale is.
    moveTime_ += dt;
    // The card comes in with a little overshoot and goes out the same way back.
    const float d = std::max(moveDuration, 0.01f);
    // The lower limit on the duration keeps a moveDuration of 0 from dividing by zero; the card is
    // then in place almost at once.
    const float x = std::clamp(moveTime_ / d, 0.0f, 1.0f);
    const float in = closing_ ? 1.0f - x : x;
    if (auto* g = o->GetComponent<Engine::CanvasGroup>()) g->SetAlpha(in);
    if (Engine::RectTransform* p = Panel.Get())
        p->transform().SetLocalScale(glm::vec3(closing_ ? 0.85f + 0.15f * in : 0.7f + 0.3f * EaseOutBack(x)));
    // The present bobs while it waits.
    if (GameObject* present = PresentTransform.Get(); present && present->activeSelf()) {
        // Width and height change in opposite directions, 1.05 by 0.95 at one extreme, so the
        // present squashes and stretches. One bob takes about 0.9 seconds.
        const float s = 1.0f + 0.05f * std::sin(static_cast<float>(scene().time().unscaledTime()) * 7.0f);
        present->transform().SetLocalScale({s, 2.0f - s, 1.0f});
    }

    const Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (input && input->GetMouseButtonDown(0) && isWaitingForClose) {
        isWaitingForClose = false;
        CloseMenu();
    }
}

// Only begins the close: the overlay stays up and IsActive stays true until DoClose. A second call
// during the move out returns at once, so it can't restart the animation.
void CharacterUnlockMachine::CloseMenu() {
    if (closing_) return;
    closing_ = true;
    moveTime_ = 0;
    isWaitingForClose = false;
    if (Engine::Text* h = hintText.Get()) h->gameObject().SetActive(false);
    Engine::SoundRequests::PlaySound(kMoveSound);
    StopRoutine(close_);
    close_ = StartRoutine(CloseAfterMove());
}

Engine::Routine CharacterUnlockMachine::CloseAfterMove() {
    // Real seconds match the unscaled time Update moves the card by, so the overlay is hidden when
    // the card has finished going out.
    co_await Engine::WaitRealSeconds{moveDuration};
    DoClose();
}

// Puts everything back for the next opening, then tells those who wait. It closes at once, without
// the move out, when called directly.
void CharacterUnlockMachine::DoClose() {
    StopSequences();
    RemoveFigure();
    if (Engine::RectTransform* s = CategoryTransform.Get()) s->SetAnchoredPosition({0, 0});
    if (Engine::RectTransform* d = CategoryTransformDuplicate.Get()) d->SetAnchoredPosition({0, UnlockReel::kCycle});
    if (GameObject* o = overlay.Get()) o->SetActive(false);
    if (GameObject* ci = CharacterImage.Get()) ci->SetActive(false);
    if (GameObject* w = WheelObject.Get()) w->SetActive(false);
    if (Engine::Text* t = categoryText.Get()) t->gameObject().SetActive(false);
    // Cleared before the callbacks run, so inside them IsPresenting is false and a further
    // WhenClosed is answered immediately.
    IsActive = false;
    staged_.reset();
    std::vector<std::function<void()>> waiting;
    waiting.swap(whenClosed_);
    for (auto& w : waiting)
        if (w) w();
}

// Sizes the slices and stores their angles in minRot and maxRot for SpinPin and
// UpdateCategoryText. Categories with counts 3 and 0 followed by one outside the draw get sizes 3,
// 1 and 0, so the ranges 0 to 270, 270 to 360 and an empty one at 360.
void CharacterUnlockMachine::AssembleWheel() {
    const CharacterManager* m = Manager();
    if (!m || !m->CharacterSettings) return;
    const auto& cats = m->CharacterSettings->Categories;
    std::vector<float> sizes;
    float sum = 0;
    for (size_t i = 0; i < cats.size(); ++i) {
        float size = 0;
        if (cats[i].IncludeInUnlockingMachine) {
            const int n = m->GetTotalUnlocksForCategory(static_cast<int>(i));
            // A category in the draw with a count of 0 still gets a size of 1, so that it has a
            // slice to land on.
            size = n > 0 ? static_cast<float>(n) : 1.0f;
        }
        LogString("Category " + std::to_string(i) + " has a size of " + std::to_string(size));
        sizes.push_back(size);
        sum += size;
    }
    LogString("Total size: " + std::to_string(sum));
    const auto ranges = WheelRanges(sizes);
    // Filled with zeros for every category first. If the sizes add up to 0, WheelRanges returns
    // nothing and these zeros stay.
    minRot.assign(sizes.size(), 0.0f);
    maxRot.assign(sizes.size(), 0.0f);
    GameObject* fill = CircleFillTransform.Get();
    Engine::Transform* parent = fill ? &fill->transform() : nullptr;
    // Clears the slices of an earlier call, walking a copy of the child list so that destroying
    // objects can't disturb the loop.
    if (parent)
        for (Engine::Transform* child : std::vector<Engine::Transform*>(parent->children()))
            scene().Destroy(&child->gameObject());
    for (size_t i = 0; i < ranges.size(); ++i) {
        minRot[i] = ranges[i].first;
        maxRot[i] = ranges[i].second;
        if (parent) {
            // Each slice covers the disc up to its cumulative fraction, drawn behind the
            // slices made before it, so category i shows exactly inside its range.
            Engine::Image* slice =
                Engine::UiBuilder::CreateImage(*parent, "SpinSlice" + std::to_string(i), cats[i].Color, 320);
            slice->rectTransform()->SetAnchors({0, 0}, {1, 1}).SetSizeDelta({0, 0});
            slice->SetFillMethod(Engine::FillMethod::Radial360).SetFillAmount(maxRot[i] / 360.0f);
            slice->transform().SetSiblingIndex(0);
        }
        LogString("Rotation range: " + std::to_string(minRot[i]) + " - " + std::to_string(maxRot[i]));
    }
    if (GameObject* ci = CharacterImage.Get()) ci->SetActive(false);
}

// Picks a random angle inside the category's range, so the pin doesn't stop at the same spot each
// time.
void CharacterUnlockMachine::SpinPin(int catToSpinFor) {
    LogString("Spin to win!");
    IsActive = true;
    // Also returns when AssembleWheel hasn't filled the ranges, since minRot is then empty and no
    // index fits.
    if (catToSpinFor < 0 || catToSpinFor >= static_cast<int>(minRot.size())) return;
    const float a = Engine::Random::Global().Range(minRot[static_cast<size_t>(catToSpinFor)],
                                                   maxRot[static_cast<size_t>(catToSpinFor)]);
    const Engine::RectTransform* pin = CirclePinTransform.Get();
    const float current = pin ? pin->transform().localEulerAngles().z : 0.0f;
    // Ten full turns plus the way from the present angle to the chosen one. From 30 to 120 that is
    // 3690 degrees, and 30 + 3690 = 3720 is 120 again after whole turns.
    const float d = a + 3600.0f - current;
    LogString("Spinning: " + std::to_string(d) + "/" + std::to_string(std::fmod(d, 360.0f)));
    Spin(d);
}

void CharacterUnlockMachine::Spin(float degrees) {
    if (GameObject* o = overlay.Get()) o->SetActive(true);
    if (GameObject* w = WheelObject.Get()) w->SetActive(true);
    if (Engine::Text* t = categoryText.Get()) t->gameObject().SetActive(true);
    if (GameObject* p = PresentTransform.Get()) p->SetActive(false);
    // Two spins at once would both add to the pin's angle and carry it past its target.
    StopRoutine(spin_);
    spin_ = StartRoutine(PinSpin(degrees));
}

Engine::Routine CharacterUnlockMachine::PinSpin(float degrees) {
    constexpr int kSteps = 6000;
    const float s = degrees / kSteps;
    int i = 0;
    while (i < kSteps) {
        co_await Engine::EndOfFrame{};
        const int k = static_cast<int>(std::sqrt(static_cast<double>(kSteps - i + 1)));
        if (Engine::RectTransform* pin = CirclePinTransform.Get()) {
            glm::vec3 e = pin->transform().localEulerAngles();
            // Kept within one turn, so the angle can be compared with the ranges.
            e.z = std::fmod(e.z + static_cast<float>(k) * s, 360.0f);
            pin->transform().SetLocalEulerAngles(e);
        }
        UpdateCategoryText();
        i += k;
    }
    spin_ = {};
    OnSpinEnd();
    co_await Engine::WaitSeconds{1.0f};
    isWaitingForClose = true;
    co_await Engine::WaitSeconds{std::max(DelayAfterEnd - 1.0f, 0.0f)};
    if (isWaitingForClose) {
        isWaitingForClose = false;
        CloseMenu();
    }
}

// Finds the slice under the pin. Both comparisons are strict, so an empty range never matches, and
// an angle exactly on a border leaves the last name standing.
void CharacterUnlockMachine::UpdateCategoryText() {
    const Engine::RectTransform* pin = CirclePinTransform.Get();
    const CharacterManager* m = Manager();
    if (!pin || !m || !m->CharacterSettings) return;
    float angle = pin->transform().localEulerAngles().z;
    // The remainder keeps its sign, so a negative angle is brought into the 0 to 360 the ranges
    // use: -90 becomes 270.
    if (angle < 0) angle += 360.0f;
    const auto& cats = m->CharacterSettings->Categories;
    for (size_t i = 0; i < minRot.size() && i < cats.size(); ++i) {
        if (minRot[i] < angle && angle < maxRot[i]) {
            if (Engine::Text* t = categoryText.Get()) {
                // Compared before the text is set, so a tick is asked for when the name changes
                // and not on each frame.
                if (t->text() != cats[i].Name) Ticked();
                t->SetText(cats[i].Name);
                t->SetColor(cats[i].Color);
            }
            return;
        }
    }
}

// Takes the final name and colour from the staged character, not from the pin's angle. The two
// agree only when SpinPin was given that character's category.
void CharacterUnlockMachine::OnSpinEnd() {
    const std::shared_ptr<const CharacterItem> c = Staged();
    const CharacterManager* m = Manager();
    if (!c) return;
    if (Engine::Text* t = categoryText.Get()) {
        t->SetText(c->Category);
        // The index is checked because it reads straight into Categories. Outside the list, the
        // text keeps the colour of the last slice passed.
        if (m && m->CharacterSettings && c->CategoryInt >= 0 && c->CategoryInt < m->CharacterSettings->CategoryCount())
            t->SetColor(m->CharacterSettings->Categories[static_cast<size_t>(c->CategoryInt)].Color);
    }
    if (Engine::Text* t = characterText.Get()) t->SetText(c->Name);
    if (GameObject* ci = CharacterImage.Get()) ci->SetActive(true);
    Engine::SoundRequests::PlaySound(kRevealSound);
    Engine::Haptics::Vibrate("Success");
}

}  // namespace Zentrova::Module::Character
