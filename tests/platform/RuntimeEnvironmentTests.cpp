#include "platform/RuntimeEnvironment.h"

#include <gtest/gtest.h>

// The test command runs every test with ZARVIN_LOOPBACK_ONLY=1: nothing that
// a test starts may reach an address outside 127.0.0.0/8.
TEST (RuntimeEnvironment, TestsRunLoopbackOnly)
{
    EXPECT_TRUE (zarvin::platform::isLoopbackOnly());
}
