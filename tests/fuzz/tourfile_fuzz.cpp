// Tour files of any bytes: read as the tour's guide reads a ".plixtour" file (the JSON reader, whose own target
// is json_fuzz, then the tour's keys). Whatever the bytes, the window size stays in range, the colours in
// 0 .. 1, every stop kept has an id and a patcher, and the look-up by id answers a stop that carries that id.
#include "fuzz_jsondict.h"

#include "ui/windows/tour/tourfile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_jsondict_startup("tourfile");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_with_json_dictionary(data, size, [](t_dictionary *d) {
        t_tourfile t;
        const long n = tourfile_fromdictionary(&t, d, "fuzz.plixtour");
        FUZZ_CHECK(n == (long)t.stops.size());
        FUZZ_CHECK(t.title != nullptr);
        FUZZ_CHECK(t.width >= 1 && t.width <= TOURFILE_SIZE_LIMIT && t.height >= 1 && t.height <= TOURFILE_SIZE_LIMIT);
        for (const t_jrgba &c : {t.overlaycolor, t.bgcolor})
            for (double v : {c.red, c.green, c.blue, c.alpha})
                FUZZ_CHECK(v >= 0. && v <= 1.);
        for (const t_tourstop &s : t.stops) {
            FUZZ_CHECK(s.id && s.patcher && s.id->s_name[0] && s.patcher->s_name[0]);
            const long at = tourfile_findstop(&t, s.id);
            FUZZ_CHECK(at >= 0 && at < n && t.stops[(size_t)at].id == s.id);
        }
    });
    fuzz_drain_posts();
    return 0;
}
