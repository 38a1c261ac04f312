// The image cache's index over any bytes: the bytes are read as "cacheinfo.json" is (the JSON reader, whose
// own target is json_fuzz), and the index check keeps only entries the cache can use. Whatever it says,
// every entry left is a dictionary with a numeric "last_accessed" under a plain file name, and a second
// check removes nothing more.
#include "fuzz_jsondict.h"

#include "browser/cache/plixcache.h"
#include "kernel/objects/object.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_jsondict_startup("cacheindex");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_with_json_dictionary(data, size, [](t_dictionary *d) {
        const long before = (long)dictionary_getentrycount(d);
        const long removed = plixcache_sanitizeindex(d);
        FUZZ_CHECK(removed >= 0 && removed <= before);
        FUZZ_CHECK((long)dictionary_getentrycount(d) == before - removed);
        long n = 0;
        symbol **keys = nullptr;
        if (dictionary_getkeys(d, &n, &keys) == 0) {
            for (long i = 0; i < n; i++) {
                t_dictionary *entry = nullptr;
                t_atom_long t = 0;
                FUZZ_CHECK(plixcache_isitemname(keys[i]->s_name));
                FUZZ_CHECK(dictionary_getdictionary(d, keys[i], (object **)&entry) == 0 && entry);
                FUZZ_CHECK(dictionary_getlong(entry, gensym("last_accessed"), &t) == 0);
            }
            dictionary_freekeys(d, n, keys);
        }
        FUZZ_CHECK(plixcache_sanitizeindex(d) == 0);
    });
    fuzz_drain_posts();
    return 0;
}
