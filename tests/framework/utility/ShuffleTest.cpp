/*
 * Checks two in-place list shuffles for fairness, for keeping the elements and for returning the
 * very list they were given. Both take an optional random source; the fairness test passes a
 * seeded one, so its counts repeat from run to run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "framework/utility/IListExtensions.h"
#include "framework/utility/ListHelper.h"

namespace {

using Zentrova::Framework::Utility::ListHelper;

template <class Shuffle>
void ExpectUniformPermutations(Shuffle shuffle) {
    Engine::Random random(42);
    std::map<std::vector<int>, int> seen;
    const int trials = 60000;
    for (int t = 0; t < trials; ++t) {
        std::vector<int> list{0, 1, 2};
        shuffle(list, random);
        ++seen[list];
    }
    // All 6 orders, each near 1/6: a biased or cyclic-only shuffle fails this.
    ASSERT_EQ(seen.size(), 6u);
    // Each order is expected 10000 times, give or take 1000. Swapping every position with any
    // position would give shares of 4/27 or 5/27, about 8889 or 11111, and fail.
    for (const auto& [order, count] : seen) EXPECT_NEAR(count, trials / 6, trials / 60) << order[0] << order[1];
}

TEST(Shuffle, BothShufflesAreUniform) {
    ExpectUniformPermutations([](std::vector<int>& l, Engine::Random& r) { IListExtensions::Shuffle(l, r); });
    ExpectUniformPermutations([](std::vector<int>& l, Engine::Random& r) { ListHelper<int>::ShuffleList(l, r); });
}

TEST(Shuffle, ShortListsAndTheSameObjectComeBack) {
    std::vector<std::string> empty, one{"only"};
    EXPECT_EQ(&IListExtensions::Shuffle(empty), &empty);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(&ListHelper<std::string>::ShuffleList(one), &one);
    EXPECT_EQ(one, std::vector<std::string>{"only"});

    std::vector<int> many(50);
    for (int i = 0; i < 50; ++i) many[i] = i;
    auto& same = ListHelper<int>::ShuffleList(many);
    EXPECT_EQ(&same, &many);
    // Sorting a copy back to 0..49 shows that no element was lost or doubled.
    std::vector<int> sorted = many;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[i], i);
}

}  // namespace
