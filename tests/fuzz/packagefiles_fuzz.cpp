// The package registry's own files of any bytes, read by a fresh registry and its start-up pass: the input is
// split at lines "%%" into a package-info.json (given to a built-in and a user package alike), the package
// preferences (plixpackages.json) and the install schedule (packages_install.json, which removes packages
// by name and installs archives). The registry is built, its states are read and one set (the preferences
// written back) and its clone made. Nothing outside the user package root and the preferences folder may be
// written or removed: the built-in and application roots and a file beside the roots stay as they were.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "files/files.h"
#include "files/packages/packages_private.h"
#include "kernel/objects/object.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

short g_builtin = 0, g_app = 0, g_user = 0, g_prefs = 0;

short prefs_folder(short, short *path)
{
    *path = g_prefs;
    return 0;
}

std::string g_builtinlist, g_applist;
std::string g_outsidelist;   // the scratch folder without its four roots: the file beside them

/* The user root and the preferences folder emptied, but for the folders every input fills again, then the user
   package. */
void reset_roots()
{
    fuzz_scratch_empty("user", {"keep/patchers", "fuzzed"});
    fuzz_scratch_empty("prefs", {"packages_install"});
    fuzz_scratch_put("user/keep/package-info.json", R"({"name": "keep", "version": "1.0.0"})");
    fuzz_scratch_put("user/keep/patchers/a.plixpat", "{}");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    fuzz_scratch_make("packagefiles");
    fuzz_scratch_put("builtin/base/package-info.json", R"({"name": "base", "version": "1.0.0"})");
    fuzz_scratch_put("builtin/base/patchers/b.plixpat", "{}");
    fuzz_scratch_put("app/appkit/package-info.json", R"({"name": "appkit"})");
    fuzz_scratch_put("beside.txt", "stays");
    reset_roots();
    g_builtin = fuzz_scratch_folder("builtin");
    g_app = fuzz_scratch_folder("app");
    g_user = fuzz_scratch_folder("user");
    g_prefs = fuzz_scratch_folder("prefs");
    g_packages_seams.preferences_folder = prefs_folder;
    g_builtinlist = fuzz_scratch_listing("builtin");
    g_applist = fuzz_scratch_listing("app");
    g_outsidelist = fuzz_scratch_listing("", {"builtin", "app", "user", "prefs"});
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
    fuzz_scratch_put("user/fuzzed/package-info.json", parts[0]);
    fuzz_scratch_put("builtin/base/package-info.json", parts[0]);
    fuzz_scratch_put("prefs/plixpackages.json", parts[1]);
    fuzz_scratch_put("prefs/packages_install/packages_install.json", parts[2]);

    packages_reset();
    packages_setroots(g_builtin, g_app, g_user);
    packages_startup();
    packages_path_build();
    if (t_dictionary *clone = packages_cloneinfo(1))
        object_free(clone);
    // Setting a package's state writes the preferences and builds the search path again, which costs more
    // than the rest of an input: one package's state is set per input, the package the input's size picks.
    const char *const names[] = {"keep", "fuzzed", "base", "appkit"};
    packages_setactivedomain(names[size % 4], 1);
    for (const char *name : names) {
        packages_getenable(name);
        packages_getactivedomain(name);
    }
    packages_reset();

    // The built-in package's info is the input's and is put back; the rest of the roots must be untouched.
    fuzz_scratch_put("builtin/base/package-info.json", R"({"name": "base", "version": "1.0.0"})");
    FUZZ_CHECK(fuzz_scratch_listing("builtin") == g_builtinlist);
    FUZZ_CHECK(fuzz_scratch_listing("app") == g_applist);
    FUZZ_CHECK(fuzz_scratch_listing("", {"builtin", "app", "user", "prefs"}) == g_outsidelist);
    fuzz_drain_posts();
    return 0;
}
