#include <gtest/gtest.h>

#include "engine/game_state.h"

using namespace kv2;

// The gate's one writer: an operation's hold leaves the gate off when it ends
// (even inside another operation), a step's Restore hold gives back what it
// found, and release() ends a hold early, once.
TEST(BusyHold, ClearAndRestoreHoldsNest)
{
    GameState s;
    {
        BusyHold operation(s.busy);
        EXPECT_TRUE(s.busy);
        {
            BusyHold prompt(s.busy, BusyHold::Restore);
            EXPECT_TRUE(s.busy);
        }
        EXPECT_TRUE(s.busy) << "a prompt inside an operation keeps the operation's gate";
        {
            BusyHold inner(s.busy);
        }
        EXPECT_FALSE(s.busy) << "a nested operation leaves the gate off, as every operation does";
        operation.renew();
        EXPECT_TRUE(s.busy);
        operation.release();
        EXPECT_FALSE(s.busy);
        BusyHold later(s.busy);
        operation.release();
        EXPECT_TRUE(s.busy) << "a released hold never touches the gate again";
    }
    EXPECT_FALSE(s.busy);

    {
        BusyHold prompt(s.busy, BusyHold::Restore);
        EXPECT_TRUE(s.busy);
    }
    EXPECT_FALSE(s.busy) << "a Restore hold on an open gate opens it again";
}
