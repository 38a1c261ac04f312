// The object catalogue over any bytes: the bytes are read as "obj-qlookup.json" is (the JSON reader, whose
// own target is json_fuzz) and the dictionary is loaded as the application's look-up file and as a package's.
// Whatever it says, every category lists objects of the catalogue in case-insensitive order and each is a
// member there, every entry carries its name and flags, a filter keeping everything answers records of
// the same order, and adding an object to a category and giving badges keep all of that.
#include "fuzz_jsondict.h"

#include "browser/catalogue/objdata.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace {

std::vector<symbol *> take(long count, symbol **names)
{
    std::vector<symbol *> out(names, names + count);
    if (count)
        sysmem_freeptr(names);
    return out;
}

void check_ordered(const std::vector<symbol *> &names)
{
    for (size_t i = 1; i < names.size(); i++)
        FUZZ_CHECK(strcasecmp(names[i - 1]->s_name, names[i]->s_name) <= 0);
}

void check_catalogue()
{
    long n = 0;
    symbol **raw = nullptr;
    objdata_getcategories(&n, &raw);
    const std::vector<symbol *> cats = take(n, raw);
    check_ordered(cats);
    for (symbol *cat : cats) {
        FUZZ_CHECK(cat->s_name[0] && !std::strstr(cat->s_name, "Unlisted"));
        long m = 0;
        raw = nullptr;
        objdata_getcategoryobjects(cat, &m, &raw);
        const std::vector<symbol *> objects = take(m, raw);
        FUZZ_CHECK(!objects.empty());
        check_ordered(objects);
        for (symbol *o : objects) {
            FUZZ_CHECK(objdata_ismemberofcategory(o, cat) == 1);
            t_dictionary *entry = objdata_getentry(o);
            FUZZ_CHECK(entry != nullptr);
            t_atom_long flags = -1;
            FUZZ_CHECK(dictionary_getlong(entry, gensym("flags"), &flags) == 0 && flags >= 0 && flags <= 25);
        }
    }
}

long keep_all(void *data, symbol *name, symbol *, long, symbol *)
{
    ++*static_cast<long *>(data);
    return name != nullptr;
}

void check_filter()
{
    long calls = 0;
    t_hashtab *answer = objdata_performfilter(keep_all, &calls, 0, 0, nullptr);
    FUZZ_CHECK(answer != nullptr);
    long n = 0;
    symbol **keys = nullptr;
    hashtab_getkeys(answer, &n, &keys);
    for (long i = 0; i < n; i++) {
        object *o = nullptr;
        FUZZ_CHECK(hashtab_lookup(answer, keys[i], &o) == 0 && o);
        auto *rec = reinterpret_cast<t_objdata_category *>(o);
        std::vector<symbol *> names;
        for (long k = 0; k < (long)linklist_getsize(rec->c_entries); k++) {
            symbol *s = nullptr;
            FUZZ_CHECK(dictionary_getsym((t_dictionary *)linklist_getindex(rec->c_entries, k), gensym("name"), &s) == 0);
            names.push_back(s);
        }
        FUZZ_CHECK(!names.empty());
        check_ordered(names);
    }
    if (keys)
        sysmem_freeptr(keys);
    object_free(answer);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_jsondict_startup("objqlookup");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_with_json_dictionary(data, size, [](t_dictionary *d) {
        t_dictionary *app = dictionary_clone(d);
        FUZZ_CHECK(app != nullptr);
        // The same file as the application's and as a package's: the application's entries win.
        FUZZ_CHECK(objdata_load(app, 1, &d) == 0);
        check_catalogue();
        check_filter();
        long n = 0;
        symbol **cats = nullptr;
        objdata_getcategories(&n, &cats);
        const std::vector<symbol *> names = take(n, cats);
        fuzz_each_key(d, [&](symbol *key) {
            for (symbol *cat : names) {
                objdata_addobjecttocategory(key, cat);
                objdata_setcategorybadge(cat, key);
            }
        });
        check_catalogue();
        objdata_unload();
    });
    return 0;
}
