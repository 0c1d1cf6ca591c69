/*
 * Adds and removes numbered terms through a TermList and checks that its list and the localization
 * source behind it change together. The steps build on each other, since the next number depends
 * on which terms the earlier ones left.
 */
#include "framework/menu/TermList.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "framework/menu/EditorLocalizationHelper.h"

namespace {

using Zentrova::Framework::EditorLocalizationHelper;
using Zentrova::Framework::TermList;

TEST(TermList, AddsTheFirstFreeNumberAndRemovesFromTheSource) {
    Engine::Localization source;
    EditorLocalizationHelper::AddTerm(source, "Tip1", "Tap to jump");
    EditorLocalizationHelper::AddTerm(source, "Tip2", "Land on the block");
    EditorLocalizationHelper::AddTerm(source, "Other", "x");

    TermList tips(source, "Tip");
    // "Other" lies in the same source but lacks the prefix, so it is not picked up.
    ASSERT_EQ(tips.listOfTerms.size(), 2u);
    Engine::LogCapture log;
    EXPECT_EQ(tips.AddAnother("Streaks give bonus points"), "Tip3");
    EXPECT_TRUE(log.Contains("Adding another term 'Tip' , '3'"));
    EXPECT_EQ(EditorLocalizationHelper::GetTerm(source, "Tip3"), "Streaks give bonus points");
    EXPECT_EQ(tips.listOfTerms.back(), "Tip3");
    EXPECT_TRUE(tips.CheckNameExists("Tip2"));
    EXPECT_TRUE(log.Contains("Term Data was found for 'Tip2'"));

    tips.RemoveAt(0);
    EXPECT_FALSE(source.HasTerm("Tip1"));
    // The list was Tip2, Tip3 after the first removal; now Tip2 alone is left. Tip1 is free again,
    // but the next number is 2 + 1 = 3.
    tips.RemoveLast();
    EXPECT_FALSE(source.HasTerm("Tip3"));
    EXPECT_EQ(tips.listOfTerms.size(), 1u);
    // Numbering goes on from the last one while the list has terms...
    EXPECT_EQ(tips.AddAnother(), "Tip3");
    // Adding without a text stores the filler text.
    EXPECT_EQ(EditorLocalizationHelper::GetTerm(source, "Tip3"), TermList::fillerText);
    tips.RemoveAt(7);  // nothing there: logged, nothing removed
    EXPECT_EQ(tips.listOfTerms.size(), 2u);
    // ...and starts again at the first free number once it is empty.
    tips.RemoveLast();
    tips.RemoveLast();
    EXPECT_EQ(tips.AddAnother(), "Tip1");
    EXPECT_FALSE(EditorLocalizationHelper::GetTerm(source, "Nope").has_value());
}

}  // namespace
