/*
 * Builds the tower of a run, sends its blocks off on time and keeps the score and bounds as they
 * land. StartGame clears the previous tower and creates the blocks in one batch, either from
 * random tables or from preset level data, giving each a start time worked back from the moment it
 * should arrive. FixedUpdate then advances a private clock and releases blocks from a heap ordered
 * by wake time. Landings come back through platformOnPlace and completionCheck, which in endless
 * play appends further blocks to the same arrival chain. Blocks and coins are kept in build order,
 * and visibility and index lookups rely on that.
 */
#include "game/gameplay/ChunksManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "game/gameplay/CurrencyObject.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::Level {

using Gameplay::GameManager;
using Gameplay::GameMode;
using Gameplay::GameplayLinks;
using Gameplay::Player;
namespace Events = Zentrova::Framework::Events;

namespace {
// Block body size when a template has no renderer to measure.
const glm::vec3 kDefaultBlockSize{3.0f, 1.0f, 3.0f};
// The body sits 8.7 along the block's own z axis, away from the pivot, so turning the block about
// y swings the body around the tower. Coins are placed at the same depth.
const glm::vec3 kDefaultBlockCenter{0.0f, 0.5f, 8.7f};

// The standard heap functions keep the largest element in front, so the comparison is reversed to
// bring the earliest wake there. Blocks due at the same time leave in index order, lowest first.
bool WakeAfter(const auto& a, const auto& b) {
    return a.at != b.at ? a.at > b.at : a.idx > b.idx;
}
}  // namespace

void ChunksManager::Awake() {
    Engine::Provide<ChunksManager>(*this, this);
    auto& settings = Engine::Storage::Current().Settings();
    highScore = settings.GetInt("PPHighScore", 0);
    averageScore = settings.GetFloat("PPAverageScore", 0.0f);
    todayScore = settings.GetInt("PPTodayScore", 0);
    previousScore = settings.GetInt("PPScore", 0);
}

void ChunksManager::OnDestroy() {}

// Draws how many blocks go by until the first coin. The integer draw excludes its upper end, hence
// the + 1: a range of 5 to 8 gives 5, 6, 7 or 8. A maximum below the minimum is raised to the
// minimum.
void ChunksManager::Start() {
    GameManager* gm = GameManager::instance;
    int lo = gm ? gm->currencyRangeMin : 5;
    int hi = gm ? gm->currencyRangeMax : 8;
    nextCoin = Engine::Random::Global().Range(lo, std::max(lo, hi) + 1);
}

// The value is stored in any case, but a nonzero score reaches the displays only once the game has
// started. Zero is shown at any time, which lets StartGame clear the counter.
void ChunksManager::SetScore(int value) {
    _score = value;
    GameManager* gm = GameManager::instance;
    if (value != 0 && !(gm && gm->gameStarted)) return;
    if (Engine::TextMesh* text = scoreCounter.Get()) text->text = std::to_string(value);
    if (GameplayLinks::screens) GameplayLinks::screens->ShowScore(value);
}

bool ChunksManager::StandardMode() const {
    GameManager* gm = GameManager::instance;
    return !gm || gm->gameMode == GameMode::Standard;
}

// True only when a GameManager exists, so MaybePlaceCoin can use the manager without testing it
// again.
bool ChunksManager::CurrencyOn() const {
    GameManager* gm = GameManager::instance;
    return gm && StandardMode() && gm->CurrencyEnabled();
}

std::string ChunksManager::ThemeName() const {
    return GameplayLinks::theme ? GameplayLinks::theme->ThemeName() : std::string("Default");
}

// Without a theme the list still holds one name; the preset builder takes its front without
// checking in that case.
std::vector<std::string> ChunksManager::StackObjects() const {
    if (GameplayLinks::theme) return GameplayLinks::theme->StackObjects();
    return {"Block"};
}

Engine::GameObject* ChunksManager::Container() {
    if (!chunksContainer) {
        Engine::GameObject* c = scene().CreateObject("Chunks");
        chunksContainer = c;
    }
    return chunksContainer.Get();
}

// Must run before StartGame for a new tower to begin at height 0, because neither StartGame nor
// removeOldRun resets currentPlatformY. It only forgets the old blocks; destroying them is left to
// removeOldRun, which works through the container and not through these lists. The argument is
// ignored.
void ChunksManager::InitValues(float) {
    gameStartedTime = 0;
    gameTime = 0;
    currentPlatformsBounds = Engine::Bounds();
    currentPlatformsCount = 0;
    currentPlatformY = 0;
    landHeight = 0;
    currentPlatforms.clear();
    coins_.clear();
    wakes_.clear();
    shownBlocks_ = shownCoins_ = 0;
    lastPlaced = -1;
    GameManager* gm = GameManager::instance;
    levelNumber = gm ? gm->levelNumber : 100;
    theme = GameplayLinks::theme ? GameplayLinks::theme->ThemeIndex() : 1;
}

// Both flags are cleared before the build, since either of them stops the wake clock. The forced
// visibility pass comes last because it has to see the complete list of blocks.
void ChunksManager::StartGame() {
    removeOldRun();
    gameOver_ = false;
    frozenAll_ = false;
    if (!levelData) {
        calculateJumpIntervals();
    } else {
        GameManager* gm = GameManager::instance;
        calculateJumpIntervalsPreset(gm ? gm->GetTimeScaleMode() : 1.0f);
        // Preset data serves a single run: the next start generates a random tower unless new data
        // has been supplied.
        levelData.reset();
    }
    lastPlaced = -1;
    // The score carries over while leveling is active and the figure is still alive; otherwise
    // each start begins at zero.
    if (!(GameplayLinks::LevelingActive() && GameplayLinks::StillAlive())) SetScore(0);
    UpdateVisibility(true);
}

// Besides telling the blocks, this halts the wake clock, so blocks still waiting do not set off
// until StartGame clears the flag.
void ChunksManager::GameOver() {
    gameOver_ = true;
    for (auto& w : currentPlatforms)
        if (w)
            if (Platform* p = w->GetComponent<Platform>()) p->GameOver();
}

// Freezing stops the wake clock as well as the blocks themselves. A block with 2 seconds left to
// wait still has 2 seconds left after the thaw.
void ChunksManager::SetFrozen(bool value) {
    frozenAll_ = value;
    for (auto& w : currentPlatforms)
        if (w)
            if (Platform* p = w->GetComponent<Platform>()) p->SetFrozen(value);
}

void ChunksManager::removeOldRun() {
    Engine::GameObject* container = chunksContainer.Get();
    if (!container) return;
    Engine::Log::Info("chunksContainer.childCount: " + std::to_string(container->transform().childCount()));
    // The whole container goes and an empty one takes its place: one destruction
    // instead of one per block keeps the reset flat for tall towers.
    Engine::GameObject* fresh = scene().CreateObject(container->name(), container->transform().parent());
    // The new container takes over the old one's local pose, so the next tower stands in the same
    // place and orientation.
    fresh->transform().SetLocalPosition(container->transform().localPosition());
    fresh->transform().SetLocalRotation(container->transform().localRotation());
    scene().Destroy(container);
    chunksContainer = fresh;
    currentPlatforms.clear();
    coins_.clear();
    wakes_.clear();
    shownBlocks_ = shownCoins_ = 0;
}

// Each table is refilled on its own when it runs dry. Their runs have independent lengths, so
// speed, interval and direction change at different blocks. Callers must pass through here before
// reading a front entry.
void ChunksManager::RefillTables() {
    if (speedValues.empty()) {
        auto t = createParamTable(lowSpeed, highSpeed);
        speedValues.assign(t.begin(), t.end());
    }
    if (intervalValues.empty()) {
        auto t = createParamTable(lowInterval, highInterval);
        intervalValues.assign(t.begin(), t.end());
    }
    if (directionValues.empty()) {
        auto t = createDirectionTable();
        directionValues.assign(t.begin(), t.end());
    }
}

// Returns one drawn value repeated for a whole cluster, so neighbouring blocks behave alike. With
// cluster sizes 2 to 4, a draw of 3 gives three blocks in a row the same speed.
std::vector<float> ChunksManager::createParamTable(float min, float max) {
    auto& rng = Engine::Random::Global();
    int lo = std::max(1, lowClusterSize);
    int c = rng.Range(lo, std::max(lo, highClusterSize) + 1);
    float v = rng.Range(min, max);
    return std::vector<float>(static_cast<size_t>(c), v);
}

// Like the parameter tables, but the value alternates instead of being drawn: a run of three
// blocks from one side is followed by a run from the other. The flip happens after the fill, so it
// takes effect with the next table.
std::vector<float> ChunksManager::createDirectionTable() {
    auto& rng = Engine::Random::Global();
    int lo = std::max(1, lowClusterSize);
    int c = rng.Range(lo, std::max(lo, highClusterSize) + 1);
    std::vector<float> out(static_cast<size_t>(c), lastDirection);
    lastDirection = lastDirection < 0 ? 1.0f : -1.0f;
    return out;
}

namespace {
// The table must not be empty; RefillTables guarantees this before each round of takes.
float TakeFront(std::deque<float>& table) {
    float v = table.front();
    table.pop_front();
    return v;
}
}  // namespace

// Returns a block that is never null and always carries a Platform, whichever way it was made; the
// builders use both without checks. The side is 1 or -1 and becomes a turn of 90 or -90 about y.
// The height comes from currentPlatformY, which the caller raises afterwards.
Engine::GameObject* ChunksManager::CreateBlock(const std::string& templateName, int idx, float side) {
    Engine::GameObject* container = Container();
    Engine::GameObject* block = nullptr;
    if (!templateName.empty() && scene().HasTemplate(templateName))
        block = scene().Instantiate(templateName, &container->transform());
    // Catches an empty name, an unknown template and a failed instantiation alike.
    if (!block) {
        Engine::Log::Error("Failed to get platform - check your current theme's settings! (Theme: " + ThemeName() +
                           ")");
        // A bare block keeps the run playable; it has a collider but no look.
        block = scene().CreateObject("Block", &container->transform());
    }
    // The block is posed where it will wait before it gets its body: bodies that
    // join the world on top of each other cost the broadphase dearly.
    block->transform().SetLocalPosition(glm::vec3(0.0f, currentPlatformY, 0.0f));
    // Only the y angle is replaced; the template's own x and z tilt stays.
    const glm::vec3 e = block->transform().localEulerAngles();
    block->transform().SetLocalEulerAngles(glm::vec3(e.x, side * 90.0f, e.z));
    PrepareBlock(*block);
    block->GetComponent<Platform>()->idx = idx;
    return block;
}

void ChunksManager::PrepareBlock(Engine::GameObject& block) {
    // The body's box is the rendered body of the block in its own space; the
    // body itself comes when the block sets off.
    glm::vec3 size = kDefaultBlockSize, center = kDefaultBlockCenter;
    auto renderers = block.GetComponentsInChildren<Engine::MeshRenderer>(true);
    if (!renderers.empty() && renderers.front()->mesh()) {
        Engine::Bounds b = renderers.front()->bounds();
        for (auto* r : renderers) b.Encapsulate(r->bounds());
        // Renderer bounds are in world space and the block has already been posed, so the joined
        // box is brought back into the block's own space before it serves as a body shape.
        glm::mat4 toLocal = block.transform().WorldToLocal();
        Engine::Bounds local = b.Transformed(toLocal);
        // A box with almost no width or height would make a useless body, so the default size and
        // center stay in force.
        if (local.size().x > 0.01f && local.size().y > 0.01f) {
            size = local.size();
            center = local.center;
        }
    }
    auto* platform = block.GetComponent<Platform>();
    if (!platform) platform = block.AddComponent<Platform>();
    // The list is moved out here, so everything that measures the renderers has to come before
    // this line. The platform keeps it for visibility changes and for the landing bounds.
    platform->renderers_ = std::move(renderers);
    platform->SetBodyShape(size, center);
    // A template that brings its own body keeps it.
    platform->rb = block.GetComponent<Engine::RigidBody>();
    if (GameplayLinks::theme) GameplayLinks::theme->ApplyBlockMaterial(block);
}

// Counts down once per block and places a coin when the counter reaches zero. With nextCoin at 3,
// two blocks pass without a coin and the third gets one.
void ChunksManager::MaybePlaceCoin(Engine::GameObject& block) {
    if (!CurrencyOn()) return;
    GameManager* gm = GameManager::instance;
    nextCoin -= 1;
    if (nextCoin > 0) return;
    // The next gap is drawn before the coin is created, so a failed instantiation skips this coin
    // and does not retry on the following block.
    nextCoin =
        Engine::Random::Global().Range(gm->currencyRangeMin, std::max(gm->currencyRangeMin, gm->currencyRangeMax) + 1);
    Engine::GameObject* coin = scene().Instantiate(gm->currencyObject, &block.transform());
    if (!coin) return;  // the instantiation logged why
    coin->transform().SetLocalPosition(glm::vec3(0.0f, gm->currencyVerticalOffset, 8.7f));
    auto* currency = coin->GetComponent<CurrencyObject>();
    if (!currency) currency = coin->AddComponent<CurrencyObject>();
    coins_.emplace_back(currency);
}

// Builds the random tower by chaining arrivals instead of departures: each block arrives its
// predecessor's delay after that predecessor, and its start is the arrival minus its own travel
// time. If the first block needs 2 seconds with a delay of 1, the second arrives at 3; with a
// travel time of 3 it starts at 0, together with the first. A slower block can even get a negative
// start.
void ChunksManager::calculateJumpIntervals() {
    auto& rng = Engine::Random::Global();
    std::vector<std::string> stack = StackObjects();
    const int count = std::max(0, levelNumber);
    // The picks are used once, during this build, but the length of the list lives on as the
    // number of blocks in the run, which completionCheck compares against.
    order.assign(static_cast<size_t>(count), 0);
    for (int& o : order) o = rng.Range(0, static_cast<int>(stack.size()));
    for (int n = count - 1; n >= 1; --n)
        std::swap(order[static_cast<size_t>(n)], order[static_cast<size_t>(rng.Range(0, n))]);

    RefillTables();
    pValuesList.clear();
    pValuesList.reserve(static_cast<size_t>(count));
    currentPlatforms.reserve(static_cast<size_t>(count));
    globalNextInterval = globalLastDelay = 0;
    float hit = 0;
    for (int i = 0; i < count; ++i) {
        // Needed on every pass, because the takes below may have emptied a table. CreateBlock
        // peeks at the front direction and the same entry is taken afterwards, so nothing may
        // consume directions in between.
        RefillTables();
        int pick = order[static_cast<size_t>(i)];
        std::string name = pick >= 0 && pick < static_cast<int>(stack.size()) ? stack[static_cast<size_t>(pick)] : "";
        Engine::GameObject* block = CreateBlock(name, i + 1, directionValues.front());
        MaybePlaceCoin(*block);
        currentPlatforms.emplace_back(block);

        PlatformValues v;
        v.SetSpeed(TakeFront(speedValues));
        v.SetDelay(TakeFront(intervalValues));
        v.SetDirection(TakeFront(directionValues));
        v.SetDistance(180);
        v.SetTimeToTravel(180.0f / v.Speed());
        if (i == 0) {
            v.SetDelayAfterLevelStart(0);
            hit = v.TimeToTravel();
        } else {
            hit += pValuesList.back().Delay();
            v.SetDelayAfterLevelStart(hit - v.TimeToTravel());
        }
        // These running values let AddPlatform2 continue the chain from the last block built.
        globalNextInterval = v.Delay();
        globalCurrentHitTime = hit;
        globalLastDelay = v.DelayAfterLevelStart();
        pValuesList.push_back(v);
        block->GetComponent<Platform>()->initialize(v, gameStartedTime);
        currentPlatformY += 1;
        towerSize += 1;
    }
    // Sorting has to wait until the loop is done, since the chain reads the last entry's delay.
    // Afterwards a position in this list no longer tells which block it belongs to.
    std::stable_sort(pValuesList.begin(), pValuesList.end(), [](const PlatformValues& a, const PlatformValues& b) {
        return a.DelayAfterLevelStart() < b.DelayAfterLevelStart();
    });
}

// Appends one block to a running endless tower, continuing the arrival chain left by the batch
// build or the previous call.
void ChunksManager::AddPlatform2() {
    RefillTables();
    std::string name;
    if (GameplayLinks::theme) {
        name = GameplayLinks::theme->GetRandomThemeBlock();
    } else {
        auto stack = StackObjects();
        if (!stack.empty())
            name = stack[static_cast<size_t>(Engine::Random::Global().Range(0, static_cast<int>(stack.size())))];
    }
    const int idx = static_cast<int>(order.size()) + 1;
    Engine::GameObject* block = CreateBlock(name, idx, directionValues.front());
    // The zero is a placeholder; only the growing length matters, as it gives the next index and
    // the end of the run.
    order.push_back(0);
    MaybePlaceCoin(*block);
    currentPlatforms.emplace_back(block);

    // The floor keeps the interval division below finite when time is stopped. At a time scale of
    // 1.25, a speed of 60 becomes 75 and an interval of 1 becomes 0.8.
    const float scale = std::max(time().timeScale(), 1e-4f);
    PlatformValues v;
    v.SetSpeed(TakeFront(speedValues) * scale);
    v.SetDelay(TakeFront(intervalValues) / scale);
    v.SetDirection(TakeFront(directionValues));
    v.SetDistance(180);
    v.SetTimeToTravel(180.0f / v.Speed());
    // The previous block's arrival plus its interval is this block's arrival. With an arrival at
    // 10, an interval of 1 and a travel time of 2, the block starts at 9.
    v.SetDelayAfterLevelStart(globalCurrentHitTime + globalNextInterval - v.TimeToTravel());
    // Saved because the next line overwrites the interval that still has to be added to the
    // arrival time.
    float oldInterval = globalNextInterval;
    globalNextInterval = v.Delay();
    globalCurrentHitTime += oldInterval;
    globalLastDelay = v.DelayAfterLevelStart();
    pValuesList.push_back(v);
    // This block joins mid-run, so it is given the run time already elapsed, whereas the random
    // batch build passes gameStartedTime itself.
    block->GetComponent<Platform>()->initialize(v, gameTime - gameStartedTime);
    currentPlatformY += 1;
    UpdateVisibility(false);
}

// Builds the tower from authored entries with the same arrival chain as the random build.
// levelData must be set, as it is dereferenced at once. The time scale divides the speeds but
// leaves the intervals alone: 60 at a scale of 1.5 becomes 40, a travel time of 4.5 seconds.
void ChunksManager::calculateJumpIntervalsPreset(float timeScale) {
    const std::vector<PresetPlatform>& entries = *levelData;
    const int n = static_cast<int>(entries.size());
    order.assign(static_cast<size_t>(n), 0);
    presetValuesList.clear();
    GameManager* gm = GameManager::instance;
    const bool fireballMode = gm && gm->gameMode == GameMode::Fireball;
    const bool hasSides = GameplayLinks::theme && !GameplayLinks::theme->LeftStackObjects().empty() &&
                          !GameplayLinks::theme->RightStackObjects().empty();
    const float scale = timeScale > 0 ? timeScale : 1.0f;
    float hit = 0;
    for (int i = 0; i < n; ++i) {
        const PresetPlatform& e = entries[static_cast<size_t>(i)];
        // The entry's fireball mark counts only in Fireball mode; elsewhere the entry becomes an
        // ordinary block.
        const bool fireball = fireballMode && e.fireball;
        std::string name;
        if (fireball && GameplayLinks::levels)
            name = GameplayLinks::levels->FireballTemplate();
        else if (hasSides)
            name = GameplayLinks::theme->GetDirectionBlock(e.direction >= 0 ? 1 : -1);
        else if (GameplayLinks::theme)
            name = GameplayLinks::theme->GetRandomThemeBlock();
        else
            name = StackObjects().front();
        Engine::GameObject* block = CreateBlock(name, i + 1, e.direction >= 0 ? 1.0f : -1.0f);
        Platform* p = block->GetComponent<Platform>();
        if (fireball) {
            p->isFireball = true;
            if (e.direction >= 0) {
                glm::vec3 s = block->transform().localScale();
                block->transform().SetLocalScale(glm::vec3(-s.x, s.y, s.z));
            }
        }
        if (gm && gm->gameMode == GameMode::Standard) MaybePlaceCoin(*block);
        currentPlatforms.emplace_back(block);

        PlatformValues v;
        v.SetSpeed(e.speed / scale);
        // An entry's interval is the gap before it, while Delay is the gap after a block, so the
        // value comes from the following entry. Intervals 0, 1, 2 give delays 1, 2, 0, and the
        // first entry's interval goes unread.
        v.SetDelay(i + 1 < n ? entries[static_cast<size_t>(i + 1)].interval : 0.0f);
        v.SetDirection(e.direction >= 0 ? 1.0f : -1.0f);
        v.SetDistance(180);
        v.SetTimeToTravel(180.0f / v.Speed());
        if (i == 0) {
            v.SetDelayAfterLevelStart(0);
            hit = v.TimeToTravel();
        } else {
            hit += presetValuesList.back().Delay();
            v.SetDelayAfterLevelStart(hit - v.TimeToTravel());
        }
        presetValuesList.push_back(v);
        p->initialize(v, gameStartedTime);
        // A fireball adds no height, so the entry after it comes in at the same level: block,
        // fireball, block get heights 0, 1, 1.
        if (!fireball) currentPlatformY += 1;
    }
    // The arrival chain above reads the previous entry's Delay in build order;
    // sorting comes last.
    std::stable_sort(presetValuesList.begin(), presetValuesList.end(),
                     [](const PlatformValues& a, const PlatformValues& b) {
                         return a.DelayAfterLevelStart() < b.DelayAfterLevelStart();
                     });
}

// Returns whether landing number idx finishes the run. With leveling active in standard mode the
// level's stack count decides; otherwise the end of the block list does, after endless play has
// topped it up.
bool ChunksManager::completionCheck(int idx) {
    landHeight = static_cast<float>(idx);
    if (GameplayLinks::leveling) GameplayLinks::leveling->LevelProgress(idx);
    if (GameplayLinks::LevelingActive() && StandardMode()) return idx >= GameplayLinks::leveling->GetAmountOfStacks();
    GameManager* gm = GameManager::instance;
    // Keeps this many blocks beyond the landed one. With 10 blocks, idx 8 and 5 wanted ahead,
    // three are added. While the number is positive in standard mode, the final comparison stays
    // false and the run does not complete.
    const int ahead = gm ? gm->endlessLevelNumber : 0;
    while (static_cast<int>(order.size()) - idx < ahead && StandardMode()) AddPlatform2();
    return idx == static_cast<int>(order.size());
}

void ChunksManager::platformOnPlace(Platform& block) {
    // A block that comes to rest and is then landed on reports twice; it is
    // one placement.
    if (block.countedAsPlaced_) return;
    block.countedAsPlaced_ = true;
    const float y = block.transform().localPosition().y;
    // Score and speed-up are granted only for a new greatest height. lastPlaced starts at -1, so
    // the first block at height 0 counts.
    if (y > lastPlaced) {
        if (StandardMode()) {
            int base = GameplayLinks::leveling ? GameplayLinks::leveling->BaseScore() : 1;
            Events::GameEventManager::Instance().Notify(EventNames::OnScoreIncrease, {base});
            SetScore(_score + base);
        }
        lastPlaced = y;
        // The time scale rises in every mode, not just where points are given.
        time().SetTimeScale(time().timeScale() + timescaleIncrease);
    }
    // Counted outside the height test, so this is the number of placed blocks, and adding 1 gives
    // the index of the next one.
    currentPlatformsCount += 1;
    Engine::Bounds b;
    bool any = false;
    for (Engine::MeshRenderer* r : block.renderers()) {
        if (!any)
            b = r->bounds();
        else
            b.Encapsulate(r->bounds());
        any = true;
    }
    if (any) {
        // Zero-sized bounds at the origin mean nothing has been recorded yet. The first block
        // replaces them, because encapsulating would stretch the box from the origin to the tower.
        if (currentPlatformsBounds.size() == glm::vec3(0.0f) && currentPlatformsBounds.center == glm::vec3(0.0f))
            currentPlatformsBounds = b;
        else
            currentPlatformsBounds.Encapsulate(b);
    }
}

// Looks from a zero-based position upwards for the first block with a nonzero direction, passing
// over destroyed ones. A negative start begins at the first block, and 0 means none was found.
int ChunksManager::recursiveGetPlatformDirection(int idx) const {
    for (int k = std::max(0, idx); k < static_cast<int>(currentPlatforms.size()); ++k) {
        Engine::GameObject* o = currentPlatforms[static_cast<size_t>(k)].Get();
        if (!o) continue;
        Platform* p = o->GetComponent<Platform>();
        if (p && p->GetDirection() != 0) return static_cast<int>(p->GetDirection());
    }
    return 0;
}

int ChunksManager::getCurrentPlatformDirection() const {
    Platform* p = PlatformAt(currentPlatformsCount + 1);
    return p ? static_cast<int>(p->GetDirection()) : 0;
}

// Takes the one-based index stored in Platform::idx, unlike the zero-based list. Null means out of
// range or already destroyed.
Platform* ChunksManager::PlatformAt(int idx) const {
    if (idx < 1 || idx > static_cast<int>(currentPlatforms.size())) return nullptr;
    Engine::GameObject* o = currentPlatforms[static_cast<size_t>(idx - 1)].Get();
    return o ? o->GetComponent<Platform>() : nullptr;
}

// Estimates the tower from the placement count, one unit per block, without touching renderers.
// Ten placements give a box 10 high, centered 5 above the base, with no width or depth.
Engine::Bounds ChunksManager::calculateContainerBoundsEndless() const {
    glm::vec3 base(0.0f);
    if (currentPlatforms.size() > 1 && currentPlatforms[1])
        base = currentPlatforms[1]->transform().position();
    else if (!currentPlatforms.empty() && currentPlatforms[0])
        base = currentPlatforms[0]->transform().position();
    else if (chunksContainer)
        base = chunksContainer->transform().position();
    const float n = static_cast<float>(currentPlatformsCount);
    return Engine::Bounds(base + glm::vec3(0.0f, n * 0.5f, 0.0f), glm::vec3(0.0f, n, 0.0f));
}

Engine::Bounds ChunksManager::calculateContainerBounds() const {
    glm::vec3 sum(0.0f);
    int n = 0;
    for (const auto& w : currentPlatforms)
        if (w)
            for (auto* r : w->GetComponentsInChildren<Engine::MeshRenderer>()) {
                sum += r->bounds().center;
                ++n;
            }
    // Starting from the average center keeps the origin out of the box when the tower stands
    // elsewhere. With no renderers the result is an empty box at the origin.
    Engine::Bounds b(n ? sum / static_cast<float>(n) : glm::vec3(0.0f), glm::vec3(0.0f));
    for (const auto& w : currentPlatforms)
        if (w)
            for (auto* r : w->GetComponentsInChildren<Engine::MeshRenderer>()) b.Encapsulate(r->bounds());
    return b;
}

// Brings only the first block in build order that has not arrived to its final position; later
// ones keep their own course.
void ChunksManager::Revive() {
    for (const auto& w : currentPlatforms) {
        if (!w) continue;
        Platform* p = w->GetComponent<Platform>();
        if (p && !p->IsDestinationReached()) {
            p->MoveToFinalPosition();
            return;
        }
    }
}

// Turns a block's start time into a point on clock_. A start at 9 with gameStartedTime 4 and
// timeMod 2 means waiting 2.5 seconds. A negative wait is allowed and makes the block due at the
// next step.
void ChunksManager::ScheduleWake(Platform& block) {
    block.clockOrigin_ = clock_;
    const double wait = static_cast<double>(block._platformValues.DelayAfterLevelStart() - block.gameStartedTime);
    block.wakeAt_ = clock_ + wait / std::max(static_cast<double>(block.timeMod), 1e-6);
    block.scheduled_ = true;
    // Pushing onto the heap must use the same comparison as the popping in FixedUpdate, or the
    // front would no longer be the earliest wake.
    wakes_.push_back({block.wakeAt_, block.idx, &block});
    std::push_heap(wakes_.begin(), wakes_.end(), [](const Wake& a, const Wake& b) { return WakeAfter(a, b); });
}

void ChunksManager::FixedUpdate() {
    if (gameOver_ || frozenAll_) return;
    clock_ += time().fixedDeltaTime();
    auto later = [](const Wake& a, const Wake& b) { return WakeAfter(a, b); };
    // A block sets off on the first step at which its clock has reached its
    // start time; the tolerance absorbs the rounding of summed steps.
    while (!wakes_.empty() && wakes_.front().at <= clock_ + 1e-6) {
        std::pop_heap(wakes_.begin(), wakes_.end(), later);
        Wake w = wakes_.back();
        wakes_.pop_back();
        // The entry has left the heap before the block is called, so scheduling during the call
        // cannot disturb it. Blocks destroyed in the meantime are simply dropped.
        if (Platform* p = w.block.Get()) p->SetOff();
    }
}

void ChunksManager::Update() {
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->gameStarted) return;
    Player* player = Player::Instance;
    if (player && (player->IsWaitingBeforeRevive() || player->IsWaitingAfterRevive())) return;
    const float scale = time().timeScale();
    // Dividing by the scale counts real seconds, so the speed-up from landings does not stretch
    // the run time: a delta of 0.024 at a scale of 1.2 adds 0.02. Nothing is added while time is
    // stopped.
    if (scale > 0) gameTime += time().deltaTime() / scale;
    UpdateVisibility(false);
}

// A forced pass sets every block and coin and recounts the visible prefixes; an ordinary one only
// moves their ends. With the player at height 5 and an allowance of 12 the limit is 17, where a
// block is still drawn but a coin is not.
void ChunksManager::UpdateVisibility(bool force) {
    Player* player = Player::Instance;
    if (!player) return;
    const float limit = player->transform().position().y + disableRenderingAbovePlayerY;
    auto blockY = [&](size_t i) -> std::optional<float> {
        Engine::GameObject* o = currentPlatforms[i].Get();
        if (!o) return std::nullopt;
        Platform* p = o->GetComponent<Platform>();
        return p ? p->currentY : o->transform().localPosition().y;
    };
    auto show = [&](size_t i, bool on) {
        if (Engine::GameObject* o = currentPlatforms[i].Get())
            if (Platform* p = o->GetComponent<Platform>())
                for (auto* r : p->renderers()) r->SetVisible(on);
    };
    // Blocks are stacked in creation order, so the drawn ones are a prefix of
    // the list: only the blocks crossing the limit since the last frame change.
    if (force) {
        shownBlocks_ = 0;
        for (size_t i = 0; i < currentPlatforms.size(); ++i) {
            auto y = blockY(i);
            bool on = y && *y <= limit;
            show(i, on);
            // Only an unbroken run from the bottom is counted; a gap stops the count, and the
            // ordinary pass steps over destroyed blocks later.
            if (on && shownBlocks_ == i) shownBlocks_ = i + 1;
        }
    } else {
        while (shownBlocks_ < currentPlatforms.size()) {
            auto y = blockY(shownBlocks_);
            if (y && *y > limit) break;
            show(shownBlocks_++, true);
        }
        // Takes blocks back off the end when the limit has dropped, as when the player falls. At
        // most one of the two loops has work unless heights break the order.
        while (shownBlocks_ > 0) {
            auto y = blockY(shownBlocks_ - 1);
            if (!y || *y <= limit) break;
            show(--shownBlocks_, false);
        }
    }
    // Coins hide their visuals the same way while the figure is alive.
    if (!force && !player->canUpdate) return;
    auto coinY = [&](size_t i) -> std::optional<float> {
        CurrencyObject* c = coins_[i].Get();
        if (!c) return std::nullopt;
        return c->transform().position().y;
    };
    if (force) {
        shownCoins_ = 0;
        for (size_t i = 0; i < coins_.size(); ++i) {
            auto y = coinY(i);
            // A coin that is gone counts as shown, so it does not cut the prefix short for the
            // coins above it.
            bool on = !y || *y < limit;
            if (CurrencyObject* c = coins_[i].Get()) c->SetVisible(on);
            if (on && shownCoins_ == i) shownCoins_ = i + 1;
        }
        return;
    }
    while (shownCoins_ < coins_.size()) {
        auto y = coinY(shownCoins_);
        if (y && *y >= limit) break;
        if (CurrencyObject* c = coins_[shownCoins_].Get()) c->SetVisible(true);
        ++shownCoins_;
    }
    while (shownCoins_ > 0) {
        auto y = coinY(shownCoins_ - 1);
        if (!y || *y < limit) break;
        if (CurrencyObject* c = coins_[shownCoins_ - 1].Get()) c->SetVisible(false);
        --shownCoins_;
    }
}

// Holds the object weakly, so one that is destroyed before the time is up is left alone.
void ChunksManager::DestroyLater(Engine::GameObject& object, float seconds) {
    Engine::Weak<Engine::GameObject> target(&object);
    Invoke("DestroyLater", seconds, [this, target] {
        if (Engine::GameObject* o = target.Get()) scene().Destroy(o);
    });
}

const Engine::Fields<ChunksManager>& ChunksManager::AuthoredFields() {
    using Engine::Above;
    using Engine::AtLeast;
    using Engine::Range;
    using C = ChunksManager;
    // Built once, on first use. Speeds must be above zero because travel times divide by them,
    // while intervals may be zero. The rules compare each upper value with its lower one and
    // return nothing when the pair fits, or else a description of what is expected; equal values
    // are accepted and give a fixed setting.
    static const Engine::Fields<C> fields =
        Engine::Fields<C>()
            .Add("timescaleIncrease", &C::timescaleIncrease, AtLeast(0))
            .Add("lowSpeed", &C::lowSpeed, Above(0))
            .Add("highSpeed", &C::highSpeed, Above(0))
            .Add("lowInterval", &C::lowInterval, AtLeast(0))
            .Add("highInterval", &C::highInterval, AtLeast(0))
            .Add("lowClusterSize", &C::lowClusterSize, Range(1, 1000))
            .Add("highClusterSize", &C::highClusterSize, Range(1, 1000))
            .Add("blockFlashCurve", &C::blockFlashCurve)
            .Add("blockFlashDuration", &C::blockFlashDuration, AtLeast(0))
            .Add("disableRenderingAbovePlayerY", &C::disableRenderingAbovePlayerY)
            .Rule("highSpeed",
                  [](const C& c) -> std::optional<std::string> {
                      if (c.highSpeed >= c.lowSpeed) return std::nullopt;
                      return "a speed of at least lowSpeed (" + Engine::FieldDetail::Number(c.lowSpeed) + ")";
                  })
            .Rule("highInterval",
                  [](const C& c) -> std::optional<std::string> {
                      if (c.highInterval >= c.lowInterval) return std::nullopt;
                      return "an interval of at least lowInterval (" + Engine::FieldDetail::Number(c.lowInterval) + ")";
                  })
            .Rule("highClusterSize", [](const C& c) -> std::optional<std::string> {
                if (c.highClusterSize >= c.lowClusterSize) return std::nullopt;
                return "a size of at least lowClusterSize (" + std::to_string(c.lowClusterSize) + ")";
            });
    return fields;
}

}  // namespace Zentrova::Torvella::Level
