// Text sequences from outside: the input is written as a file, read by a fresh "seq" ("read"), written back
// ("write", one message of whole integers an event) and read by another fresh "seq". Nothing may crash; the
// second read must give the first's events again, time for time and byte for byte, whenever every event of the
// first begins with a status byte (255 excepted: such events are never written).
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "kernel/memory/saturate.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/midi/seq/jmidifile.h"
#include "objects/midi/seq/seq.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Event {
    double time;
    std::vector<uint8_t> bytes;
    bool operator==(const Event &o) const { return time == o.time && bytes == o.bytes; }
};

std::vector<Event> events_of(object *seq)
{
    std::vector<Event> r;
    object *s = ((t_midiseq *)seq)->s_seq;
    const long n = (long)(t_ptr_int)object_method(s, gensym("getnumevents"));
    for (long i = 0; i < n; i++) {
        t_midifile_event e;
        FUZZ_CHECK((t_ptr_int)object_method(s, gensym("getevent"), (t_atom_long)i, &e) == 0);
        FUZZ_CHECK(e.size >= 1 && e.bytes != nullptr);
        r.push_back({e.time, std::vector<uint8_t>(e.bytes, e.bytes + e.size)});
    }
    return r;
}

void message(object *o, const char *sel, const std::string &path)
{
    atom a;
    atom_setsym(&a, gensym(path.c_str()));
    typedmess(o, gensym(sel), 1, &a);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    fuzz_scratch_make("textseq");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    fuzz_scratch_put("in.txt", data, size);
    object *first = (object *)object_new_typed(csym_box, gensym("seq"), 0, nullptr);
    object *second = (object *)object_new_typed(csym_box, gensym("seq"), 0, nullptr);
    FUZZ_CHECK(first && second);
    message(first, "read", fuzz_scratch_path("in.txt"));
    const std::vector<Event> read = events_of(first);
    bool all_status = true;
    for (const Event &e : read)
        all_status = all_status && e.bytes[0] >= 0x80 && e.bytes[0] != 255;
    message(first, "write", fuzz_scratch_path("out.txt"));
    message(second, "read", fuzz_scratch_path("out.txt"));
    const std::vector<Event> again = events_of(second);
    if (all_status && !read.empty()) {
        FUZZ_CHECK(again.size() == read.size());
        for (size_t i = 0; i < read.size(); i++) {
            // Times are written as whole milliseconds, saturated to the range of a whole number.
            FUZZ_CHECK(again[i].bytes == read[i].bytes);
            FUZZ_CHECK(again[i].time == (double)plix_trunc_to_long(read[i].time));
        }
    }
    object_free(first);
    object_free(second);
    fuzz_drain_posts();
    return 0;
}
