#include "game/gameplay/ScoreIndicatorManager.h"

#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/events/Handler.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/ScoreIndicator.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::Gameplay {

void ScoreIndicatorManager::AwakeSingleton() {
    Engine::Provide<IScoreMarkers>(*this, this);
    Framework::Events::GameEventManager::Instance().Subscribe(
        EventNames::OnGameStart, Framework::Events::Handler::Of(this, &ScoreIndicatorManager::OnGameStart));
}

void ScoreIndicatorManager::OnGameStart(const Framework::Events::GameEventArgs&) {
    if (GameplayLinks::StillAlive()) return;
    for (auto& [kind, marker] : ScoreIndicator::indicators)
        if (ScoreIndicator* m = marker.Get()) m->Rearm();
}

void ScoreIndicatorManager::OnDestroy() {}

int ScoreIndicatorManager::PointCount() const {
    if (!GameplayLinks::LevelingActive()) return kDefaultPointCount;
    // The climb's level shows in the points each block gives.
    return kPointsPerLevel * GameplayLinks::leveling->BaseScore();
}

void ScoreIndicatorManager::Start() {
    ActivePointCount = PointCount();
}

void ScoreIndicatorManager::OnEnd() {
    const GameManager* gm = GameManager::instance;
    if ((gm && gm->isGameStarted()) || GameplayLinks::StillAlive()) return;
    ActivePointCount = PointCount();
    if (ScoreIndicator* goal = reusableIndicator.Get()) {
        // A goal passed just before the run ended would otherwise step on during the
        // next run and move its first goal.
        goal->CancelInvoke("InvokeReuse");
        goal->Refresh();
    }
}

}  // namespace Zentrova::Torvella::Gameplay
