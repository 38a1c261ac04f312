// The kept search-path slots' file over any bytes that make a dictionary: read, nothing reaches the system's
// own slots and every restored slot's flags are only the two known bits;
// then written and read again from nothing, the same slots come back and the same entries are refused, so
// that what a file holds passes through a run of the application unchanged (refused entries past the slot
// table's end among them). Entries naming an existing folder
// outside the target's scratch folder (as the system reads their names) are left out: joining one to the
// search path walks it whole.
#include "fuzz_jsondict.h"

#include "app/prefs/prefs.h"
#include "app/prefs/prefs_private.h"
#include "files/files.h"
#include "files/search/pathslot.h"
#include "files/search/search.h"
#include "files/search/search_private.h"

#include <filesystem>
#include <string>

namespace {

std::string &scratch()
{
    static std::string s;
    return s;
}

/* Whether an entry names a folder outside the scratch folder. */
bool reaches_out(t_dictionary *file)
{
    object *o = nullptr;
    if (dictionary_getdictionary(file, gensym("searchpaths"), &o) != 0 || !o)
        return false;
    bool out = false;
    auto *all = reinterpret_cast<t_dictionary *>(o);
    fuzz_each_key(all, [&](symbol *key) {
        object *e = nullptr;
        symbol *p = nullptr;
        if (dictionary_getdictionary(all, key, &e) != 0 || !e ||
            dictionary_getsym(reinterpret_cast<t_dictionary *>(e), gensym("path"), &p) != 0 || !p)
            return;
        // As the system reads the name: by the native name it keeps and writes for it, so that a name of
        // another form ("/:tmp", "/tmp:") is judged by the folder it comes to name.
        short id = 0;
        char kept[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "", file[MAX_PATH_CHARS] = "",
             full[MAX_PATH_CHARS] = "";
        if (path_nameconform(p->s_name, kept, PATH_STYLE_PLIX, PATH_TYPE_IGNORE) != 0 ||
            path_nameconform(kept, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0)
            return;
        if (path_frompathname(native, &id, file) != 0 || file[0] || !id)
            return;
        if (path_toabsolutesystempath(id, "", full) != 0 || std::string(full).rfind(scratch() + "/", 0) != 0)
            out = true;
    });
    return out;
}

void clear_slots()
{
    for (long s = path_getprefsize(1); s >= PATHSLOT_FIRSTUSERSLOT; --s)
        path_setprefstring(1, s, gensym("<none>"), 0, gensym("<none>"));
    search_pathlist_reset();
}

/* Every user slot as text. */
std::string slots()
{
    std::string out;
    for (long s = PATHSLOT_FIRSTUSERSLOT; s <= path_getprefsize(1); s++) {
        symbol *p = gensym("<none>"), *l = gensym("<none>");
        long f = 0;
        path_getprefstring(1, s, &p);
        path_getpreflabel(0, s, &l);
        path_getprefflags(0, s, &f);
        FUZZ_CHECK((f & ~long(PATHSLOT_RECURSIVE | PATHSLOT_EMBED)) == 0);
        out += std::to_string(s) + "\t" + p->s_name + "\t" + l->s_name + "\t" + std::to_string(f) + "\n";
    }
    for (long s = 1; s < PATHSLOT_FIRSTUSERSLOT; s++) {
        symbol *p = nullptr;
        path_getprefstring(1, s, &p);
        FUZZ_CHECK(p == gensym("<none>"));   // nothing read reaches the system's own slots
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_jsondict_startup("searchpaths");
    scratch() = std::filesystem::canonical(getenv("XDG_CONFIG_HOME")).string();
    std::filesystem::create_directories(scratch() + "/a/b");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_with_json_dictionary(data, size, [](t_dictionary *file) {
        if (reaches_out(file))
            return;
        clear_slots();
        searchpaths_reset_for_tests();
        const long refused = searchpaths_read(file);
        const std::string once = slots();
        t_dictionary *written = searchpaths_todictionary();
        FUZZ_CHECK(written != nullptr);
        clear_slots();
        searchpaths_reset_for_tests();
        FUZZ_CHECK(searchpaths_read(written) == (refused < 0 ? 0 : refused));
        FUZZ_CHECK(slots() == once);
        object_free(written);
        clear_slots();
        searchpaths_reset_for_tests();
    });
    fuzz_drain_posts();
    return 0;
}
