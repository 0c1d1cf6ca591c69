/*
 * Opens a screen when a run ends with a new high score and holds the game-end chain until that
 * screen closes. OnGameStart notes the best score before the run, and OnGameEnd compares it or the
 * event's own numbers with the score. A run without a record goes straight to ContinueChain;
 * otherwise CloseMenu gets there later. holdingChain_ is set at each game end and cleared when the
 * event is passed on, with the arguments kept in args.
 */
#include "framework/menu/MenuHighScore.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedText.h"
#include "engine/ui/Text.h"
#include "framework/animation/ZentrovaAnimator.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/MenuScreenManager.h"
#include "framework/stats/StatManager.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Framework::Menu {

MENU_SCREEN_CLASS(MenuHighScore);

using Events::GameEventArgs;
using Events::GameEventManager;
using Events::Handler;

namespace {
std::optional<int> IntArg(const GameEventArgs& args, int index) {
    // A missing argument and one of another type are treated alike: both give no number.
    const auto arg = args.GetArg(index);
    if (!arg || !arg->IsInt()) return std::nullopt;
    return arg->AsInt();
}
}  // namespace

void MenuHighScore::Start() {
    DoStart();
    GameEventManager& bus = GameEventManager::Instance();
    // Takes part in the prioritised chain that ContinueChain moves on, so it must also be removed
    // with the matching priority call.
    bus.SubscribeWithPriority(EventNames::OnGameEnd, Handler::Of(this, &MenuHighScore::OnGameEnd), kChainPriority);
    bus.Subscribe(EventNames::OnGameStart, Handler::Of(this, &MenuHighScore::OnGameStart));
}

void MenuHighScore::OnDestroy() {
    // Asked first, so that teardown does not call Instance when the bus no longer exists.
    if (!GameEventManager::InstanceExists()) return;
    GameEventManager& bus = GameEventManager::Instance();
    bus.UnsubscribeWithPriority(EventNames::OnGameEnd, Handler::Of(this, &MenuHighScore::OnGameEnd));
    bus.Unsubscribe(EventNames::OnGameStart, Handler::Of(this, &MenuHighScore::OnGameStart));
}

void MenuHighScore::OnGameStart() {
    // Cleared first, so a failed read does not leave the previous run's best score to compare
    // with.
    bestBeforeRun.reset();
    // When set, readBest takes the place of the statistic, which is then not read.
    if (readBest) {
        bestBeforeRun = readBest();
        return;
    }
    if (!Stats::StatManager::InstanceExists()) return;
    try {
        bestBeforeRun = Stats::StatManager::Instance()->GetStatValue(bestScoreStatName).GetInt();
    } catch (const std::exception& e) {
        Engine::Log::Warning("MenuHighScore: \"" + bestScoreStatName + "\" is not a number (" + e.what() + ")");
    }
}

void MenuHighScore::OnGameEnd(const GameEventArgs& eventArgs) {
    // Copied, because the chain may be continued long after this call has returned, when the
    // player closes the screen.
    args = eventArgs;
    holdingChain_ = true;
    std::optional<int> score = IntArg(args, 0);
    std::optional<int> high = IntArg(args, 1);
    // Without a second number the first is dropped as well, so both values come from the fallback.
    // A missing first number alone does not lead there; the run then counts as no record.
    if (!high) {
        // Not the two numbers the screen reads: the game's own marker.
        score = readRunScore ? readRunScore() : std::nullopt;
        high = bestBeforeRun;
    }
    // A tie is no record: with a best of 50, a score of 50 continues the chain and 51 opens the
    // screen.
    if (!score || !high || *high >= *score) {
        ContinueChain();
        return;
    }
    // From here the chain stays held until CloseMenu.
    OpenMenu();
    if (Engine::Text* title = highScoreText.Get()) {
        // A LocalizedText is given the term itself; a plain text gets the translation made at this
        // moment.
        if (auto* localized = title->gameObject().GetComponent<Engine::LocalizedText>())
            localized->SetTerm(newHighScoreTerm);
        else
            title->SetText(Engine::Localization::Main().Translate(newHighScoreTerm));
    }
    if (Engine::Text* value = highScoreValueText.Get()) value->SetText(std::to_string(*score));
}

void MenuHighScore::CloseMenu() {
    // The base class closes the screen before the next handler in the chain runs.
    MenuScreenBase::CloseMenu();
    ContinueChain();
}

void MenuHighScore::ContinueChain() {
    // Once per link: a second close (or a close without a held chain) must not call
    // the next router a second time.
    if (!holdingChain_) return;
    // Cleared before notifying, so a CloseMenu reached from inside the notification finds nothing
    // left to pass on.
    holdingChain_ = false;
    GameEventManager::Instance().NotifyWithPriority(EventNames::OnGameEnd, args, false);
}

void MenuHighScore::PlayAnimationNormal() {
    // Loops over a copy, so an animator that changes animationSequence does not disturb the loop.
    const auto list = animationSequence;
    for (const auto& ref : list)
        if (ZentrovaAnimator* a = ref.Get()) a->DoAnimate();
}

void MenuHighScore::PlayAnimationReverse() {
    const auto list = animationSequence;
    for (const auto& ref : list)
        if (ZentrovaAnimator* a = ref.Get()) a->DoAnimateBackwards();
}

void MenuHighScore::ShareHighScore() {
    // The wait comes from delayShareBox, for which AuthoredFields sets a minimum of 0.
    Invoke("OpenShareBox", delayShareBox, [this] { OpenShareBox(); });
}

const Engine::Fields<MenuHighScore>& MenuHighScore::AuthoredFields() {
    using M = MenuHighScore;
    // animationSequence is not in this table, so it is not set through these fields.
    static const Engine::Fields<M> fields = Engine::Fields<M>()
                                                .Add("highScoreValueText", &M::highScoreValueText)
                                                .Add("highScoreText", &M::highScoreText)
                                                .Add("newHighScoreTerm", &M::newHighScoreTerm)
                                                .Add("delayShareBox", &M::delayShareBox, Engine::AtLeast(0))
                                                .Add("bestScoreStatName", &M::bestScoreStatName);
    return fields;
}

}  // namespace Zentrova::Framework::Menu
