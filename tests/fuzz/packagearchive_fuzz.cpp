// Package archives over any bytes: an archive is installed (overwrite on) into a user package root inside a
// scratch folder. Whatever the archive holds, nothing may be written outside that root: the scratch folder's
// parent keeps exactly its one entry and the scratch folder its three, and the root is emptied again after each input.
#include "fuzz_support.h"

#include "files/files.h"
#include "files/packages/packages_private.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string g_outer, g_dir;
short g_user = 0, g_prefs = 0, g_downloads = 0;

short prefs_folder(short, short *path)
{
    *path = g_prefs;
    return 0;
}

short folder(const std::string &name)
{
    fs::create_directories(g_dir + "/" + name);
    short id = 0;
    char file[MAX_FILENAME_CHARS];
    if (path_frompathname((g_dir + "/" + name).c_str(), &id, file))
        std::abort();
    return id;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    char templ[] = "/tmp/plix-fuzz-packages-XXXXXX";
    if (!mkdtemp(templ))
        std::abort();
    g_outer = templ;
    g_dir = g_outer + "/inner";
    fs::create_directories(g_dir);
    g_user = folder("user");
    g_prefs = folder("prefs");
    g_downloads = folder("downloads");
    g_packages_seams.preferences_folder = prefs_folder;
    packages_setroots(0, 0, g_user);
    g_packages_startuppass = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        FILE *f = std::fopen((g_dir + "/downloads/in.plixpack").c_str(), "wb");
        if (!f)
            std::abort();
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    packages_reset();
    packages_unpack("in.plixpack", g_downloads, 1, 0);
    long outside = 0;
    for (const auto &e : fs::directory_iterator(g_outer)) {
        (void)e;
        outside++;
    }
    FUZZ_CHECK(outside == 1);
    long inside = 0;
    for (const auto &e : fs::directory_iterator(g_dir)) {
        (void)e;
        inside++;
    }
    FUZZ_CHECK(inside == 3);   // user, prefs, downloads
    for (const auto &e : fs::directory_iterator(g_dir + "/user"))
        fs::remove_all(e.path());
    fs::remove_all(g_dir + "/prefs/packages_install");
    fuzz_drain_posts();
    return 0;
}
