// Debug output: text goes out as written (never as a format) and hate never writes past its buffer.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform_log.h"

TEST(PlatformLog, OutputIsTheTextAsWritten)
{
    testing::internal::CaptureStderr();
    cocoa_utils_outputdebugstring("100% %s %n\n");
    cocoa_utils_outputdebugstring(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "100% %s %n\n");
}

TEST(PlatformLog, HateIsOneLineCutTo199Characters)
{
    std::string big(500, 'h');
    testing::internal::CaptureStderr();
    hate("no space for %s");
    hate(big.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no space for %s\n" + big.substr(0, 199) + "\n");
}
