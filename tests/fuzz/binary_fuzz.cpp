// The binary message-buffer form (old patcher files) over any bytes, read from memory as a file is read:
// header, version, atoms with symbol texts inlined at first use. Whatever it reads goes into a message
// buffer and its text form; the same bytes are also evaluated as a binary file loaded straight to evaluation.
#include "fuzz_support.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/toolfile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

t_handle handle_of(const uint8_t *data, size_t size)
{
    t_handle h = sysmem_newhandle((t_ptr_size)size);
    FUZZ_CHECK(h);
    if (size)
        std::memcpy(*h, data, size);
    return h;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    toolfile_initclass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    t_handle h = handle_of(data, size);
    t_toolfile *tf = toolfile_fromhandle(h, (long)size);
    FUZZ_CHECK(tf);
    t_binbuf *b = binbuf_new();
    FUZZ_CHECK(b);
    if (bf_openfromtoolfile(tf, 1) == 0) {
        atom a;
        while (!bf_getatom(&a))
            if (binbuf_insq(b, 1, &a, 1, 1) != 0)
                break;
        bf_closeread(); // frees the toolfile
        t_handle text = sysmem_newhandle(0);
        long textsize = 0;
        binbuf_totext(b, text, &textsize);
        sysmem_freehandle(text);
    } else {
        object_free(tf);
    }
    object_free(b);
    sysmem_freehandle(h);

    // Loaded straight to evaluation: the handle is consumed.
    atom arg;
    atom_setlong(&arg, 1);
    bf_singlefast(handle_of(data, size), (long)size, 1, &arg);
    fuzz_drain_posts();
    return 0;
}
