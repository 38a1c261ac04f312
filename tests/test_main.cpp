// Every test executable starts the whole system once before its tests run, as the application does.
// Start-up reads and writes the settings folder: unless a suite's own set-up chose one (and said so with
// PLIX_TEST_SETTINGS), the tests get a folder of their own, removed when the process ends, whatever
// XDG_CONFIG_HOME the desktop session gives: a test never touches the user's real settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "plix_startup.h"

static std::string s_settings_home;

static void remove_settings_home()
{
    std::error_code ec;
    std::filesystem::remove_all(s_settings_home, ec);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("PLIX_TEST_SETTINGS")) {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-test-config-XXXXXX";
        if (char *made = mkdtemp(pattern.data())) {
            s_settings_home = made;
            setenv("XDG_CONFIG_HOME", made, 1);
            std::atexit(remove_settings_home);
        }
    }
    plix_startup();
    return RUN_ALL_TESTS();
}
