// Key paths ("a::b[2]::c") over any bytes, looked up in a small nested dictionary without and with the
// creation of missing levels. A path that resolves names a dictionary that exists and a key.
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    t_dictionary *top = dictionary_fromjson(
        "{ \"a\" : { \"b\" : { \"c\" : 1 } }, \"list\" : [ { \"x\" : 1 }, 2 ], \"one\" : [ { \"y\" : 2 } ] }");
    FUZZ_CHECK(top);
    std::string text((const char *)data, size);
    atom key;
    // Numbers are paths too: a key given as an integer.
    if (size == 8) {
        int64_t v;
        std::memcpy(&v, data, 8);
        atom_setlong(&key, v);
    } else {
        atom_setsym(&key, gensym(text.c_str()));
    }
    for (long create : {0L, 1L}) {
        t_dictionary *d2 = nullptr;
        symbol *k = nullptr;
        long index = -1;
        if (dictobj_key_parse((object *)-1L, top, &key, create, &d2, &k, &index) == 0) {
            FUZZ_CHECK(d2 && k);
            dictionary_hasentry(d2, k);
            dictionary_appendlong(d2, k, 5); // the key is usable for storing
        }
    }
    object_free(top);
    fuzz_drain_posts();
    return 0;
}
