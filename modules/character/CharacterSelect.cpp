/*
 * Runs the character menu: a row of figures that is dragged, flung or tapped, with a name card, an
 * unlock progress bar and a button that buys a random unlock. CharacterSelectScroll holds the
 * row's position and settles it on a snap point, while CharacterSelect builds the widgets once,
 * then fills the row on opening and empties it on closing. Update carries the flow: pointer input
 * moves the scroll, the scroll moves the figure holder, and a change of the middle figure
 * refreshes the card and the pending selection. That selection is handed to CharacterSelection
 * only when the menu closes. Figures, snap points and the catalogue share one index order, so
 * Reload has to rebuild them together.
 */
#include "modules/character/CharacterSelect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Input.h"
#include "engine/platform/SoundRequests.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/BackPriority.h"
#include "framework/stats/StatManager.h"
#include "modules/character/CharacterItem.h"
#include "modules/character/CharacterManager.h"
#include "modules/character/CharacterSelection.h"
#include "modules/character/ICharacterStage.h"
#include "modules/character/IUnlockPresenter.h"

namespace Zentrova::Module::Character {

using Engine::GameObject;

namespace {
constexpr float kCharacterSpacing = 400.0f;
constexpr float kDividerSpacing = 100.0f;
// Seconds the buy button stays locked after a press, counted down in Update.
constexpr float kBuyLock = 3.0f;
// A press that moves less than this (window pixels) is a tap, not a drag.
constexpr float kTapSlop = 12.0f;

// Reads 0 when the scene has no statistics manager, so a progress bar then starts empty.
int StatInt(const std::string& name) {
    auto* stats = Engine::FindService<Framework::Stats::StatManager>();
    return stats ? stats->GetStatValue(name).GetInt() : 0;
}
}  // namespace

// Gives one offset per character, with an extra gap wherever the category differs from the one
// before. Categories 0, 0, 1 give 0, 400 and 900: the third adds 100 for the change. Only
// neighbours are compared, so a category split into two runs in the catalogue gets a gap around
// each run.
std::vector<float> CharacterSelectScroll::Layout(const std::vector<int>& categories) {
    std::vector<float> out;
    float p = 0;
    for (size_t i = 0; i < categories.size(); ++i) {
        if (i > 0 && categories[i] != categories[i - 1]) p += kDividerSpacing;
        out.push_back(p);
        p += kCharacterSpacing;
    }
    return out;
}

// Measures the first gap only, and falls back to the standard spacing when there are fewer than
// two points or the gap is not positive.
float CharacterSelectScroll::Spacing() const {
    if (SnapPoints.size() < 2) return kCharacterSpacing;
    const float d = SnapPoints[1] - SnapPoints[0];
    return d > 0.0f ? d : kCharacterSpacing;
}

void CharacterSelectScroll::BeginDrag(float x) {
    isDragging = true;
    // Set now although the pointer still holds the row, so that Step coasts as soon as EndDrag
    // clears isDragging.
    isMoving = true;
    vel = 0;
    lastX_ = x;
}

// Moves pos with the pointer, while vel has the opposite sign because Step subtracts it. From
// rest, a move from 500 to 480 in 0.02 s shifts pos by -20 and gives vel 500, so the fling carries
// on the same way.
void CharacterSelectScroll::Drag(float x, float dt) {
    pos += x - lastX_;
    // The fling speed is the last moves', smoothed a little.
    if (dt > 0.0f) vel = 0.5f * vel + 0.5f * ((lastX_ - x) / dt);
    lastX_ = x;
}

// Leaves vel and isMoving alone; they carry the fling into the next Step.
void CharacterSelectScroll::EndDrag() {
    isDragging = false;
}

// Snap points are stored as positive offsets while pos runs negative, hence the minus sign. A tie
// keeps the lower index: with points 0, 400 and 900, an offset of -650 is 250 from both of the
// last two and gives index 1. An empty row gives -1, which callers must check before indexing.
int CharacterSelectScroll::NearestIndex(float offset) const {
    if (SnapPoints.empty()) return -1;
    int best = 0;
    for (size_t i = 1; i < SnapPoints.size(); ++i)
        if (std::abs(-SnapPoints[i] - offset) < std::abs(-SnapPoints[static_cast<size_t>(best)] - offset))
            best = static_cast<int>(i);
    return best;
}

// Clamps the index to the row and cancels any fling, since a coasting Step would overwrite
// destination with the nearest point. Without instant, only destination changes and later Steps
// ease pos towards it.
void CharacterSelectScroll::GoTo(int index, bool instant) {
    if (SnapPoints.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(SnapPoints.size()) - 1);
    destination = -SnapPoints[static_cast<size_t>(index)];
    isMoving = false;
    vel = 0;
    if (instant) pos = destination;
}

// Advances the row once per frame in one of three ways: pull it back inside its ends, coast after
// a fling, or ease to the destination. The order matters, because the end check also has to hold
// while the pointer is dragging.
void CharacterSelectScroll::Step(float dt) {
    if (SnapPoints.empty()) return;
    // Positions are negated offsets, so the last snap point is the lower bound and the first the
    // upper.
    const float lo = -SnapPoints.back(), hi = -SnapPoints.front();
    if (pos < lo || pos > hi) {
        pos = std::clamp(pos, lo, hi);
        vel = 0;
        // During a drag the destination is left as it was; coasting picks a new one after release.
        if (!isDragging) destination = pos;
        return;
    }
    if (isDragging) return;
    if (isMoving) {
        // Updated during the whole coast, so the row already has a target when the fling runs out.
        destination = -SnapPoints[static_cast<size_t>(NearestIndex(pos))];
        vel *= 0.9f;
        // Each coasting Step keeps nine tenths of the speed. A fling of 500 falls below 100 on the
        // sixteenth Step, and the easing branch takes over from the next one.
        if (std::abs(vel) < 100.0f) isMoving = false;
        pos -= vel * dt;
    } else {
        // Closes a tenth of the remaining gap per Step: from 0 towards -400 the row goes to -40,
        // then -76.
        pos = 0.9f * pos + 0.1f * destination;
    }
}

// Builds the whole menu in its closed state and returns the component. The component sits on the
// root, which stays active, while the widgets hang under Content, which is switched on and off;
// that way Update can still count down the buy lock while the menu is closed.
CharacterSelect* CharacterSelect::Create(Engine::Scene& scene, Engine::Transform& canvas) {
    using Engine::UiBuilder;
    Engine::RectTransform* root = UiBuilder::CreateElement(canvas, "CharacterSelect");
    root->SetAnchors({0, 0}, {1, 1}).SetSizeDelta({0, 0});
    auto* s = root->gameObject().AddComponent<CharacterSelect>();
    Engine::RectTransform* c = UiBuilder::CreateElement(root->transform(), "Content");
    c->SetAnchors({0, 0}, {1, 1}).SetSizeDelta({0, 0});
    s->content = &c->gameObject();

    Engine::Image* top = UiBuilder::CreateImage(c->transform(), "Count", {1, 1, 1, 0.92f}, 40);
    top->rectTransform()->SetAnchorPreset(Engine::AnchorPreset::TopCenter);
    top->rectTransform()->SetAnchoredPosition({0, -150}).SetSizeDelta({340, 100});
    Engine::Text* count = UiBuilder::CreateText(top->transform(), "Text", "", 60);
    count->rectTransform()->SetAnchors({0, 0}, {1, 1}).SetSizeDelta({0, 0});
    count->SetColor({0.16f, 0.18f, 0.3f, 1});
    s->characterUnlockedText = count;

    Engine::Button* back = UiBuilder::CreateButton(
        c->transform(), "CharacterSelectBack", "<", [s] { s->DoCloseMenu(); }, {1, 1, 1, 0.92f}, 60);
    back->rectTransform()->SetAnchorPreset(Engine::AnchorPreset::TopLeft);
    back->rectTransform()->SetAnchoredPosition({110, -150}).SetSizeDelta({120, 120});
    if (auto* label = back->gameObject().GetComponentInChildren<Engine::Text>())
        label->SetColor({0.16f, 0.18f, 0.3f, 1});

    Engine::Image* card = UiBuilder::CreateImage(c->transform(), "NameTag", {1, 1, 1, 0.94f}, 48);
    card->rectTransform()->SetAnchorPreset(Engine::AnchorPreset::BottomCenter);
    // Under the row's feet, above the buy button: the figures stay in sight.
    card->rectTransform()->SetAnchoredPosition({0, 580}).SetSizeDelta({860, 260});
    Engine::Text* name = UiBuilder::CreateText(card->transform(), "Name", "", 72);
    name->rectTransform()->SetAnchoredPosition({0, 70}).SetSizeDelta({800, 100});
    name->SetColor({0.16f, 0.18f, 0.3f, 1});
    s->nameText = name;
    Engine::Text* req = UiBuilder::CreateText(card->transform(), "challengeText", "", 42);
    req->rectTransform()->SetAnchoredPosition({0, -10}).SetSizeDelta({800, 70});
    req->SetColor({0.4f, 0.43f, 0.55f, 1});
    s->challengeText = req;
    Engine::Image* bar = UiBuilder::CreateImage(card->transform(), "progressBar", {0.9f, 0.91f, 0.95f, 1}, 24);
    bar->rectTransform()->SetAnchoredPosition({0, -80}).SetSizeDelta({700, 50});
    Engine::Image* fill = UiBuilder::CreateImage(bar->transform(), "progressBarFill", {1.0f, 0.48f, 0.35f, 1}, 24);
    fill->rectTransform()->SetAnchors({0, 0}, {1, 1}).SetSizeDelta({0, 0});
    // The fill covers the whole bar and shows just a share of its width, set by
    // UpdateChallengeDescription.
    fill->SetFillMethod(Engine::FillMethod::Horizontal);
    Engine::Text* ptext = UiBuilder::CreateText(bar->transform(), "progressText", "", 36);
    ptext->rectTransform()->SetAnchors({0, 0}, {1, 1}).SetSizeDelta({0, 0});
    ptext->SetColor({0.16f, 0.18f, 0.3f, 1});
    s->progressBar = &bar->gameObject();
    s->progressBarFill = fill;
    s->progressText = ptext;

    Engine::Button* buy =
        UiBuilder::CreateButton(c->transform(), "CharacterBuy", "RANDOM", [s] { s->UnlockCharacterForCurrency(); });
    buy->rectTransform()->SetAnchorPreset(Engine::AnchorPreset::BottomCenter);
    buy->rectTransform()->SetAnchoredPosition({0, 330}).SetSizeDelta({700, 170});
    s->CharacterBuyButton = &buy->gameObject();
    if (auto* label = buy->gameObject().GetComponentInChildren<Engine::Text>()) {
        label->SetFontSize(56);
        label->SetColor({1, 1, 1, 1});
        s->CharacterBuyText = label;
    }

    // One dark material is shared by all locked figures, so a change to its colour shows on each
    // of them.
    auto locked = Engine::Material::Create(Engine::ShaderKind::Unlit, "LockedCharacter");
    locked->SetColor("_Color", {0.12f, 0.13f, 0.2f, 1});
    s->lockedCharacterMaterial = locked;

    // The figures live in the scene rather than under the canvas, so this object has to be
    // switched on and off alongside Content.
    Engine::GameObject* holder = scene.CreateObject("CharacterHolder");
    holder->SetActive(false);
    s->CharacterHolder = holder;
    c->gameObject().SetActive(false);
    return s;
}

void CharacterSelect::Awake() {
    Engine::Provide<CharacterSelect>(*this, this);
}

void CharacterSelect::Start() {
    Framework::Events::GameEventManager::Instance().Subscribe(
        Framework::Events::EventNames::OnBackButtonPressed,
        Framework::Events::Handler::Of(this, &CharacterSelect::OnBackPressed));
    subscribed_ = true;
}

void CharacterSelect::OnDestroy() {
    // Unsubscribes only if Start ran, with a handler built from the same object and method as the
    // one subscribed.
    if (subscribed_)
        Framework::Events::GameEventManager::Instance().Unsubscribe(
            Framework::Events::EventNames::OnBackButtonPressed,
            Framework::Events::Handler::Of(this, &CharacterSelect::OnBackPressed));
    subscribed_ = false;
}

void CharacterSelect::OnBackPressed() {
    // While the overlay shows a bought unlock the row waits for it; the overlay answers.
    if (!isOn || !interactive) return;
    // Registers closing as an action with the character menu's priority instead of closing
    // directly from the event.
    Framework::Menu::BackPriority::SetPriority(Framework::Menu::BackPriority::CharacterMenu, this,
                                               [this] { DoCloseMenu(); });
}

CharacterManager* CharacterSelect::Manager() const {
    return Engine::FindService<CharacterManager>();
}

// Destroys the figures that still exist and drops all entries, including the empty ones Reload
// keeps for missing figures.
void CharacterSelect::ClearFigures() {
    for (auto& f : figures_)
        if (GameObject* o = f.Get()) scene().Destroy(o);
    figures_.clear();
}

// Rebuilds the row from the catalogue and places it, without animation, on the selected character.
// The old figures go first, so a missing manager, catalogue or holder leaves an empty row. It is
// called on opening and again after a purchase, since a figure's dark look is decided only here.
void CharacterSelect::Reload() {
    ClearFigures();
    CharacterManager* m = Manager();
    GameObject* holder = CharacterHolder.Get();
    if (!m || !m->CharacterSettings || !holder) return;
    std::vector<int> categories;
    for (const auto& c : m->CharacterSettings->Characters) categories.push_back(c->CategoryInt);
    scroll.SnapPoints = CharacterSelectScroll::Layout(categories);
    ICharacterStage* stage = Engine::FindService<ICharacterStage>();
    const auto& list = m->CharacterSettings->Characters;
    for (size_t i = 0; i < list.size(); ++i) {
        GameObject* figure = stage ? stage->CreateFigure(*list[i], holder->transform()) : nullptr;
        // Added even when no figure was made: Update pairs figures_[i] with the catalogue's
        // character i, and skipping an entry would shift all the later ones.
        figures_.emplace_back(figure);
        if (!figure) continue;
        figure->transform().SetLocalPosition({scroll.FigureX(scroll.SnapPoints[i]), 0.0f, figureZ});
        figure->transform().SetLocalEulerAngles({0, 180, 0});
        if (!m->IsUnlocked(*list[i]))
            for (auto* r : figure->GetComponentsInChildren<Engine::MeshRenderer>(true)) {
                // Replaces each material slot, so a renderer with three materials gets three dark
                // ones; one without any still gets one.
                std::vector<std::shared_ptr<Engine::Material>> dark(std::max<size_t>(r->sharedMaterials().size(), 1),
                                                                    lockedCharacterMaterial);
                r->SetSharedMaterials(std::move(dark));
            }
    }
    // Stays on the first character when nothing is selected or the selected id is not in the
    // catalogue.
    int at = 0;
    if (selectedCharacter)
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->ID == selectedCharacter->ID) at = static_cast<int>(i);
    scroll.GoTo(at, true);
    // Forgetting the shown character makes the next Update treat the middle one as new, which
    // restores its size, card and theme on the fresh figures.
    showing_.reset();
}

void CharacterSelect::OpenMenu() {
    if (isOn) return;
    CharacterSelection* sel = CharacterSelection::instance.Get();
    if (sel) {
        // The selection has to be initialised before it is read here; the default character stands
        // in when none is selected.
        sel->InitIfNotInited();
        selectedCharacter = sel->SelectedCharacter ? sel->SelectedCharacter : sel->DefaultCharacter();
    }
    if (ICharacterStage* stage = Engine::FindService<ICharacterStage>()) {
        stage->RemovePlayerFigure();
        stage->MoveCamera("toCharacterSelect");
    }
    lastUnlockedCharacter.reset();
    if (GameObject* h = CharacterHolder.Get()) h->SetActive(true);
    if (GameObject* c = content.Get()) c->SetActive(true);
    // Comes after selectedCharacter is set, because Reload scrolls to it.
    Reload();
    SetCharacterBuyButtonState();
    UpdateAmountUnlockedText();
    // Update leaves input and scrolling alone until this is set, so the first frame it handles
    // already has a full row.
    isOn = true;
    interactive = true;
    Engine::SoundRequests::PlaySound("menuSwoosh");
}

void CharacterSelect::DoCloseMenu() {
    if (!isOn) return;
    // Cleared first, so a second close request does nothing; a press still held is dropped as
    // well.
    isOn = false;
    pressed_ = false;
    // The selection is the unlocked figure the row stopped on.
    if (CharacterSelection* sel = CharacterSelection::instance.Get(); sel && selectedCharacter)
        if (!sel->SelectedCharacter || sel->SelectedCharacter->ID != selectedCharacter->ID)
            sel->SetCharacter(selectedCharacter);
    // The figures go only after the selection has been handed over, and the stage is told to place
    // the selected figure last, when the choice is settled.
    ClearFigures();
    if (GameObject* h = CharacterHolder.Get()) h->SetActive(false);
    if (GameObject* c = content.Get()) c->SetActive(false);
    if (ICharacterStage* stage = Engine::FindService<ICharacterStage>()) {
        stage->MoveCamera("toMainMenu");
        stage->PlaceSelectedFigure();
        stage->OpenMainMenu();
    }
}

// Returns null for an empty row or catalogue, and caps the index at the last character.
std::shared_ptr<const CharacterItem> CharacterSelect::GetCurrentCharacterItem() const {
    const CharacterManager* m = Manager();
    if (!m || !m->CharacterSettings) return nullptr;
    const int i = scroll.Current();
    const auto& list = m->CharacterSettings->Characters;
    if (i < 0 || list.empty()) return nullptr;
    return list[static_cast<size_t>(std::min(i, static_cast<int>(list.size()) - 1))];
}

// Handles a tapped character. One that is unlocked and already selected closes the menu,
// confirming the choice; any other is scrolled to, and becomes the selection only if it is
// unlocked. Tapping a locked figure therefore brings up its card but keeps the earlier selection.
void CharacterSelect::GoToThis(const std::shared_ptr<const CharacterItem>& c) {
    CharacterManager* m = Manager();
    if (!c || !m) return;
    if (selectedCharacter && selectedCharacter->ID == c->ID && m->IsUnlocked(*c)) {
        DoCloseMenu();
        return;
    }
    if (m->IsUnlocked(*c)) selectedCharacter = c;
    const auto& list = m->CharacterSettings->Characters;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->ID == c->ID) scroll.GoTo(static_cast<int>(i), false);
}

void CharacterSelect::UpdateChallengeDescription(const std::shared_ptr<const CharacterItem>& c) {
    CharacterManager* m = Manager();
    if (Engine::Text* t = nameText.Get()) t->SetText(c ? c->Name : std::string());
    // A null character or a missing manager counts as not locked, which empties the requirement
    // text and hides the bar.
    const bool locked = c && m && !m->IsUnlocked(*c);
    if (Engine::Text* t = challengeText.Get()) {
        std::string text;
        if (locked)
            text = c->UnlockRequirement    ? c->GetUnlockDescription1()
                   : c->UnlockBuyPrice > 0 ? "Costs " + std::to_string(c->UnlockBuyPrice) + " coins"
                                           : "Win it with a random unlock";
        t->SetText(text);
    }
    // Only a requirement with a value to reach has a bar: nothing to divide by otherwise.
    const bool bar = locked && c->UnlockRequirement && c->Value > 0;
    if (GameObject* b = progressBar.Get()) b->SetActive(bar);
    if (bar) {
        const int value = StatInt(c->Statistic);
        // The fill is limited to a full bar but the text is not: 30 of 120 fills a quarter, while
        // 150 of 120 fills it all and reads "150 / 120".
        if (Engine::Image* f = progressBarFill.Get())
            f->SetFillAmount(std::clamp(static_cast<float>(value) / static_cast<float>(c->Value), 0.0f, 1.0f));
        if (Engine::Text* t = progressText.Get()) t->SetText(std::to_string(value) + " / " + std::to_string(c->Value));
    }
}

bool CharacterSelect::CanAffordCharacterBuy() const {
    const CharacterManager* m = Manager();
    return m && m->CanAffordRandomCharacter();
}

// Hides the button when no random unlock is left, and otherwise sets whether it can be pressed,
// its colour and its price. It has to be called after whatever changes one of these: opening, a
// purchase, or the end of the buy lock.
void CharacterSelect::SetCharacterBuyButtonState() {
    GameObject* b = CharacterBuyButton.Get();
    const CharacterManager* m = Manager();
    if (!b || !m) return;
    if (!m->CanUnlockRandomCharacter()) {
        b->SetActive(false);
        return;
    }
    b->SetActive(true);
    const bool affordable = CanAffordCharacterBuy();
    // Pressing needs both enough coins and an expired lock, while the colour below follows the
    // coins alone, so the button does not turn grey just because it is locked.
    if (auto* button = b->GetComponent<Engine::Button>()) button->SetInteractable(affordable && buyButtonDelay <= 0);
    if (auto* img = b->GetComponent<Engine::Image>())
        img->SetColor(affordable ? glm::vec4{1.0f, 0.48f, 0.35f, 1} : glm::vec4{0.7f, 0.72f, 0.78f, 1});
    if (Engine::Text* t = CharacterBuyText.Get()) t->SetText("RANDOM  " + std::to_string(m->CharacterBuyCost));
}

// Counts default characters on both sides: 2 defaults and 3 others unlocked out of 20 read "5/20".
std::string CharacterSelect::GetUnlockRateText() const {
    const CharacterManager* m = Manager();
    if (!m) return {};
    return std::to_string(m->GetUnlockedCount(true)) + "/" + std::to_string(m->GetUnlockableTotal(true));
}

void CharacterSelect::UpdateAmountUnlockedText() {
    if (Engine::Text* t = characterUnlockedText.Get()) t->SetText(GetUnlockRateText());
}

// Buys one random unlock through the manager, which picks the character, takes the coins and
// raises the price; this method then reports the unlock and starts the wait for its presentation.
void CharacterSelect::UnlockCharacterForCurrency() {
    if (buyButtonDelay > 0 || !interactive) return;
    // Set before the attempt, so a failed purchase locks the button for as long as a successful
    // one.
    buyButtonDelay = kBuyLock;
    CharacterManager* m = Manager();
    if (!m) return;
    // The manager logs why a purchase did not happen (nothing left, too few coins).
    std::shared_ptr<const CharacterItem> c = m->BuyRandomCharacter(true);
    if (!c) {
        SetCharacterBuyButtonState();
        return;
    }
    Framework::Events::GameEventManager::Instance().Notify(Framework::Events::EventNames::OnCharacterUnlock, {1});
    lastUnlockedCharacter = c;
    StartRoutine(AfterUnlock(c));
    UpdateAmountUnlockedText();
    SetCharacterBuyButtonState();
}

// Takes the character by value so that the suspended routine keeps its own reference until it
// resumes.
Engine::Routine CharacterSelect::AfterUnlock(std::shared_ptr<const CharacterItem> c) {
    // Blocks dragging, tapping, further purchases and the back event during the presentation.
    interactive = false;
    // The overlay shows the unlock; the row waits for it and then turns to the new figure.
    co_await Engine::WaitUntil{[] {
        const IUnlockPresenter* p = Engine::FindService<IUnlockPresenter>();
        return !p || !p->IsPresenting();
    }};
    // The on-screen back button does not check interactive, so the menu may have closed during the
    // wait; the manager is looked up afresh for the same reason that time has passed.
    if (isOn && Manager() && Manager()->CharacterSettings) {
        // Redraws the bought figure in its own materials. It also jumps to the selected character,
        // so the scroll to the new figure has to come afterwards.
        Reload();
        const auto& list = Manager()->CharacterSettings->Characters;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->ID == c->ID) scroll.GoTo(static_cast<int>(i), false);
        UpdateAmountUnlockedText();
        SetCharacterBuyButtonState();
    }
    // Restored even when the menu was closed meanwhile, since nothing else in this routine would
    // release the block.
    interactive = true;
}

void CharacterSelect::Update() {
    // Unscaled time keeps the menu moving and the lock running when game time is slowed or
    // stopped.
    const float dt = scene().time().unscaledDeltaTime();
    if (buyButtonDelay > 0) {
        buyButtonDelay -= dt;
        // The button was set while locked, so it has to be refreshed once when the lock runs out.
        if (buyButtonDelay <= 0 && isOn) SetCharacterBuyButtonState();
    }
    if (!isOn) return;
    const Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (input && interactive) {
        const glm::vec2 at = input->mousePosition();
        // A press that starts on a widget leaves pressed_ false, so its later movement and release
        // do not touch the row.
        if (input->GetMouseButtonDown(0) && !Engine::EventSystem::Of(scene()).IsPointerOverUI(at)) {
            pressed_ = true;
            pressX_ = at.x;
            travelled_ = 0;
            // Converts window pixels to a width of 1080: in a 540 pixel window, x 270 becomes 540.
            // The lower limit of 1 avoids dividing by zero.
            scroll.BeginDrag(at.x * 1080.0f / std::max(1.0f, input->screenSize().x));
        } else if (pressed_ && input->GetMouseButton(0)) {
            // Keeps the farthest distance from the press point in window pixels, as kTapSlop is,
            // so a drag that returns to its start does not count as a tap.
            travelled_ = std::max(travelled_, std::abs(at.x - pressX_));
            scroll.Drag(at.x * 1080.0f / std::max(1.0f, input->screenSize().x), dt);
        }
        if (pressed_ && input->GetMouseButtonUp(0)) {
            pressed_ = false;
            scroll.EndDrag();
            if (travelled_ < kTapSlop) {
                // A tap: the middle figure, or the one beside it on the side tapped.
                scroll.isMoving = false;
                const float third = std::max(1.0f, input->screenSize().x) / 3.0f;
                // In a 1080 pixel window, x below 360 picks the figure to the left and x above 720
                // the one to the right. A pick beyond either end of the catalogue settles back on
                // the current figure.
                int i = scroll.Current() + (at.x < third ? -1 : at.x > 2 * third ? 1 : 0);
                const CharacterManager* m = Manager();
                if (m && m->CharacterSettings && i >= 0 &&
                    i < static_cast<int>(m->CharacterSettings->Characters.size()))
                    GoToThis(m->CharacterSettings->Characters[static_cast<size_t>(i)]);
                else
                    scroll.GoTo(scroll.Current(), false);
            }
        }
    }
    if (!isOn) return;  // a tap may have closed it
    scroll.Step(dt);
    if (GameObject* h = CharacterHolder.Get()) h->transform().SetPosition({scroll.HolderX(), 0.0f, 0.0f});
    std::shared_ptr<const CharacterItem> current = GetCurrentCharacterItem();
    // Runs only when another character becomes the middle one, including those passed during a
    // fling, so the card and theme are not rewritten every frame.
    if (current != showing_) {
        // The figure in the middle stands a little larger.
        const CharacterManager* m = Manager();
        for (size_t i = 0; i < figures_.size(); ++i)
            if (GameObject* f = figures_[i].Get())
                f->transform().SetLocalScale(
                    glm::vec3(m && current && m->CharacterSettings->Characters[i]->ID == current->ID ? 1.15f : 1.0f));
        // showing_ is empty right after Reload, so opening the menu does not vibrate.
        if (showing_) Engine::Haptics::Vibrate("SelectionChange");
        showing_ = current;
        UpdateChallengeDescription(current);
        if (current) {
            // Scrolling over a locked character leaves the last unlocked one selected, and that is
            // the one DoCloseMenu hands over. The theme below changes for locked characters too.
            if (const CharacterManager* mm = Manager(); mm && mm->IsUnlocked(*current)) selectedCharacter = current;
            if (ICharacterStage* stage = Engine::FindService<ICharacterStage>()) stage->ShowThemeOf(*current);
        }
    }
}

}  // namespace Zentrova::Module::Character
