// The tests' own main (tests/test_main.cpp): a test process that cannot make its settings folder fails before
// any test runs, instead of running them on the session's real settings.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

// This test program run again with the environment changes given (shell words before the program), its
// status and everything it wrote.
struct Rerun {
    int status;
    std::string out;
};

Rerun rerun(const std::string &env, const std::string &args)
{
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {-1, "this program's file is not known"};
    self[n] = 0;
    // The shard's report and selection are the parent's: the copy writes no report and runs every test asked.
    const std::string command = "env -u GTEST_OUTPUT -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS " + env + " '" +
                                std::string(self) + "' " + args + " 2>&1";
    Rerun r{-1, ""};
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, got);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace

TEST(TestMain, AProcessThatCannotMakeItsSettingsFolderRunsNoTest)
{
    const Rerun r = rerun("-u PLIX_TEST_SETTINGS TMPDIR=/proc/self/no-such-folder",
                          "--gtest_filter=TestMain.Nothing");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("test main: can't make a settings folder /proc/self/no-such-folder/plix-test-config-"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("[==========]"), std::string::npos) << "tests ran: " << r.out;
}
