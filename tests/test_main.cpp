// Every test executable starts the whole system once before its tests run, as the application does.
#include <gtest/gtest.h>

#include "plix_startup.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    plix_startup();
    return RUN_ALL_TESTS();
}
