/*
 * Averages the completion of the registered items and publishes it as numbers and text.
 * Registering an item marks the manager dirty; the next Update recalculates and refreshes the
 * screen, so several changes within one frame cost a single pass. known_ caches the last fraction,
 * id and priority at the same index as ProgressItems, which lets an item whose object is gone keep
 * counting. SyncKnown and the sort keep the two lists aligned.
 */
#include "framework/progress/ProgressManager.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "framework/menu/MenuScreenManager.h"
#include "framework/progress/ProgressScreen.h"

namespace Zentrova::Framework::Progress {

namespace {
std::string Fixed2(float v) {
    char buf[64];
    // The largest float, about 3.4e38, prints 39 digits before the point, so 64 bytes hold it with
    // its sign and decimals.
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    return buf;
}
}  // namespace

void ProgressManager::LogString(const std::string& text) const {
    if (LoggingEnabled) Engine::Log::Info(text);
}

void ProgressManager::AddProgressItem(ProgressItem* item) {
    if (!item) return;
    ProgressItems.emplace_back(item);
    known_.push_back(Known{item->Progress(), item->ID, item->SortPriority});
    SortProgressItems();
    // A collection that registers late counts from the next frame, not the next statistic event.
    SetDirty();
}

void ProgressManager::SyncKnown() {
    // Items added to the list directly are read at the next recalculation.
    known_.resize(ProgressItems.size());
}

// Sorts a list of indices rather than the items, because ProgressItems and known_ must be permuted
// in the same way; otherwise a cached fraction would end up with another item.
void ProgressManager::SortProgressItems() {
    SyncKnown();
    std::vector<size_t> order(ProgressItems.size());
    std::iota(order.begin(), order.end(), size_t{0});
    for (size_t i = 0; i < ProgressItems.size(); ++i)
        if (ProgressItem* item = ProgressItems[i].Get()) known_[i].sortPriority = item->SortPriority;
    // Living items with priorities 5 and 10 and a gone one with 20 come out as 10, 5, 20. The sort
    // is stable, so equal priorities keep their previous order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const bool aliveA = ProgressItems[a].Get() != nullptr, aliveB = ProgressItems[b].Get() != nullptr;
        if (aliveA != aliveB) return aliveA;
        return known_[a].sortPriority > known_[b].sortPriority;
    });
    std::vector<Engine::Weak<ProgressItem>> items;
    std::vector<Known> known;
    for (size_t i : order) {
        items.push_back(ProgressItems[i]);
        known.push_back(known_[i]);
    }
    ProgressItems = std::move(items);
    known_ = std::move(known);
}

void ProgressManager::RecalculateProgress() {
    SyncKnown();
    const size_t n = ProgressItems.size();
    ProgressItemNames.assign(n, std::string());
    ProgressItemPercentages.assign(n, 0.0f);
    fractions_.assign(n, ProgressFraction{});
    float total = 0;
    // Each item weighs the same whatever its divisor: 1/2 and 30/40 give 50% and 75%, each times
    // 0.5, for a total of 62.5. An empty list gets a share of 0 instead of a division by zero.
    const float share = n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
    for (size_t i = 0; i < n; ++i) {
        if (ProgressItem* item = ProgressItems[i].Get()) {
            known_[i].fraction = item->Progress();
            known_[i].id = item->ID;
        }
        const ProgressFraction f = known_[i].fraction;
        fractions_[i] = f;
        ProgressItemNames[i] = known_[i].id;
        if (f.Divisor > 0) {
            ProgressItemPercentages[i] = static_cast<float>(f.Divident) / static_cast<float>(f.Divisor) * 100.0f;
        } else {
            // Nothing to track yet: 0 %, not a NaN that spoils the total on screen.
            Engine::Log::Warning("Progress item " + known_[i].id + " reports a total of " + std::to_string(f.Divisor) +
                                 "; counted as 0%");
        }
        total += ProgressItemPercentages[i] * share;
    }
    ProgressPercentage = total;
    LogString("Progress: " + Fixed2(ProgressPercentage));
    if (Engine::Text* text = ProgressText.Get()) text->SetText(PrintProgress());
}

std::string ProgressManager::PrintProgress() const {
    std::string out = "Progress: " + Fixed2(ProgressPercentage) + "%\n";
    for (size_t i = 0; i < ProgressItemNames.size() && i < ProgressItemPercentages.size(); ++i)
        out += ProgressItemNames[i] + ": " + Fixed2(ProgressItemPercentages[i]) + "%\n";
    return out;
}

void ProgressManager::FindScreen() {
    // Once a screen is held the lookup is skipped; until then it is repeated on each dirty update.
    if (progressMenu || !Menu::MenuScreenManager::InstanceExists()) return;
    progressMenu = Menu::MenuScreenManager::Instance()->GetMenuScreen<ProgressScreen>();
}

void ProgressManager::Start() {
    RecalculateProgress();
    FindScreen();
}

void ProgressManager::Update() {
    if (!isDirty) return;
    // Cleared before the work, so that a SetDirty() made during the recalculation or the screen
    // refresh survives for the next frame.
    isDirty = false;
    RecalculateProgress();
    // A screen that registered after this manager's first frame is found now.
    FindScreen();
    if (ProgressScreen* screen = progressMenu.Get()) screen->UpdateProgressMenu();
}

}  // namespace Zentrova::Framework::Progress
