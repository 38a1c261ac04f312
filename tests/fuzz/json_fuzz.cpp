// The JSON reader over any bytes. A text it accepts must survive the round trip: written, the value reads
// back, and writing what was read back gives the same text again (from the second writing on when a number
// JSON cannot hold was replaced); a clone of the value writes the same
// text too. Writing, cloning and freeing whatever the reader accepts must never run out of stack.
#include "fuzz_support.h"

#include "kernel/text/jsonreader.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string write_value(atom *a)
{
    t_jsonwriter *w = jsonwriter_new();
    FUZZ_CHECK(w);
    jsonwriter_writeatom(w, a);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    std::string text = h && *h ? std::string(*h) : std::string();
    object_free(w);
    return text;
}

void free_value(atom *a)
{
    if (a->a_type == A_OBJ && a->a_w.w_obj)
        object_free(a->a_w.w_obj);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    t_jsonreader *r = jsonreader_new();
    FUZZ_CHECK(r);
    atom value;
    value.a_type = A_NOTHING;
    value.a_w.w_long = 0;
    if (jsonreader_parse_len(r, (const char *)data, (long)size, &value) == 0) {
        fuzz_drain_posts();
        std::string first = write_value(&value);
        bool warned = fuzz_drain_posts() > 0;
        atom clone = value;
        if (value.a_type == A_OBJ) {
            clone.a_w.w_obj = (object *)object_clone(value.a_w.w_obj);
            FUZZ_CHECK(clone.a_w.w_obj);
            FUZZ_CHECK(write_value(&clone) == first);
            free_value(&clone);
        }
        atom back;
        back.a_type = A_NOTHING;
        back.a_w.w_long = 0;
        FUZZ_CHECK(jsonreader_parse(r, first.c_str(), &back) == 0);
        std::string second = write_value(&back);
        if (!warned) {
            FUZZ_CHECK(second == first);
        } else {
            // Numbers JSON cannot hold (inf, nan) were written as "0." with a warning: from the second
            // writing on, the text must stay as it is.
            atom third;
            FUZZ_CHECK(jsonreader_parse(r, second.c_str(), &third) == 0);
            FUZZ_CHECK(write_value(&third) == second);
            free_value(&third);
        }
        free_value(&back);
        free_value(&value);
    } else {
        char err[JSONREADER_ERRORSTRING_SIZE];
        std::string text((const char *)data, size); // the description quotes the text: give it its zero byte
        jsonreader_errorstring(r, text.c_str(), err);
        FUZZ_CHECK(std::strlen(err) < sizeof err);
    }
    object_free(r);
    fuzz_drain_posts();
    return 0;
}
