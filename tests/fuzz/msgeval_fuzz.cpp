// Message text evaluation over any bytes: the text is read into a message buffer (as a text file of
// messages is) and evaluated with arguments against a receiver and a bound name that take any message.
// The buffer then gives its text form.
#include "fuzz_support.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

plixclass *s_sink;

// Takes every message and answers itself, as a receiving object would.
void *sink_anything(object *x, symbol *, long, atom *)
{
    return x;
}

std::string text_form(t_binbuf *b)
{
    t_handle h = sysmem_newhandle(0);
    FUZZ_CHECK(h);
    long size = 0;
    std::string s;
    if (binbuf_totext(b, h, &size) == 0)
        s.assign(*h, (size_t)size);
    sysmem_freehandle(h);
    return s;
}

void read_text(t_binbuf *b, const char *text, size_t size)
{
    t_handle h = sysmem_newhandle((t_ptr_size)size);
    FUZZ_CHECK(h);
    if (size)
        std::memcpy(*h, text, size);
    binbuf_text(b, h, (long)size);
    sysmem_freehandle(h);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    s_sink = class_new("fuzz_msgsink", nullptr, nullptr, sizeof(object), nullptr, 0);
    class_addmethod(s_sink, PLIX_METHOD(sink_anything), "anything", A_GIMME, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    object *receiver = (object *)object_alloc(s_sink);
    FUZZ_CHECK(receiver);
    symbol *bound = gensym("fuzz_target");
    bound->s_thing = receiver;

    t_binbuf *b = binbuf_new();
    FUZZ_CHECK(b);
    read_text(b, (const char *)data, size);
    atom args[4];
    atom_setsym(&args[0], bound);
    atom_setlong(&args[1], 7);
    atom_setfloat(&args[2], 2.5);
    atom_setsym(&args[3], gensym("x y"));
    binbuf_eval(b, 4, args, receiver);

    text_form(b);
    object_free(b);

    bound->s_thing = nullptr;
    object_free(receiver);
    fuzz_drain_posts();
    return 0;
}
