// The typed-name history's entries over any bytes: the bytes are read as the history file is (the JSON
// reader), and what it made is interpreted as saved entries. Whatever they say, a key ends up with each text
// once, at most the bound, with dates falling along it; searching, adding and saving then work.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "app/prefs/userhistory.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonreader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {

t_jsonreader *s_reader = nullptr;

void check_key(symbol *key)
{
    long n = 0;
    t_historyentry *v = nullptr;
    userhistory_search(key, "", &n, &v);
    FUZZ_CHECK(n >= 0 && n <= USERHISTORY_MAXENTRIES);
    std::set<symbol *> seen;
    for (long i = 0; i < n; i++) {
        FUZZ_CHECK(v[i].h_text && v[i].h_text->s_name[0]);
        FUZZ_CHECK(seen.insert(v[i].h_text).second);
        FUZZ_CHECK(i == 0 || v[i].h_date < v[i - 1].h_date);
    }
    if (v)
        sysmem_freeptr(v);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("XDG_CONFIG_HOME", fuzz_scratch_make("userhistory").c_str(), 1);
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
    userhistory_reset_for_tests();
    if (jsonreader_parse_len(s_reader, reinterpret_cast<const char *>(data), (long)size, &a) == 0 &&
        atom_gettype(&a) == A_OBJ) {
        object *o = static_cast<object *>(atom_getobj(&a));
        if (object_classname(o) == csym_dictionary) {
            auto *d = reinterpret_cast<t_dictionary *>(o);
            userhistory_restorefrom(d);
            long numkeys = 0;
            symbol **keys = nullptr;
            if (dictionary_getkeys_ordered(d, &numkeys, &keys) == 0) {
                for (long i = 0; i < numkeys; i++) {
                    check_key(keys[i]);
                    userhistory_add(keys[i], gensym("fuzzname"), nullptr, nullptr);
                    check_key(keys[i]);
                }
                dictionary_freekeys(d, numkeys, keys);
            }
        }
        object_free(o);
    }
    userhistory_reset_for_tests();
    fuzz_drain_posts();
    return 0;
}
