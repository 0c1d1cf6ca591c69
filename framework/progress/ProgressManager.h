#pragma once
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "framework/progress/ProgressItem.h"
#include "framework/utility/Singleton.h"

namespace Engine {
class Text;
}

namespace Zentrova::Framework::Progress {

class ProgressScreen;

// Collects the tracked collections and keeps their mean completion. Statistic events
// mark it dirty; it recomputes (and refreshes an open progress screen) on the next
// frame, not at once.
class ProgressManager : public Utility::Singleton<ProgressManager> {
public:
    // Sorted by descending SortPriority; items whose object is gone go last. An item
    // that is destroyed after registering still counts, with its last reported progress.
    std::vector<Engine::Weak<ProgressItem>> ProgressItems;
    bool isDirty = true;
    float ProgressPercentage = 0;
    std::vector<std::string> ProgressItemNames;
    std::vector<float> ProgressItemPercentages;
    Engine::Weak<Engine::Text> ProgressText;
    Engine::Weak<ProgressScreen> progressMenu;
    bool LoggingEnabled = false;

    void AddProgressItem(ProgressItem* item);
    void SortProgressItems();
    void RecalculateProgress();
    void SetDirty() { isDirty = true; }
    // "Progress: 37.50%\n" and one "name: 50.00%\n" line per item.
    std::string PrintProgress() const;
    void LogString(const std::string& text) const;

    // Each registered item's fraction as last read (an item that is gone keeps its last).
    const std::vector<ProgressFraction>& Fractions() const { return fractions_; }
    int ItemCount() const { return static_cast<int>(ProgressItems.size()); }

protected:
    void AwakeSingleton() override {}
    void Start() override;
    void Update() override;

private:
    struct Known {
        ProgressFraction fraction;
        std::string id;
        int32_t sortPriority = 0;
    };
    void SyncKnown();
    void FindScreen();

    // Parallel to ProgressItems.
    std::vector<Known> known_;
    std::vector<ProgressFraction> fractions_;
};

}  // namespace Zentrova::Framework::Progress
