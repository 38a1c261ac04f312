// The tests' own main (tests/test_main.cpp): a test process that cannot make its settings folder fails before
// any test runs, instead of running them on the session's real settings.
#include <gtest/gtest.h>

#include "repofiles.h"

#include <unistd.h>

#include <climits>
#include <string>

namespace {

// This test program run again with the environment changes given (env's words) and the arguments.
ScriptRun rerun(const std::string &env, const std::string &args)
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {-1, "this program's file is not known"};
    self[n] = 0;
    // The shard's report and selection are the parent's: the copy writes no report and runs every test asked.
    return run_command("env -u GTEST_OUTPUT -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS " + env + " '" +
                       std::string(self) + "' " + args);
}

} // namespace

TEST(TestMain, AProcessThatCannotMakeItsSettingsFolderRunsNoTest)
{
    const ScriptRun r = rerun("-u PLIX_TEST_SETTINGS TMPDIR=/proc/self/no-such-folder",
                              "--gtest_filter=TestMain.Nothing");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("test main: can't make a settings folder /proc/self/no-such-folder/plix-test-config-"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("[==========]"), std::string::npos) << "tests ran: " << r.out;
}
