// The main of every test executable. Each test process (one shard of an executable's tests, see
// tests/CMakeLists.txt) starts the whole system once before its tests run, through plix_startup, the start
// the tests and the benchmarks share (the application runs its own start-up lists). Start-up reads and
// writes the settings folder: unless the process was given one (a helper's set-up chose it and said so with
// PLIX_TEST_SETTINGS), it makes a folder of its own, removed when the process ends, whatever XDG_CONFIG_HOME
// the desktop session gives, and its data folder (XDG_DATA_HOME, where the file database lives) inside it; a
// process that cannot make it fails before any test runs, so a test never touches the user's real settings.
// The processes a test starts (a death test's child runs this main again, and dies before any clean-up)
// share the folder; the process's own temporary-files folder goes at exit too. Each test starts as if no
// feature had yet said it is not available. A test that starts the GUI library starts it as the application
// does, as a standalone application, whichever test of the process starts it first (see below).
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "files/files.h"
#include "gui_library_check.h"
#include "kernel/services/post.h"
#include "plix_startup.h"

static std::string s_settings_home;

// A feature not built yet is said once per process; each test starts as if nothing had been said, so what
// it sees does not hang on which tests ran before it in the same process.
class ForgetNotAvailable : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { object_notavailable_forget(); }
};
// A child forked without a new program (a death test's) runs these at its exit too: the folders are the
// parent's, which it is still using.
static pid_t s_main_pid = 0;

static void remove_settings_home()
{
    if (getpid() != s_main_pid)
        return;
    std::error_code ec;
    std::filesystem::remove_all(s_settings_home, ec);
}

static void remove_temp_folder()
{
    if (getpid() == s_main_pid)
        path_removetempfolder();
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetNotAvailable);
    plix_test_watch_gui_library();
    s_main_pid = getpid();
    if (!std::getenv("PLIX_TEST_SETTINGS")) {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-test-config-XXXXXX";
        char *made = mkdtemp(pattern.data());
        if (!made) {
            std::fprintf(stderr, "test main: can't make a settings folder %s: %s\n", pattern.c_str(),
                         std::strerror(errno));
            return 1;
        }
        s_settings_home = made;
        setenv("XDG_CONFIG_HOME", made, 1);
        // The user's data folder (the file database lives there) is the test's own too.
        setenv("XDG_DATA_HOME", (std::string(made) + "/data").c_str(), 1);
        setenv("PLIX_TEST_SETTINGS", "1", 1);
        std::atexit(remove_settings_home);
    }
    std::atexit(remove_temp_folder);
    // The library asks whether it runs as a standalone application (this is set) when it opens its window
    // system and again when it closes it. Started without it, it leaves out Xlib's thread support and its own
    // X error handlers; started without it and stopped with it set (a later test of the process set it), it
    // puts back the handler it never saved: none, Xlib's own, which ends the process at the next X error. The
    // application sets it before it starts the library, and so does every test process, before any test.
    if (juce::JUCEApplicationBase::createInstance == nullptr)
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
    if (plix_startup() != 0) {
        std::fprintf(stderr, "the whole system's start-up failed: no test can run\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
