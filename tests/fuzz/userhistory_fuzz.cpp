// The typed-name history's entries over any bytes: the bytes are read as the history file is (the JSON
// reader), and what it made is interpreted as saved entries. Whatever they say, a key ends up with each text
// once, at most the bound, with dates falling along it; searching, adding and saving then work.
#include "fuzz_jsondict.h"

#include "app/prefs/userhistory.h"
#include "kernel/memory/sysmem.h"

#include <set>

namespace {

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
    fuzz_jsondict_startup("userhistory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    userhistory_reset_for_tests();
    fuzz_with_json_dictionary(data, size, [](t_dictionary *d) {
        userhistory_restorefrom(d);
        fuzz_each_key(d, [](symbol *key) {
            check_key(key);
            userhistory_add(key, gensym("fuzzname"), nullptr, nullptr);
            check_key(key);
        });
    });
    userhistory_reset_for_tests();
    fuzz_drain_posts();
    return 0;
}
