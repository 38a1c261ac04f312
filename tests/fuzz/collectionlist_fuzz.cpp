// Collection lists over any bytes: the bytes are read as a collection file is (the JSON reader, whose own
// target is json_fuzz), and the dictionary is taken as a list file ("collections") and as one collection.
// Whatever it says, every name a list answers is a non-empty text within the full-name bound and finds its
// collection, a container is never found, and a list written back as a dictionary reads back with the same
// names.
#include "fuzz_jsondict.h"

#include "browser/collections/collection.h"
#include "kernel/memory/sysmem.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<symbol *> names_of(t_collectionlist *list)
{
    long count = 0;
    symbol **names = nullptr;
    FUZZ_CHECK(collectionlist_getnames(list, &count, &names) == 0);
    std::vector<symbol *> r(names, names + count);
    sysmem_freeptr(names);
    return r;
}

void check_list(t_dictionary *d)
{
    t_collectionlist *list = collectionlist_fromdictionary(d);
    if (!list)
        return;
    const std::vector<symbol *> names = names_of(list);
    for (symbol *name : names) {
        FUZZ_CHECK(name && name->s_name[0] && std::strlen(name->s_name) < COLLECTION_FULLNAME_MAX);
        t_collection *found = collectionlist_getnamed(list, name);
        FUZZ_CHECK(found && found->c_type != COLLECTION_TYPE_CONTAINER);
    }
    t_dictionary *again = collectionlist_todictionary(list);
    FUZZ_CHECK((again != nullptr) == (collectionlist_getsize(list) > 0));
    if (again) {
        t_collectionlist *back = collectionlist_fromdictionary(again);
        FUZZ_CHECK(back && names_of(back) == names);
        object_free(back);
        object_free(again);
    }
    object_free(list);
}

void check_one(t_dictionary *d)
{
    t_collection *c = collection_fromdictionary(d);
    if (!c)
        return;
    FUZZ_CHECK(c->c_name && c->c_name->s_name[0]);
    t_dictionary *tester = nullptr;
    FUZZ_CHECK(c->c_type == COLLECTION_TYPE_QUERY || collection_maketestdictionary(c, &tester) == 0);
    if (tester)
        object_free(tester);
    t_collection *clone = collection_clone(c);
    FUZZ_CHECK((clone != nullptr) == (c->c_type == COLLECTION_TYPE_FILELIST || c->c_type == COLLECTION_TYPE_QUERY));
    if (clone)
        object_free(clone);
    object_free(c);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_jsondict_startup("collectionlist");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_with_json_dictionary(data, size, [](t_dictionary *d) {
        check_list(d);
        check_one(d);
    });
    fuzz_drain_posts();
    return 0;
}
