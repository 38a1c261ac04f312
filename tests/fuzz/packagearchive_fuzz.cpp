// Package archives over any bytes: an archive is installed (overwrite on) into a user package root inside a
// scratch folder. Whatever the archive holds, nothing may be written outside that root and the preferences
// folder: the rest of the scratch folder holds exactly what it held, the archive aside, and the root and the
// preferences folder are emptied again after each input.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "files/files.h"
#include "files/packages/packages_private.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

short g_user = 0, g_prefs = 0, g_downloads = 0;
std::string g_before;   // the scratch folder without the contents of the user root and the preferences folder

short prefs_folder(short, short *path)
{
    *path = g_prefs;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    fuzz_scratch_make("packagearchive");
    g_user = fuzz_scratch_folder("inner/user");
    g_prefs = fuzz_scratch_folder("inner/prefs");
    g_downloads = fuzz_scratch_folder("inner/downloads");
    g_packages_seams.preferences_folder = prefs_folder;
    packages_setroots(0, 0, g_user);
    g_packages_startuppass = 0;
    g_before = fuzz_scratch_listing("", {"inner/user", "inner/prefs"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_scratch_put("inner/downloads/in.plixpack", data, size);
    packages_reset();
    packages_unpack("in.plixpack", g_downloads, 1, 0);
    std::remove(fuzz_scratch_path("inner/downloads/in.plixpack").c_str());
    FUZZ_CHECK(fuzz_scratch_listing("", {"inner/user", "inner/prefs"}) == g_before);
    fuzz_scratch_empty("inner/user");
    fuzz_scratch_empty("inner/prefs");
    fuzz_drain_posts();
    return 0;
}
