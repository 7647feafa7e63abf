/*
 * Checks that QuorvelLookAndFeel::getInstance returns one object on each call.
 */
#include <gtest/gtest.h>

#include "style/QuorvelLookAndFeel.h"

TEST (Smoke, LookAndFeelSingleton)
{
    auto* lf = QuorvelLookAndFeel::getInstance();
    EXPECT_EQ (lf, QuorvelLookAndFeel::getInstance());
    delete lf;
}
