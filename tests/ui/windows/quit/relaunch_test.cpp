// Relaunching: the helper starts the program only after this process ended, never when the quit was
// cancelled, and no name reaches the helper's script as text.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/platform_files.h"
#include "postcapture.h"
#include "ui/windows/quit/relaunch.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace relaunch_tests {
namespace {

int g_quits = 0;

TEST(NativeRelaunch, HelperStartsTheProgramOnlyAfterTheProcessEnded)
{
    juce::MessageManager::getInstance(); // this thread is the message thread
    const char *tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-relaunch-XXXXXX";
    ASSERT_NE(mkdtemp(&dir[0]), nullptr);
    // A name a shell would misread were it pasted into the helper's script.
    const std::string folder = dir + "/it's $HOME; a \"b\"";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string exe = folder + "/plix", marker = dir + "/started";
    std::ofstream(exe) << "#!/bin/sh\necho \"$# args\" > '" << marker << "'\n";
    ASSERT_EQ(::chmod(exe.c_str(), 0700), 0);

    // The process to outlive: a child that ends when its pipe closes.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[1]);
        char c;
        while (::read(fds[0], &c, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(fds[0]);

    long helper = 0;
    g_quits = 0;
    const native_relaunch_test hooks{exe.c_str(), (long)child, [] { return (long)++g_quits; }, &helper};
    native_relaunch_settest(&hooks);
    EXPECT_EQ(cocoa_utils_relaunchplix(), 0);
    native_relaunch_settest(nullptr);
    EXPECT_EQ(g_quits, 1);
    ASSERT_GT(helper, 0);
    struct stat st;
    EXPECT_NE(::lstat(marker.c_str(), &st), 0) << "started while the process still ran";

    ::close(fds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(::waitpid((pid_t)helper, &status, 0), (pid_t)helper);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(marker);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "0 args");
    platform_files_removetree(dir.c_str());
}

// A quit the user cancels keeps the application running: the helper is ended at once, so a later quit does
// not start a second copy.
TEST(NativeRelaunch, ACancelledQuitEndsTheHelperAndStartsNothing)
{
    juce::MessageManager::getInstance();
    const char *tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-relaunch-XXXXXX";
    ASSERT_NE(mkdtemp(&dir[0]), nullptr);
    const std::string exe = dir + "/plix", marker = dir + "/started";
    std::ofstream(exe) << "#!/bin/sh\necho started > '" << marker << "'\n";
    ASSERT_EQ(::chmod(exe.c_str(), 0700), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[1]);
        char c;
        while (::read(fds[0], &c, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(fds[0]);

    long helper = 0;
    g_quits = 0;
    const native_relaunch_test hooks{exe.c_str(), (long)child, [] { g_quits++; return 0L; }, &helper};
    native_relaunch_settest(&hooks);
    {
        PostCapture cap;
        EXPECT_EQ(cocoa_utils_relaunchplix(), -1);
        EXPECT_NE(cap.text().find("relaunchplix: quitting was cancelled"), std::string::npos) << cap.text();
    }
    native_relaunch_settest(nullptr);
    EXPECT_EQ(g_quits, 1);
    ASSERT_GT(helper, 0);
    int status = 0;
    EXPECT_EQ(::waitpid((pid_t)helper, &status, WNOHANG), -1) << "the helper was left running or unreaped";
    ::close(fds[1]);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    struct stat st;
    EXPECT_NE(::lstat(marker.c_str(), &st), 0) << "the program was started though quitting was cancelled";
    platform_files_removetree(dir.c_str());
}

} // namespace
} // namespace relaunch_tests
