// Every test executable starts the whole system once before its tests run, as the application does.
// Start-up reads and writes the user's settings folder: unless the caller (or a suite's own set-up) chose
// one, the tests get a folder of their own, removed when the process ends.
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
    if (!std::getenv("XDG_CONFIG_HOME")) {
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
