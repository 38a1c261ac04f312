// The package registry's own files of any bytes, read by a fresh registry and its start-up pass: the input is
// split at lines "%%" into a package-info.json (given to a built-in and a user package alike), the package
// preferences (plixpackages.json) and the install schedule (packages_install.json, which removes packages
// by name and installs archives). The registry is built, its states are read and set (the preferences
// written back) and its clone made. Nothing outside the user package root and the preferences folder may be
// written or removed: the built-in and application roots and a file beside the roots stay as they were.
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "files/files.h"
#include "files/packages/packages_private.h"
#include "kernel/objects/object.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string g_dir;
short g_builtin = 0, g_app = 0, g_user = 0, g_prefs = 0;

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

void put(const std::string &name, const std::string &bytes)
{
    fs::create_directories(fs::path(g_dir + "/" + name).parent_path());
    std::ofstream(g_dir + "/" + name, std::ios::binary) << bytes;
}

/* Every entry under the folder with its size, as text. */
std::string listing(const std::string &name)
{
    std::string out;
    std::vector<std::string> lines;
    for (const auto &e : fs::recursive_directory_iterator(g_dir + "/" + name))
        lines.push_back(e.path().string() + (e.is_regular_file() ? " " + std::to_string(e.file_size()) : "/"));
    std::sort(lines.begin(), lines.end());
    for (const std::string &l : lines)
        out += l + "\n";
    return out;
}

std::string g_builtinlist, g_applist;

/* The user root and the preferences folder emptied (the folders themselves stay), then the user package. */
void reset_roots()
{
    for (const char *name : {"/user", "/prefs"}) {
        fs::create_directories(g_dir + name);
        for (const auto &e : fs::directory_iterator(g_dir + name))
            fs::remove_all(e.path());
    }
    put("user/keep/package-info.json", R"({"name": "keep", "version": "1.0.0"})");
    put("user/keep/patchers/a.plixpat", "{}");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    char templ[] = "/tmp/plix-fuzz-packagefiles-XXXXXX";
    if (!mkdtemp(templ))
        std::abort();
    g_dir = templ;
    put("builtin/base/package-info.json", R"({"name": "base", "version": "1.0.0"})");
    put("builtin/base/patchers/b.plixpat", "{}");
    put("app/appkit/package-info.json", R"({"name": "appkit"})");
    put("beside.txt", "stays");
    reset_roots();
    g_builtin = folder("builtin");
    g_app = folder("app");
    g_user = folder("user");
    g_prefs = folder("prefs");
    g_packages_seams.preferences_folder = prefs_folder;
    g_builtinlist = listing("builtin");
    g_applist = listing("app");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    std::string text((const char *)data, size);
    std::vector<std::string> parts;
    size_t at = 0;
    for (int i = 0; i < 2; i++) {
        size_t cut = text.find("\n%%\n", at);
        if (cut == std::string::npos)
            break;
        parts.push_back(text.substr(at, cut - at));
        at = cut + 4;
    }
    parts.push_back(text.substr(at));
    parts.resize(3);
    reset_roots();
    put("user/fuzzed/package-info.json", parts[0]);
    put("builtin/base/package-info.json", parts[0]);
    put("prefs/plixpackages.json", parts[1]);
    put("prefs/packages_install/packages_install.json", parts[2]);

    packages_reset();
    packages_setroots(g_builtin, g_app, g_user);
    packages_startup();
    packages_path_build();
    if (t_dictionary *clone = packages_cloneinfo(1))
        object_free(clone);
    for (const char *name : {"keep", "fuzzed", "base", "appkit"}) {
        packages_getenable(name);
        packages_setactivedomain(name, 1);
        packages_getactivedomain(name);
    }
    packages_reset();

    // The built-in package's info is the input's and is put back; the rest of the roots must be untouched.
    put("builtin/base/package-info.json", R"({"name": "base", "version": "1.0.0"})");
    FUZZ_CHECK(listing("builtin") == g_builtinlist);
    FUZZ_CHECK(listing("app") == g_applist);
    std::ifstream beside(g_dir + "/beside.txt");
    std::string stays;
    beside >> stays;
    FUZZ_CHECK(stays == "stays");
    long entries = 0;
    for (const auto &e : fs::directory_iterator(g_dir)) {
        (void)e;
        entries++;
    }
    FUZZ_CHECK(entries == 5);   // builtin, app, user, prefs and the file beside them
    fuzz_drain_posts();
    return 0;
}
