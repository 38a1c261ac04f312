// What the targets of stored JSON dictionaries share (the preference lists, the winners file): the system
// started with its settings folder inside the target's scratch folder, the bytes read by the JSON reader the
// files are read with, and the keys of what it made walked in their order. Only a dictionary reaches the
// code under test; anything else the bytes make is freed unseen.
#pragma once

#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonreader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

inline t_jsonreader *&fuzz_json_reader()
{
    static t_jsonreader *reader = nullptr;
    return reader;
}

/* For LLVMFuzzerInitialize: the settings folder in the scratch folder of target, the system started, the
   reader made (stops the run when it cannot be). */
inline void fuzz_jsondict_startup(const char *target)
{
    setenv("XDG_CONFIG_HOME", fuzz_scratch_make(target).c_str(), 1);
    fuzz_startup();
    fuzz_json_reader() = jsonreader_new();
    if (!fuzz_json_reader())
        std::abort();
}

/* Reads the bytes as JSON and, when they make a dictionary, hands it to use (then frees it). */
template <typename Use> void fuzz_with_json_dictionary(const uint8_t *data, size_t size, Use use)
{
    atom a;
    atom_setlong(&a, 0);
    if (jsonreader_parse_len(fuzz_json_reader(), reinterpret_cast<const char *>(data), (long)size, &a) != 0 ||
        atom_gettype(&a) != A_OBJ)
        return;
    object *o = static_cast<object *>(atom_getobj(&a));
    if (object_classname(o) == csym_dictionary)
        use(reinterpret_cast<t_dictionary *>(o));
    object_free(o);
}

/* Calls each(key) for the dictionary's keys in their order. */
template <typename Each> void fuzz_each_key(t_dictionary *d, Each each)
{
    long numkeys = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &numkeys, &keys) != 0)
        return;
    for (long i = 0; i < numkeys; i++)
        each(keys[i]);
    dictionary_freekeys(d, numkeys, keys);
}
