// Messages of the remote object protocol of any bytes, as a peer may send them: a read either fails or
// hands out a selector, atoms that match their count, and a blob exactly as long as announced and within the
// bytes given; it never reads past them.
#include "fuzz_support.h"

#include "devices/net/plixremote.h"
#include "kernel/memory/sysmem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const char *bytes = reinterpret_cast<const char *>(data);
    long used = 0;
    symbol *s = nullptr;
    long ac = 0;
    atom *av = nullptr;
    t_atom_long flags = 0, length = 0;
    char *blob = nullptr;
    const t_atom_long r = plixremote_parsebytes(bytes, static_cast<long>(size), &used, &s, &ac, &av, &flags, &length,
                                                &blob);
    FUZZ_CHECK(used >= 0 && used <= static_cast<long>(size));
    FUZZ_CHECK(ac >= 0 && (ac == 0) == (av == nullptr));
    FUZZ_CHECK(length >= 0 && length <= PLIXREMOTE_MAXBLOB && length <= static_cast<long>(size));
    FUZZ_CHECK((length > 0) == (blob != nullptr));
    if (r == 0)
        FUZZ_CHECK(s != nullptr);
    else
        FUZZ_CHECK(av == nullptr && blob == nullptr);
    sysmem_freeptr(av);
    sysmem_freeptr(blob);
    fuzz_drain_posts();
    return 0;
}
