/*
 * Looks a statistic up by StatName and writes it to its text. Without a StatManager or a defined
 * value it shows integer 0, and negative Decimals count as 0; 2 gives the format "N2".
 */
#include "framework/progress/ProgressStatItem.h"

#include "engine/ui/Text.h"
#include "framework/stats/StatManager.h"

namespace Zentrova::Framework::Progress {

std::string ProgressStatItem::Formatted() const {
    Stats::StatValue value(int32_t{0});
    if (Stats::StatManager::InstanceExists()) value = Stats::StatManager::Instance()->GetStatValue(StatName);
    if (value.IsUndefined()) value = Stats::StatValue(int32_t{0});
    return value.ToString("N" + std::to_string(Decimals < 0 ? 0 : Decimals));
}

void ProgressStatItem::UpdateMenu() {
    if (Engine::Text* text = StatText.Get()) text->SetText(Formatted());
}

}  // namespace Zentrova::Framework::Progress
