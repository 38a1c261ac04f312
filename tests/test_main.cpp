// Every test executable starts the kernel once before its tests run, as the application does.
#include <gtest/gtest.h>

#include "kernel/startup.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kernel_early_startup();
    return RUN_ALL_TESTS();
}
