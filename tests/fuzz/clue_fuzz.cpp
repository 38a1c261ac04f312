// Clue files of any bytes: read as the clue window reads "plixclues.json" at start-up. Whatever the bytes,
// every clue the table gives has a headline and a text (empty at worst), a class read again replaces its old
// elements, and a text written from the table is remembered exactly.
#include "fuzz_support.h"

#include "console/clue/jclue.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/text/jsonwriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

/* Looks every element of the classes the seeds name up, checking each answer. */
void check_table()
{
    for (const char *cls : {"commands", "tapwindow", "jpatcher", "a", "b", ""}) {
        const long n = jclue_elementcount(cls);
        FUZZ_CHECK(n >= 0);
        for (const char *id : {"new", "open", "number", "value", "growbox", "one", "x", ""}) {
            const char *h = nullptr, *t = nullptr;
            if (jclue_getmessage(cls, id, &h, &t) == 0) {
                FUZZ_CHECK(h && t);
                FUZZ_CHECK(n > 0);
                jclue_writemessage(cls, id);
                FUZZ_CHECK(std::strcmp(jclue_lastheadline(), h) == 0 && std::strcmp(jclue_lasttext(), t) == 0);
                FUZZ_CHECK(jclue_isusertext() == 0);
            } else {
                FUZZ_CHECK(!h && !t);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    jclue_initclass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text((const char *)data, size);
    jclue_cleartable();
    if (t_dictionary *d = dictionary_fromjson(text.c_str())) {
        jclue_interface_fromdictionary(d);
        check_table();
        // The same file read again gives the same counts: a class replaces its elements, never adds to them.
        const long commands = jclue_elementcount("commands"), a = jclue_elementcount("a");
        jclue_interface_fromdictionary(d);
        FUZZ_CHECK(jclue_elementcount("commands") == commands && jclue_elementcount("a") == a);
        object_free(d);
    }
    jclue_cleartable();
    jclue_writetext(0, "", "");
    fuzz_drain_posts();
    return 0;
}
