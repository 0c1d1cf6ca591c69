/*
 * Drives the character strip directly, without a scene: snap points are laid out from a list of
 * categories, then drags, flings and jumps are advanced in fixed sixtieths of a second. Positions
 * run negative, so resting on a character means pos equals minus its snap point. Neighbours in one
 * category lie 400 apart; a change of category widens the gap to 500.
 */
#include <gtest/gtest.h>

#include "modules/character/CharacterSelect.h"

namespace CharacterTest {
namespace {

using Zentrova::Module::Character::CharacterSelectScroll;

CharacterSelectScroll Strip(const std::vector<int>& categories) {
    CharacterSelectScroll s;
    s.SnapPoints = CharacterSelectScroll::Layout(categories);
    return s;
}

void Settle(CharacterSelectScroll& s, int frames = 240) {
    for (int i = 0; i < frames; ++i) s.Step(1.0f / 60);
}

TEST(CharacterCarousel, SnapPointsAndFiguresFollowTheCategories) {
    CharacterSelectScroll s = Strip({0, 0, 1});
    EXPECT_EQ(s.SnapPoints, (std::vector<float>{0, 400, 900}));
    // Figures stand at 0.0075 of the strip distance: 400 gives 3 and 900 gives 6.75.
    EXPECT_FLOAT_EQ(s.FigureX(s.SnapPoints[1]), 3.0f);
    EXPECT_FLOAT_EQ(s.FigureX(s.SnapPoints[2]), 6.75f);
    // One character: no second point to measure from, the usual spacing.
    EXPECT_FLOAT_EQ(Strip({2}).Spacing(), 400.0f);
}

TEST(CharacterCarousel, DragsFlingsAndEdgesSettleOnACharacter) {
    struct Case {
        const char* what;
        std::vector<float> moves;  // pointer x, one per frame
        int settlesOn;
    } cases[] = {
        {"short drag left", {500, 490, 480}, 0},
        {"fling left", {700, 650, 600, 550}, 1},  // 150 dragged, flung on past 200
        {"past the first", {100, 400, 800, 1200}, 0},
        {"past the last", {1200, 600, 0, -600, -1200, -1800, -2400}, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The points are 0, 400, 800, 1300 and 1700. A drag of 20 stays well short of 200, the
        // halfway mark to the second character; the last case pulls 3600, far beyond 1700.
        CharacterSelectScroll s = Strip({0, 0, 0, 1, 1});
        s.GoTo(0, true);
        s.BeginDrag(k.moves.front());
        // The first x only anchors the drag, so movement starts with the second.
        for (size_t i = 1; i < k.moves.size(); ++i) {
            s.Drag(k.moves[i], 1.0f / 60);
            s.Step(1.0f / 60);
        }
        s.EndDrag();
        bool slowedBelowFling = false;
        for (int i = 0; i < 600; ++i) {
            s.Step(1.0f / 60);
            if (!s.isMoving) slowedBelowFling = true;
        }
        EXPECT_TRUE(slowedBelowFling);
        EXPECT_EQ(s.Current(), k.settlesOn);
        EXPECT_NEAR(s.pos, -s.SnapPoints[static_cast<size_t>(k.settlesOn)], 0.5f);
    }
}

TEST(CharacterCarousel, GoingToACharacterEasesThereOrJumps) {
    CharacterSelectScroll s = Strip({0, 1, 2});
    s.GoTo(2, false);
    s.Step(1.0f / 60);
    // A jump would already stand at -1000 after this one step.
    EXPECT_GT(s.pos, -900.0f);
    Settle(s);
    EXPECT_EQ(s.Current(), 2);
    s.GoTo(9, true);  // clamped to the strip
    EXPECT_FLOAT_EQ(s.pos, -1000.0f);
    // -450 is 450 away from the first point but only 50 from the second, at -500.
    EXPECT_EQ(s.NearestIndex(-450), 1);
    EXPECT_EQ(CharacterSelectScroll().NearestIndex(0), -1);
}

}  // namespace
}  // namespace CharacterTest
