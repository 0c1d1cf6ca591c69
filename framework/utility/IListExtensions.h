#pragma once
#include <utility>

#include "engine/core/Random.h"

// In-place uniform shuffle of any indexable list (Fisher-Yates: for i from 0 to n - 2,
// swap item i with a random item in [i, n)). Draws from the game-wide generator unless
// another is given, so --seed repeats it.
class IListExtensions {
public:
    IListExtensions() = delete;

    template <class List>
    static List& Shuffle(List& list, Engine::Random& random = Engine::Random::Global()) {
        const int n = static_cast<int>(list.size());
        for (int i = 0; i < n - 1; ++i) {
            const int j = random.Range(i, n);
            using std::swap;
            swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
        return list;
    }
};
