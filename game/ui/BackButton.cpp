/*
 * Each press runs as a small auction: old offers are dropped, listeners make theirs during the
 * notification, and one winner is run.
 */
#include "game/ui/BackButton.h"

#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/BackPriority.h"

namespace Zentrova::Torvella::UI {

using Framework::Menu::BackPriority;

void BackButton::SetPriority(int priority, const void* owner, std::function<void()> handler) {
    BackPriority::SetPriority(priority, owner, std::move(handler));
}

void BackButton::Update() {
    const Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (input && input->BackPressed()) Press();
}

void BackButton::Press() {
    BackPriority::Clear();
    Framework::Events::GameEventManager::Instance().Notify(OnBackButton);
    const BackPriority::Handler chosen = BackPriority::Pick();
    // The winner is already copied out, so the offers can go before it runs and none outlives the
    // press.
    BackPriority::Clear();
    if (chosen) chosen();
}

}  // namespace Zentrova::Torvella::UI
