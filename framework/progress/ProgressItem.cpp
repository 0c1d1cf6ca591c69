/*
 * On start, lets the subclass hook run first, then registers the item if Enabled still holds and a
 * manager exists.
 */
#include "framework/progress/ProgressItem.h"

#include "framework/progress/ProgressManager.h"

namespace Zentrova::Framework::Progress {

void ProgressItem::Start() {
    OnStart();
    if (!Enabled) return;
    if (ProgressManager* manager = ProgressManager::Instance()) manager->AddProgressItem(this);
}

}  // namespace Zentrova::Framework::Progress
