// Box text and attribute text over any bytes (what users type and paste): the text read as attribute
// arguments and as an object box's text, the box dictionary's "text" checked to read back as exactly the
// text given, placeholders replaced in every entry and the dictionaries dumped. Nothing may crash or leak.
#include "fuzz_support.h"

#include "data/boxtext/boxtext.h"
#include "kernel/memory/sysmem.h"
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

namespace {

void exercise(t_dictionary *d)
{
    atom args[3];
    atom_setlong(args, 0);
    atom_setsym(args + 1, gensym("one"));
    atom_setfloat(args + 2, 2.5);
    long nkeys = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &nkeys, &keys) == 0) {
        for (long i = 0; i < nkeys; i++) {
            long oc = 0;
            atom *ov = nullptr;
            long changed = dictionary_replaceargs(d, keys[i], 3, args, '#', i & 1, &oc, &ov);
            FUZZ_CHECK(changed ? (oc > 0 && ov) : (oc == 0 && !ov));
            sysmem_freeptr(ov);
        }
        dictionary_freekeys(d, nkeys, keys);
    }
    dictionary_dump(d, 1, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);

    t_dictionary *d = dictionary_fromtext(text.c_str());
    FUZZ_CHECK(d);
    exercise(d);
    object_free(d);

    t_dictionary *box = dictionary_fromboxtext(text.c_str());
    FUZZ_CHECK(box);
    if (std::strlen(text.c_str()) == size && text.compare(0, 6, "newobj") != 0) {
        symbol *got = nullptr;
        FUZZ_CHECK(dictionary_getsym(box, gensym("text"), &got) == 0 && got);
        FUZZ_CHECK(text == got->s_name);
    }
    exercise(box);
    object_free(box);

    FUZZ_CHECK(newobject_fromboxtext(nullptr, text.c_str()) == nullptr);
    fuzz_drain_posts();
    return 0;
}
