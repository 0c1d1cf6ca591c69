/*
 * Passes the manager's ProgressPercentage to the number display on start, on enable and on reload,
 * with a second argument that stays false until the call scheduled five seconds after Start clears
 * firstTime.
 */
#include "framework/progress/ProgressMenuButton.h"

#include "framework/progress/ProgressManager.h"
#include "framework/utility/NumbersUpdate.h"

namespace Zentrova::Framework::Progress {

void ProgressMenuButton::Start() {
    firstTime = true;
    Reload();
    Invoke("DisableFirstTime", 5.0f, [this] { DisableFirstTime(); });
}

void ProgressMenuButton::OnEnable() {
    if (ProgressManager::InstanceExists()) Reload();
}

void ProgressMenuButton::Reload() {
    Interface::NumbersUpdate* number = progressText.Get();
    if (!number || !ProgressManager::InstanceExists()) return;
    number->SetNumber(ProgressManager::Instance()->ProgressPercentage, !firstTime);
}

}  // namespace Zentrova::Framework::Progress
