// The activity calendar's file over any bytes: the bytes are read as "plixcalendar.json" is (the JSON
// reader, whose own target is json_fuzz) and replayed into the calendar. Whatever they say, every event kept
// lies under its own time's day, no day holds two events of one path name and type, and the calendar
// written out and replayed again refuses nothing and keeps every event.
#include "fuzz_jsondict.h"

#include "browser/calendar/calendar.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace {

long check_written(t_dictionary *out)
{
    long events = 0;
    fuzz_each_key(out, [&](symbol *day) {
        long ac = 0;
        atom *av = nullptr;
        FUZZ_CHECK(dictionary_getatoms(out, day, &ac, &av) == 0);
        std::set<std::pair<std::string, std::string>> seen;
        for (long i = 0; i < ac; i++) {
            FUZZ_CHECK(atom_gettype(av + i) == A_OBJ);
            auto *e = static_cast<t_dictionary *>(atom_getobj(av + i));
            const char *ts = nullptr, *path = nullptr, *type = nullptr;
            FUZZ_CHECK(dictionary_getstring(e, gensym("timestring"), &ts) == 0 && ts);
            FUZZ_CHECK(dictionary_getstring(e, gensym("pathname"), &path) == 0 && path);
            FUZZ_CHECK(dictionary_getstring(e, gensym("type"), &type) == 0 && type);
            char key[32];
            calendar_daykey(std::strtoull(ts, nullptr, 10), key, sizeof key);
            FUZZ_CHECK(std::strcmp(key, day->s_name) == 0);
            FUZZ_CHECK(seen.insert({path, type}).second);
            events++;
        }
    });
    return events;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_jsondict_startup("calendarfile");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_with_json_dictionary(data, size, [](t_dictionary *d) {
        calendar_reset();
        const long refused = calendar_fromdictionary(d);
        FUZZ_CHECK(refused >= 0);
        const long kept = calendar_eventcount();
        t_dictionary *out = calendar_todictionary();
        FUZZ_CHECK(out);
        FUZZ_CHECK(check_written(out) == kept);
        calendar_reset();
        FUZZ_CHECK(calendar_fromdictionary(out) == 0);
        FUZZ_CHECK(calendar_eventcount() == kept);
        object_free(out);
        calendar_reset();
    });
    fuzz_drain_posts();
    return 0;
}
