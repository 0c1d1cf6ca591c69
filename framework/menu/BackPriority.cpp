/*
 * Collects the offers for a press in a per-scene list and picks the winner from it.
 */
#include "framework/menu/BackPriority.h"

namespace Zentrova::Framework::Menu {

void BackPriority::SetPriority(int priority, const void* owner, Handler handler) {
    auto& entries = list_->entries;
    for (const Entry& e : entries)
        if (e.owner == owner) return;
    entries.push_back(Entry{owner, priority, std::move(handler)});
}

void BackPriority::Clear() {
    list_->entries.clear();
}

BackPriority::Handler BackPriority::Pick() {
    const Entry* best = nullptr;
    // The strict comparison keeps the earlier of equals: of priorities 1, 2, 2 the second entry
    // wins.
    for (const Entry& e : list_->entries)
        if (e.priority >= 0 && (!best || e.priority > best->priority)) best = &e;
    return best ? best->handler : Handler();
}

size_t BackPriority::Count() {
    return list_->entries.size();
}

}  // namespace Zentrova::Framework::Menu
