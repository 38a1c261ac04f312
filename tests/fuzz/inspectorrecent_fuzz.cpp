// Recent attributes files of any bytes: read as the inspector reads "inspector_recent.plixpref" at start-up,
// then written and read again. Whatever the bytes, the box list holds at most four names and each class list
// at most ten, none repeated and none empty; what was written reads back to the same lists.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "kernel/symbols/symbol.h"
#include "objects/inspector/jinspector.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

short s_recentfuzz_in = 0;
short s_recentfuzz_out = 0;

std::vector<symbol *> list_of(symbol *cls, size_t room)
{
    std::vector<symbol *> v;
    const long n = jinspector_recent_count(cls);
    FUZZ_CHECK(n >= 0 && (size_t)n <= room);
    std::set<symbol *> seen;
    for (long i = 0; i < n; i++) {
        symbol *s = jinspector_recent_get(cls, i);
        FUZZ_CHECK(s && s->s_name[0]);
        FUZZ_CHECK(seen.insert(s).second);
        v.push_back(s);
    }
    FUZZ_CHECK(jinspector_recent_get(cls, n) == nullptr);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    fuzz_scratch_make("inspectorrecent");
    s_recentfuzz_in = fuzz_scratch_folder("in");
    s_recentfuzz_out = fuzz_scratch_folder("out");
    jinspector_initclass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_scratch_put("in/inspector_recent.plixpref", std::string((const char *)data, size));
    jinspector_recent_clear();
    jinspector_loadrecent(s_recentfuzz_in);
    const std::vector<symbol *> box = list_of(nullptr, 4);
    const std::vector<symbol *> metro = list_of(gensym("metro"), 10);   // a class the seeds name
    FUZZ_CHECK(jinspector_saverecent(s_recentfuzz_out) == 0);
    jinspector_recent_clear();
    FUZZ_CHECK(jinspector_loadrecent(s_recentfuzz_out) == 0);
    FUZZ_CHECK(list_of(nullptr, 4) == box);
    FUZZ_CHECK(list_of(gensym("metro"), 10) == metro);
    jinspector_recent_clear();
    fuzz_drain_posts();
    return 0;
}
