// A lesson file over any bytes, read as the lesson catalogue reads one (the JSON reader, whose own target is
// json_fuzz, then the catalogue's reading of the dictionary). Whatever they say, the entry has a level of 0, 1
// or 2, a title and an id, topics that are non-empty symbols and no cover or a named one; reading the same
// dictionary twice gives the same entry, and the order never puts an entry before its equal.
#include "fuzz_jsondict.h"

#include "browser/lessons/lessoncatalogue.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_jsondict_startup("lessoncatalogue");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_with_json_dictionary(data, size, [](t_dictionary *d) {
        LessonEntry e, again;
        lessoncatalogue_fromdictionary(&e, d);
        FUZZ_CHECK(e.level >= 0 && e.level <= 2);
        FUZZ_CHECK(e.title && e.id);
        for (symbol *t : e.topics)
            FUZZ_CHECK(t && t->s_name[0]);
        FUZZ_CHECK(!e.cover || e.cover->s_name[0]);
        FUZZ_CHECK(e.surface == nullptr);
        lessoncatalogue_fromdictionary(&again, d);
        FUZZ_CHECK(again.title == e.title && again.id == e.id && again.level == e.level &&
                   again.sequence == e.sequence && again.estimatedtime == e.estimatedtime &&
                   again.description == e.description && again.topics == e.topics && again.cover == e.cover);
        // The order is a strict weak one: never both ways, never a lesson before itself.
        FUZZ_CHECK(!lessoncatalogue_before(e, again));
    });
    fuzz_drain_posts();
    return 0;
}
