/*
 * Keeps one process-wide set of keys already warned about; the mutex guards only that set and is
 * released before the message is logged.
 */
#include "engine/core/SafeMath.h"

#include <mutex>
#include <set>

#include "engine/core/Log.h"

namespace Engine::SafeMath {

bool WarnOnce(std::string_view key, std::string_view message) {
    static std::mutex mutex;
    static std::set<std::string, std::less<>> seen;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (seen.find(key) != seen.end()) return false;
        seen.emplace(key);
    }
    Log::Warning(message);
    return true;
}

}  // namespace Engine::SafeMath
