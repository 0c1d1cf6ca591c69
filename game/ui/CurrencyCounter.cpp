/*
 * Keeps the shown number, `stat`, in step with the coin balance along two paths: a pickup event
 * adds its amount directly, while balance events replace the number with the statistic's value. A
 * full read therefore also corrects any difference the pickups left. Both paths write the text
 * through Show and may then play the animation through Pop. The subscriptions last from Start to
 * OnDestroy.
 */
#include "game/ui/CurrencyCounter.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SafeMath.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Text.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/GameEventManager.h"
#include "framework/stats/StatManager.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::UI {

namespace {
namespace Events = Zentrova::Framework::Events;
using Framework::Stats::StatManager;
constexpr const char* kBalance = "TotalCurrency";

const Framework::Stats::Stat* Balance() {
    // Asks whether the manager exists before touching it, so callers get null instead when there
    // is none.
    return StatManager::InstanceExists() ? StatManager::Instance()->GetStatFromName(kBalance) : nullptr;
}
}  // namespace

void CurrencyCounter::Awake() {
    Engine::Provide<CurrencyCounter>(*this, this);
    if (!_text) _text = GetComponent<Engine::Text>();
}

void CurrencyCounter::Start() {
    auto& bus = Events::GameEventManager::Instance();
    bus.Subscribe(EventNames::OnCurrencyPickup, Events::Handler::Of(this, &CurrencyCounter::AdditiveUpdate));
    bus.Subscribe(EventNames::UpdateCurrency, Events::Handler::Of(this, &CurrencyCounter::FullUpdate));
    // The balance's own change, which comes once the statistic has taken the change: a
    // purchase shows at once, whoever heard "UpdateCurrency" first.
    if (const Framework::Stats::Stat* balance = Balance())
        bus.Subscribe(balance->GetStatUpdateEvent(),
                      Events::Handler::Named(this, "FullUpdate.Balance",
                                             [this](const void*, const Events::GameEventArgs&) { FullUpdate(); }));
    subscribed_ = true;
    // Fills the text straight away rather than waiting for the first event.
    FullUpdate();
}

void CurrencyCounter::OnDestroy() {
    if (!subscribed_) return;
    auto& bus = Events::GameEventManager::Instance();
    bus.Unsubscribe(EventNames::OnCurrencyPickup, Events::Handler::Of(this, &CurrencyCounter::AdditiveUpdate));
    bus.Unsubscribe(EventNames::UpdateCurrency, Events::Handler::Of(this, &CurrencyCounter::FullUpdate));
    // This handler is identified by its owner and the name "FullUpdate.Balance", so an empty
    // function is enough to remove it.
    if (const Framework::Stats::Stat* balance = Balance())
        bus.Unsubscribe(
            balance->GetStatUpdateEvent(),
            Events::Handler::Named(this, "FullUpdate.Balance", [](const void*, const Events::GameEventArgs&) {}));
    subscribed_ = false;
}

bool CurrencyCounter::PopsYet() const {
    // The first second after launch only sets the number.
    return time().realtimeSinceStartup() >= 1.0;
}

void CurrencyCounter::FullUpdate() {
    // Updates that arrive while blocked are dropped, not queued; the number catches up at a later
    // full read.
    if (BlockUpdate) return;
    // Zero is what gets shown when there is no manager or the value cannot be read as a number.
    int value = 0;
    if (StatManager::InstanceExists()) {
        try {
            value = StatManager::Instance()->GetStatValue(kBalance).GetInt();
        } catch (const std::exception& e) {
            Engine::Log::Warning(std::string("Currency ticker: \"") + kBalance + "\" is not a number (" + e.what() +
                                 ")");
        }
    }
    // Compared before `stat` is overwritten. If pickups have already brought it to 12 and the
    // statistic also says 12, the text is written again but does not pop a second time.
    const bool changed = value != stat;
    stat = value;
    Show();
    if (PopsYet() && changed) Pop();
}

void CurrencyCounter::AdditiveUpdate(const Framework::Events::GameEventArgs& args) {
    if (BlockUpdate) return;
    int amount = 0;
    // A missing or non-integer argument leaves the amount at 0, which changes nothing and plays no
    // pop.
    if (std::optional<Framework::Events::EventArg> a = args.GetArg(0); a && a->IsInt()) amount = a->AsInt();
    // A stored balance at the largest int still takes a pick-up: the ticker stays there.
    stat = Engine::SafeMath::Add(stat, amount);
    Show();
    if (amount != 0 && PopsYet()) Pop();
}

void CurrencyCounter::Show() {
    if (Engine::Text* t = _text.Get()) t->SetText(std::to_string(stat));
    Engine::Log::Info("Currency ticker set to " + std::to_string(stat));
}

void CurrencyCounter::Pop() {
    Engine::TweenAnimation* a = Animation.Get();
    if (!a) return;
    // Back to full size first, so a pop cut off halfway by the next one does not pass on its
    // stretched scale.
    if (Engine::GameObject* target = a->targetObject()) target->transform().SetLocalScale(glm::vec3(1.0f));
    a->Restart();
}

}  // namespace Zentrova::Torvella::UI
