// Shorthand dictionary text ("key : value ...") over any bytes: converted to JSON and read into a
// dictionary, which gives shorthand atoms that read back into a dictionary again. The same text as JSON
// goes through the same call.
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "kernel/text/jsonreader.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"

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
    std::string text((const char *)data, size);
    char err[JSONREADER_ERRORSTRING_SIZE];
    for (long isjson : {0L, 1L}) {
        t_dictionary *d = nullptr;
        err[0] = 0;
        if (dictobj_dictionaryfromstring(&d, text.c_str(), isjson, err) == 0 && d) {
            long ac = 0;
            atom *av = nullptr;
            if (dictobj_dictionarytoatoms(d, &ac, &av) == 0) {
                t_dictionary *back = nullptr;
                dictobj_dictionaryfromatoms(&back, ac, av);
                if (back)
                    object_free(back);
            }
            sysmem_freeptr(av);
        }
        FUZZ_CHECK(std::strlen(err) < sizeof err);
        if (d)
            object_free(d);
    }
    long jsonsize = 0;
    char *json = nullptr;
    dictobj_jsonfromstring(&jsonsize, &json, text.c_str());
    sysmem_freeptr(json);
    fuzz_drain_posts();
    return 0;
}
