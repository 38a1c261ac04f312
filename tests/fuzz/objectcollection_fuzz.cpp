// Recent object collections over any bytes: the bytes are read as the simple preferences are (the JSON
// reader), and the dictionary is restored as the saved "objectcollection" entry. Whatever it says, every
// list restored holds distinct non-empty names within its bound, and inserting and saving then work.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "app/prefs/objectcollection.h"
#include "app/prefs/prefs.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonreader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

t_jsonreader *s_reader = nullptr;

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
    setenv("XDG_CONFIG_HOME", fuzz_scratch_make("objectcollection").c_str(), 1);
    fuzz_startup();
    s_reader = jsonreader_new();
    if (!s_reader)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    atom a;
    atom_setlong(&a, 0);
    objectcollection_reset_for_tests();
    objectcollection_initclass();
    if (jsonreader_parse_len(s_reader, reinterpret_cast<const char *>(data), (long)size, &a) == 0 &&
        atom_gettype(&a) == A_OBJ) {
        object *o = static_cast<object *>(atom_getobj(&a));
        if (object_classname(o) == csym_dictionary) {
            auto *d = reinterpret_cast<t_dictionary *>(o);
            objectcollection_restorefrom(d);
            long numkeys = 0;
            symbol **keys = nullptr;
            if (dictionary_getkeys_ordered(d, &numkeys, &keys) == 0) {
                for (long i = 0; i < numkeys; i++)
                    check_collection(keys[i], d);
                dictionary_freekeys(d, numkeys, keys);
            }
            objectcollection_save();
        }
        object_free(o);
    }
    objectcollection_reset_for_tests();
    fuzz_drain_posts();
    return 0;
}
