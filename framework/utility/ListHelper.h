#pragma once
#include <utility>
#include <vector>

#include "engine/core/Random.h"

namespace Zentrova::Framework::Utility {

// In-place uniform shuffle returning the same list. Unlike IListExtensions::Shuffle it
// also draws for the last item (a swap with itself), so it takes one more number from
// the generator: the two are not interchangeable in a seeded replay.
template <class T>
class ListHelper {
public:
    ListHelper() = delete;

    static std::vector<T>& ShuffleList(std::vector<T>& list, Engine::Random& random = Engine::Random::Global()) {
        const int n = static_cast<int>(list.size());
        for (int i = 0; i < n; ++i) {
            const int j = random.Range(i, n);
            using std::swap;
            swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
        return list;
    }
};

}  // namespace Zentrova::Framework::Utility
