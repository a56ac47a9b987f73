// The main of every test program: nothing a test does may touch the real
// home folder, so HOME points at a fresh temporary folder for the whole run.

#include "TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    ardotest::ScopedHome home;
    return RUN_ALL_TESTS();
}
