// Any bytes opened as a collective from memory: opening either fails or lists entries that all lie inside
// the bytes, with plain entry names; each entry found by its name opens as exactly its own bytes.
#include "fuzz_support.h"

#include "files/files.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    t_handle h = sysmem_newhandle(t_ptr_size(size));
    if (!h)
        return 0;
    if (size)
        std::memcpy(*h, data, size);
    t_filehandle fh = nullptr;
    if (sysfile_openhandle(h, 0, &fh)) {
        sysmem_freehandle(h);
        return 0;
    }
    t_xpcoll *x = xpcoll_opensysfile("fuzz.qxf", PLIX_FOURCC('q', 'x', '@', 'c'), fh, 0, 0, nullptr);
    if (!x) {
        sysfile_close(fh);
        sysmem_freehandle(h);
        fuzz_drain_posts();
        return 0;
    }
    xpcoll_reference(x); // entries closed below must not free it
    for (t_xpcentry *e = x->c_entries; e; e = e->e_next) {
        FUZZ_CHECK(e->e_offset >= 0 && e->e_size >= 0);
        FUZZ_CHECK(uint64_t(e->e_offset) + uint64_t(e->e_size) <= size);
        if (e->e_filename) {
            FUZZ_CHECK(xpcoll_entryname_ok(e->e_filename->s_name));
            t_xpcentry *found = xpcoll_getnamedentry(x, e->e_filename->s_name);
            FUZZ_CHECK(found ? found->e_key == e->e_key : (e->e_flags & XPCOLL_FLAG_RESOURCE) != 0);
        }
        t_filehandle in = nullptr;
        if (xpcoll_openentry(x, e, &in))
            continue; // an entry with a decoding class
        uint64_t eof = 0;
        FUZZ_CHECK(sysfile_geteof(in, &eof) == 0 && eof == uint64_t(e->e_size));
        char buf[256];
        uint64_t at = 0;
        for (;;) {
            t_ptr_size n = sizeof buf;
            sysfile_read(in, &n, buf);
            if (!n)
                break;
            FUZZ_CHECK(at + n <= uint64_t(e->e_size));
            FUZZ_CHECK(std::memcmp(buf, data + e->e_offset + at, size_t(n)) == 0);
            at += n;
        }
        FUZZ_CHECK(at == uint64_t(e->e_size));
        sysfile_close(in);
    }
    xpcoll_dereference(x); // frees it, closing the stream over the caller's handle
    sysmem_freehandle(h);
    fuzz_drain_posts();
    return 0;
}
