/*
 * Each frame a marker works out the height that stands for its value, eases toward it and checks
 * whether the run has passed it. Update drives this: it hides the marker when a rule forbids it,
 * otherwise it moves it and hands over to OnPassed once IsPassedNow agrees. ScoreAchieved is the
 * latch between the two, and it stops tracking and celebration until Hide, Rearm, InvokeReuse or
 * the level-progression branch of Update clears it. Markers find each other through the static
 * map, which is how a lower rank gives way to a shown neighbour. The fixed goal is the one marker
 * that moves on during a run, by raising the manager's ActivePointCount.
 */
#include "game/gameplay/ScoreIndicator.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SoundRequests.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/TweenAnimation.h"
#include "game/fx/EffectPlayer.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/ScoreIndicatorManager.h"
#include "game/gameplay/ScoreIndicatorText.h"
#include "game/themes/ThemeBuilder.h"

namespace Zentrova::Torvella::Gameplay {

using Kind = ScoreIndicator::IndicatorStat;
using Level::ChunksManager;

// The references are weak, so an entry can outlive its marker; readers call Get and test for null.
std::map<Kind, Engine::Weak<ScoreIndicator>> ScoreIndicator::indicators;

namespace {

// Markers closer than this to a shown marker of higher rank stay hidden, and score
// values up to this are too small to be worth a marker.
constexpr float kMinimumGap = 10.0f;
constexpr float kMarkerZ = -8.7f;
constexpr float kPopupSeconds = 3.0f;
// Longer than the popup time, so the fixed goal steps on only after its popup's three seconds are
// over.
constexpr float kReuseDelay = 5.0f;

bool RunGoing() {
    const GameManager* gm = GameManager::instance;
    return gm && gm->isGameStarted();
}

// With no game manager the mode counts as Standard, where only the level goal is left out.
GameMode Mode() {
    const GameManager* gm = GameManager::instance;
    return gm ? gm->gameMode : GameMode::Standard;
}

float LandHeight() {
    const ChunksManager* cm = ChunksManager::instance;
    return cm ? cm->landHeight : 0.0f;
}

bool AnyMenuOpen() {
    return GameplayLinks::screens && GameplayLinks::screens->IsAnyMenuOpen();
}

}  // namespace

// A second marker of the same kind takes over the map entry from the first.
ScoreIndicator::ScoreIndicator(IndicatorStat kind) : indicatorStat(kind) {
    indicators[kind] = this;
}

void ScoreIndicator::OnDestroy() {
    auto it = indicators.find(indicatorStat);
    // Erases the entry only if it points here or is already empty, so an older marker destroyed
    // late can't remove its successor.
    if (it != indicators.end() && (it->second.Get() == this || !it->second.Get())) indicators.erase(it);
}

// The five score kinds rank here in the same order as kRanked in GetScoreComparedToPrevious; a
// change to one order needs the same change in the other.
int ScoreIndicator::GetPriority(IndicatorStat kind) {
    switch (kind) {
        case Kind::HighScore:
            return 2147483646;
        case Kind::AverageScore:
            return 3;
        case Kind::PreviousScore:
            return 2;
        case Kind::TodaysBest:
            return 4;
        case Kind::LevelGoal:
            return 2147483646;
        case Kind::FixedGoal:
            return 1;
        case Kind::LevelProgression:
            return 2147483647;
    }
    return 0;
}

std::string ScoreIndicator::GetIndicatorSoundName(IndicatorStat kind) {
    switch (kind) {
        case Kind::HighScore:
            return "ScoreIndicatorHighscore";
        case Kind::AverageScore:
        case Kind::PreviousScore:
        case Kind::FixedGoal:
            return "ScoreIndicatorAveragePrevious";
        case Kind::TodaysBest:
            return "ScoreIndicatorTodaysBest";
        default:
            return "";
    }
}

bool ScoreIndicator::IsScoreKind(IndicatorStat kind) {
    return kind != Kind::LevelGoal && kind != Kind::LevelProgression;
}

std::string ScoreIndicator::KindName(IndicatorStat kind) {
    switch (kind) {
        case Kind::HighScore:
            return "HighScore";
        case Kind::AverageScore:
            return "AverageScore";
        case Kind::PreviousScore:
            return "PreviousScore";
        case Kind::TodaysBest:
            return "TodaysBest";
        case Kind::LevelGoal:
            return "LevelGoal";
        case Kind::FixedGoal:
            return "FixedGoal";
        case Kind::LevelProgression:
            return "LevelProgression";
    }
    return "?";
}

// A missing manager gives 0, which Update treats as too small to show for the remembered scores.
// The average is rounded up, so 41.2 becomes 42.
float ScoreIndicator::GetScore(IndicatorStat kind) {
    const ChunksManager* cm = ChunksManager::instance;
    switch (kind) {
        case Kind::HighScore:
            return cm ? static_cast<float>(cm->highScore) : 0.0f;
        case Kind::AverageScore:
            return cm ? std::ceil(cm->averageScore) : 0.0f;
        case Kind::PreviousScore:
            return cm ? static_cast<float>(cm->previousScore) : 0.0f;
        case Kind::TodaysBest:
            return cm ? static_cast<float>(cm->todayScore) : 0.0f;
        case Kind::LevelGoal: {
            const ILevels* levels = GameplayLinks::levels;
            return levels ? static_cast<float>(levels->ActiveLevelHeight()) : 0.0f;
        }
        case Kind::FixedGoal: {
            const ScoreIndicatorManager* m =
                ScoreIndicatorManager::InstanceExists() ? ScoreIndicatorManager::Instance() : nullptr;
            // One below the goal, because passing needs a score strictly above the value: with a
            // count of 50 the value is 49, and a score of 50 passes it. The label and the popup
            // add the 1 back.
            return static_cast<float>((m ? m->ActivePointCount : ScoreIndicatorManager::kDefaultPointCount) - 1);
        }
        case Kind::LevelProgression: {
            const GameManager* gm = GameManager::instance;
            return gm ? static_cast<float>(gm->cachedLevelNumber) : 0.0f;
        }
    }
    return 0.0f;
}

float ScoreIndicator::DisplayGetScore() const {
    if (indicatorStat == Kind::LevelGoal || indicatorStat == Kind::FixedGoal) return 99.0f;
    return GetScore();
}

// Kinds that already hold a height return it unchanged. For the others the lead of score over
// height is subtracted: with value 120, score 40 and lastPlaced 25 the lead is 15, so the marker
// goes to 120 - 15 + 2 = 107. The result shifts whenever points and height grow at different
// rates, so Update recomputes it during a run.
float ScoreIndicator::GetScoreHeight() const {
    const float value = GetScore();
    if (!IsScoreKind(indicatorStat)) return value;
    const ChunksManager* cm = ChunksManager::instance;
    const float score = cm ? static_cast<float>(cm->Score()) : 0.0f;
    const float lastPlaced = cm ? cm->lastPlaced : 0.0f;
    // Where the figure will stand when the score reaches the value.
    return value - (score - lastPlaced) + 2.0f;
}

// Walks the ranks from the top and stops at its own kind, so only higher ranks can hide this
// marker. With a shown high score of 120, today's best of 112 is hidden (gap 8), while 110 stays
// because a gap of exactly 10 is enough. Values are compared, not heights.
bool ScoreIndicator::GetScoreComparedToPrevious() const {
    static const Kind kRanked[] = {Kind::HighScore, Kind::TodaysBest, Kind::AverageScore, Kind::PreviousScore,
                                   Kind::FixedGoal};
    if (indicatorStat == Kind::HighScore || !IsScoreKind(indicatorStat)) return true;
    const float mine = GetScore();
    for (Kind higher : kRanked) {
        if (higher == indicatorStat) break;
        auto it = indicators.find(higher);
        const ScoreIndicator* other = it != indicators.end() ? it->second.Get() : nullptr;
        if (other && other->Shown() && std::fabs(other->GetScore() - mine) < kMinimumGap) return false;
    }
    return true;
}

// Standard mode admits every kind but the level goal; any other mode admits the level goal alone.
bool ScoreIndicator::AppropriateGameMode() const {
    const bool standard = Mode() == GameMode::Standard;
    return standard ? indicatorStat != Kind::LevelGoal : indicatorStat == Kind::LevelGoal;
}

// Falls back to the first child until Start has cached one, so it also works earlier; null when
// there are no children.
Engine::GameObject* ScoreIndicator::Child() const {
    if (Engine::GameObject* c = _child.Get()) return c;
    const auto& children = transform().children();
    return children.empty() ? nullptr : &children.front()->gameObject();
}

bool ScoreIndicator::Shown() const {
    const Engine::GameObject* c = Child();
    return c && c->activeSelf();
}

void ScoreIndicator::SetYPos(float value) {
    // Skips the transform write when nothing changed. As _ypos starts at -1, hiding a marker that
    // has never moved leaves its transform where it was.
    if (value == _ypos) return;
    _ypos = value;
    transform().SetPosition(glm::vec3(0.0f, value, kMarkerZ));
}

// Switches off only the drawing and leaves the child active, so a passed marker still counts as
// Shown and keeps hiding close markers of lower rank.
void ScoreIndicator::SetSprites(bool on) {
    spritesOn_ = on;
    for (auto& r : _spriteRenderers)
        if (Engine::MeshRenderer* mesh = r.Get()) mesh->SetVisible(on);
    for (auto& t : _spriteTexts)
        if (Engine::TextMesh* text = t.Get()) text->SetEnabled(on);
}

void ScoreIndicator::Start() {
    if (Engine::GameObject* c = Child()) _child = c;
    for (Engine::MeshRenderer* r : gameObject().GetComponentsInChildren<Engine::MeshRenderer>(true))
        _spriteRenderers.emplace_back(r);
    for (Engine::TextMesh* t : gameObject().GetComponentsInChildren<Engine::TextMesh>(true))
        _spriteTexts.emplace_back(t);
    if (indicatorStat == Kind::LevelProgression && !GameplayLinks::LevelingActive()) {
        auto it = indicators.find(indicatorStat);
        // Removed from the map before Destroy, so lookups stop finding it from here on, whenever
        // the destruction itself takes place.
        if (it != indicators.end() && it->second.Get() == this) indicators.erase(it);
        scene().Destroy(&gameObject());
    }
}

// Update refreshes Score only during a run, so this brings it up to date between runs, after the
// manager has put the goal count back. The -1 makes the next visible Update jump to the new height
// instead of gliding from the old one.
void ScoreIndicator::Refresh() {
    Score = GetScoreHeight();
    RawScore = GetScore();
    SetYPos(-1);
}

// Clears the latch as well, so a hidden marker is armed when it returns. Level progression keeps
// its latch, or opening a menu would let it celebrate again.
void ScoreIndicator::Hide() {
    SetYPos(-1);
    if (Engine::GameObject* c = Child()) c->SetActive(false);
    if (indicatorStat != Kind::LevelProgression) ScoreAchieved = false;
}

// Sprites are turned on again because OnPassed switched them off. Level progression is skipped
// because Update re-arms it when the next run begins.
void ScoreIndicator::Rearm() {
    if (indicatorStat == Kind::LevelProgression) return;
    ScoreAchieved = false;
    SetYPos(-1);
    SetSprites(true);
}

// Raises the goal by the current step: a count of 50 becomes 100, so the value goes from 49 to 99.
// With leveling on, the step is 25 times the base score, for example 75 for a base score of 3. The
// sprites stay off until the next visible Update.
void ScoreIndicator::InvokeReuse() {
    const int step = ScoreIndicatorManager::InstanceExists() ? ScoreIndicatorManager::Instance()->PointCount()
                                                             : ScoreIndicatorManager::kDefaultPointCount;
    if (ScoreIndicatorManager::InstanceExists()) ScoreIndicatorManager::Instance()->ActivePointCount += step;
    ScoreAchieved = false;
    SetYPos(-1);
}

void ScoreIndicator::ForceReset() {
    if (indicatorStat == Kind::LevelProgression) return;
    if (indicatorStat == Kind::FixedGoal) {
        InvokeReuse();
        return;
    }
    SetYPos(-1);
    if (Engine::GameObject* c = Child()) c->SetActive(false);
    // Set to true although nothing was passed: it keeps Update from activating the child again
    // until Hide or Rearm clears it.
    ScoreAchieved = true;
}

void ScoreIndicator::PlayParticles() {
    Engine::GameObject* burst = AchieveParticles.Get();
    if (!burst) return;
    if (auto* player = burst->GetComponent<FX::EffectPlayer>()) {
        player->Play();
        return;
    }
    for (Engine::ParticleSystem* ps : burst->GetComponentsInChildren<Engine::ParticleSystem>(true)) {
        ps->Stop(true);
        ps->Play();
    }
}

// Kinds measured in height have no number and show the prefix alone, without a trailing space.
void ScoreIndicator::UpdateLabel() {
    Engine::TextMesh* label = valueLabel.Get();
    if (!label) return;
    std::string number;
    if (indicatorStat == Kind::FixedGoal)
        number = std::to_string(static_cast<int>(GetScore()) + 1);
    else if (IsScoreKind(indicatorStat))
        number = std::to_string(static_cast<int>(GetScore()));
    std::string text = labelPrefix.empty() ? number : number.empty() ? labelPrefix : labelPrefix + " " + number;
    if (label->text != text) label->text = std::move(text);
}

void ScoreIndicator::Update() {
    const bool c = GetScoreComparedToPrevious();
    const bool running = RunGoing();
    // Once passed, the target height is frozen, so it no longer follows the score.
    if (running && !ScoreAchieved) {
        Score = GetScoreHeight();
        RawScore = GetScore();
    }
    // Re-arming takes two steps: first a frame with the marker achieved and no run going, then a
    // frame with a run going. This way it can't celebrate twice within one run.
    if (indicatorStat == Kind::LevelProgression && GameplayLinks::LevelingActive()) {
        if (ScoreAchieved && !running) resetWhenActive = true;
        if (resetWhenActive && running) {
            resetWhenActive = false;
            ScoreAchieved = false;
        }
    }

    const float value = GetScore();
    const bool tooSmall = IsScoreKind(indicatorStat) && indicatorStat != Kind::FixedGoal && value <= kMinimumGap;
    if (tooSmall || AnyMenuOpen() || !c) {
        Hide();
        // A hidden fixed goal never reaches OnPassed, so it steps on here once the tower has
        // reached its height; otherwise it would come back below the figure.
        if (indicatorStat == Kind::FixedGoal && running && LandHeight() >= Score) InvokeReuse();
        return;
    }

    if (!ScoreAchieved) {
        // Coming from hidden, it jumps straight to the target. After that each frame covers a
        // tenth of the remaining distance: from 20 toward 30 it goes to 21, then 21.9.
        if (_ypos <= -1) SetYPos(Score);
        SetYPos(0.9f * _ypos + 0.1f * Score);
        if (Engine::GameObject* child = Child()) child->SetActive(AppropriateGameMode());
        UpdateLabel();
        if (IsPassedNow(c))
            OnPassed();
        else if (!spritesOn_)
            SetSprites(true);
    }
}

bool ScoreIndicator::IsPassedNow(bool c) const {
    const float value = GetScore();
    const GameMode mode = Mode();
    const float land = LandHeight();
    switch (indicatorStat) {
        case Kind::HighScore:
        case Kind::AverageScore:
        case Kind::PreviousScore:
        case Kind::TodaysBest:
        case Kind::FixedGoal: {
            if (mode != GameMode::Standard || !RunGoing()) return false;
            const ChunksManager* cm = ChunksManager::instance;
            const float score = cm ? static_cast<float>(cm->Score()) : 0.0f;
            const bool bigEnough = indicatorStat == Kind::FixedGoal || value > kMinimumGap;
            // The marker must have glided to within 0.5 of its target, so a pass waits while it is
            // still catching up. The comparison is strict: a best of 120 is beaten at 121.
            return score > value && bigEnough && std::fabs(_ypos - Score) < 0.5f && c;
        }
        case Kind::LevelGoal: {
            const GameManager* gm = GameManager::instance;
            return gm && gm->clearedGame && land >= value && mode != GameMode::Standard;
        }
        case Kind::LevelProgression:
            // The check for a height above 0 keeps a level number of 0 from counting as passed on
            // an empty tower.
            return GameplayLinks::LevelingActive() && mode == GameMode::Standard && land >= value && land > 0;
    }
    return false;
}

void ScoreIndicator::ShowPopup() {
    Engine::TextMesh* popup = IndicatorText.Get();
    if (!popup) return;
    Engine::GameObject& object = popup->gameObject();
    object.SetActive(true);
    std::string text = ScoreIndicatorText::Lang(IndicatorTextString);
    if (indicatorStat == Kind::FixedGoal) {
        const std::string goal = std::to_string(static_cast<int>(GetScore()) + 1);
        // The search resumes after the inserted number, so each placeholder is replaced once and
        // the loop ends.
        for (size_t at = text.find("[value]"); at != std::string::npos; at = text.find("[value]", at + goal.size()))
            text.replace(at, 7, goal);
    }
    popup->text = text;
    for (Engine::TweenAnimation* tween : Engine::TweenAnimation::On(object, {}, true)) tween->Restart();
    ScoreIndicatorText* closer = object.GetComponent<ScoreIndicatorText>();
    if (!closer) return;
    // Shown again before it closed: it stays its full time from now.
    closer->CancelInvoke("DelayCloseIndicatorText");
    // The popup may be destroyed before the three seconds are over, so the callback holds a weak
    // reference and does nothing if it is gone.
    Engine::Weak<ScoreIndicatorText> weak(closer);
    closer->Invoke("DelayCloseIndicatorText", kPopupSeconds, [weak] {
        if (ScoreIndicatorText* t = weak.Get()) t->DelayCloseIndicatorText();
    });
}

void ScoreIndicator::OnPassed() {
    // Set first, so the next Update doesn't celebrate the same pass again.
    ScoreAchieved = true;
    PlayParticles();
    ShowPopup();
    if (!Fireworks.empty() && scene().HasTemplate(Fireworks)) {
        Engine::Camera* camera = Engine::Camera::Main(scene());
        Engine::GameObject* fx = scene().Instantiate(Fireworks, camera ? &camera->transform() : nullptr);
        // One per celebration: it goes once it has burnt out.
        if (fx)
            if (auto* player = fx->GetComponent<FX::EffectPlayer>()) player->destroyWhenDone = true;
    }
    const std::string sound = GetIndicatorSoundName(indicatorStat);
    if (!sound.empty()) Engine::SoundRequests::PlaySound(sound);
    // The level goal has no sound name either, so its pass plays no sound here and doesn't
    // vibrate.
    if (indicatorStat != Kind::LevelGoal) {
        Engine::SoundRequests::PlaySound(Themes::ThemeBuilder::ThemeString("theme{X}Cheer"));
        Engine::Haptics::Vibrate("Heavy");
    }
    SetSprites(false);
    if (indicatorStat == Kind::FixedGoal) {
        // At most one step stays pending. The manager cancels it by this same name when a run
        // ends, so the two strings must match.
        CancelInvoke("InvokeReuse");
        Invoke("InvokeReuse", kReuseDelay, [this] { InvokeReuse(); });
    }
}

}  // namespace Zentrova::Torvella::Gameplay
