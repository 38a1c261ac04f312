// A lesson file over any bytes: the bytes are read as a ".plixlesson" file is (the JSON reader, whose own
// target is json_fuzz) and made into a lesson. Whatever they say, the level is one of the three, every step's
// stop is a time or -1, every text is there (empty at worst), the lesson's topics answer as entered, and once
// the lesson is released the topic index holds no more than it did before.
#include "fuzz_jsondict.h"

#include "browser/lessons/lesson.h"
#include "kernel/memory/sysmem.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_jsondict_startup("lessonfile");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_with_json_dictionary(data, size, [](t_dictionary *d) {
        long before = 0;
        symbol **topics = nullptr;
        lesson_gettopics(&before, &topics);
        if (topics)
            sysmem_freeptr(topics);
        const long alive = lesson_count();
        t_lesson *x = lesson_fromdictionary_new(dictionary_clone(d), "fuzz.plixlesson", 0);
        if (!x)
            return;
        FUZZ_CHECK(x->l_level >= 0 && x->l_level <= 2);
        FUZZ_CHECK(x->l_description && x->l_introtext && x->l_title && x->l_id && x->l_movie);
        FUZZ_CHECK((x->l_stepcount > 0) == (x->l_steps != nullptr));
        for (long i = 0; i < x->l_stepcount; i++) {
            const t_lessonstep &s = x->l_steps[i];
            FUZZ_CHECK(std::isfinite(s.start));
            FUZZ_CHECK(s.stop >= 0 || s.stop == -1);
            FUZZ_CHECK(s.description && s.comment && s.page);
        }
        for (long i = 0; i < x->l_topiccount; i++)
            FUZZ_CHECK(lesson_hastopic(x, x->l_topics[i]) == 1);
        lesson_release(x);
        FUZZ_CHECK(lesson_count() == alive);
        long after = 0;
        lesson_gettopics(&after, &topics);
        if (topics)
            sysmem_freeptr(topics);
        FUZZ_CHECK(after == before);
    });
    fuzz_drain_posts();
    return 0;
}
