#include "source/game/LoadingDepth.h"

#include <gtest/gtest.h>

TEST(LoadingDepth, NestsAndNeverGoesBelowZero)
{
    EXPECT_FALSE(IsLoading());
    BeginLoading();
    BeginLoading();
    EndLoading();
    EXPECT_TRUE(IsLoading());
    EndLoading();
    EXPECT_FALSE(IsLoading());

    // An unmatched end leaves 0: one begin opens a section again.
    EndLoading();
    BeginLoading();
    EXPECT_TRUE(IsLoading());
    BeginLoading();
    ResetLoading();
    EXPECT_FALSE(IsLoading());
}
