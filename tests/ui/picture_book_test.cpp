// The board's record of its checker pictures: which picture a new checker
// takes, which one leaves, and which point a pressed picture stands on.
#include "ui/picture_book.h"

#include <gtest/gtest.h>

namespace kv2 {
namespace {

TEST(PictureBook, NewCheckersTakeTheLowestFreePictureOfTheirColour)
{
    PictureBook book;
    EXPECT_EQ(book.push(White, 1), 1);
    EXPECT_EQ(book.push(White, 1), 2);
    EXPECT_EQ(book.push(Black, 13), 1);  // each colour counts apart
    EXPECT_EQ(book.push(White, 12), 3);
    EXPECT_EQ(book.pop(1), 2);  // the top of the stack leaves
    EXPECT_EQ(book.height(1), 1);
    EXPECT_EQ(book.push(White, 19), 2);  // the freed picture is taken again
    EXPECT_EQ(book.pictureOn(19, 1), 2);
    EXPECT_EQ(book.pointOf(White, 2), 19);
    EXPECT_EQ(book.pointOf(White, 3), 12);
    EXPECT_EQ(book.pointOf(Black, 1), 13);
    EXPECT_EQ(book.pointOf(Black, 2), 0);  // not in use
    EXPECT_EQ(book.pop(5), 0);             // an empty point gives nothing
}

TEST(PictureBook, TheBarGivesBackItsLastArrivalAndIsNoPoint)
{
    PictureBook book;
    for (int i = 0; i < 3; ++i) book.push(Black, 6);
    book.pop(6);  // frees picture 3
    EXPECT_EQ(book.pushBar(Black), 3);
    EXPECT_EQ(book.pushBar(Black), 4);
    EXPECT_EQ(book.barCount(Black), 2);
    EXPECT_EQ(book.pictureOnBar(Black, 1), 3);
    EXPECT_EQ(book.pointOf(Black, 4), 0);  // a press on it is a press on the bar
    EXPECT_EQ(book.popBar(Black), 4);
    EXPECT_EQ(book.barCount(Black), 1);
    EXPECT_EQ(book.barCount(White), 0);
}

TEST(PictureBook, AllFifteenInUseLeaveANewCheckerWithoutAPicture)
{
    PictureBook book;
    for (int i = 0; i < 15; ++i) EXPECT_EQ(book.push(White, 24), i + 1);
    EXPECT_EQ(book.push(White, 23), 0);
    EXPECT_EQ(book.pushBar(White), 0);
    EXPECT_EQ(book.height(23), 0);
    EXPECT_EQ(book.barCount(White), 0);
}

}  // namespace
}  // namespace kv2
