// A page's link text over any bytes, as the web view box takes a "plixmessage:" or "plix:" link: the text
// handed over keeps every byte but those of escapes it replaced (never more bytes than the link), a malformed
// escape refuses the whole link, and the atoms cut from it are never more than the room, symbols whole.
#include "fuzz_support.h"

#include "devices/web/jweb.h"

#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string link((const char *)data, size);
    char *text = jweb_unescapelink(link.c_str());
    if (text) {
        FUZZ_CHECK(std::strlen(text) <= std::strlen(link.c_str()));
        atom av[64];
        const long n = jweb_linkatoms(text, 64, av);
        FUZZ_CHECK(n >= 1 && n <= 64);
        for (long i = 0; i < n; i++) {
            const long t = atom_gettype(av + i);
            FUZZ_CHECK(t == A_LONG || t == A_FLOAT || t == A_SYM);
            if (t == A_SYM)
                FUZZ_CHECK(atom_getsym(av + i) != nullptr);
        }
        sysmem_freeptr(text);
    }
    fuzz_drain_posts();
    return 0;
}
