// Recent object collections over any bytes: the bytes are read as the simple preferences are (the JSON
// reader), and the dictionary is restored as the saved "objectcollection" entry. Whatever it says, every
// list restored holds distinct non-empty names within its bound, and inserting and saving then work.
#include "fuzz_jsondict.h"

#include "app/prefs/objectcollection.h"
#include "app/prefs/prefs.h"
#include "kernel/symbols/plixsyms.h"

#include <set>

namespace {

void check_collection(symbol *key, t_dictionary *saved)
{
    symbol *ns = nullptr, *kind = nullptr;
    objectcollection_parsekey(key, &ns, &kind);
    object *lists = nullptr;
    if (!ns || !kind || dictionary_getdictionary(saved, key, &lists) != 0 || !lists ||
        !objectcollection_lookup(ns, kind))
        return;   // not a collection, or a key too long for one

    auto *d = reinterpret_cast<t_dictionary *>(lists);
    long numlists = 0;
    symbol **names = nullptr;
    if (dictionary_getkeys_ordered(d, &numlists, &names) != 0)
        return;
    for (long l = 0; l < numlists; l++) {
        long argc = 0;
        atom *argv = nullptr;
        objectcollection_getlist(ns, kind, names[l], &argc, &argv);
        FUZZ_CHECK(argc <= (names[l] == psym_recent ? OBJECTCOLLECTION_RECENT_MAX : OBJECTCOLLECTION_LIST_MAX));
        std::set<symbol *> seen;
        for (long i = 0; i < argc; i++) {
            FUZZ_CHECK(atom_gettype(argv + i) == A_SYM && atom_getsym(argv + i)->s_name[0]);
            FUZZ_CHECK(seen.insert(atom_getsym(argv + i)).second);
        }
        objectcollection_addtext(ns, kind, names[l], gensym("fuzzname"));
        objectcollection_getlist(ns, kind, names[l], &argc, &argv);
        FUZZ_CHECK(argc >= 1 && atom_getsym(argv) == gensym("fuzzname"));
    }
    dictionary_freekeys(d, numlists, names);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_jsondict_startup("objectcollection");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    objectcollection_reset_for_tests();
    objectcollection_initclass();
    fuzz_with_json_dictionary(data, size, [](t_dictionary *d) {
        objectcollection_restorefrom(d);
        fuzz_each_key(d, [d](symbol *key) { check_collection(key, d); });
        objectcollection_save();
    });
    objectcollection_reset_for_tests();
    fuzz_drain_posts();
    return 0;
}
