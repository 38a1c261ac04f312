// Message text to atoms over any bytes: the tokeniser under both rule sets and every flag, text_toatoms and
// atom_setparse. Every atom read is of a kind text can give, the read position only moves forward within
// the text, and the display text of parsed atoms parses again.
#include "fuzz_support.h"

#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/text/readatom.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool text_kind(const atom &a)
{
    switch (a.a_type) {
    case A_LONG: case A_FLOAT: case A_SEMI: case A_COMMA: case A_DOLLAR:
        return true;
    case A_SYM: case A_DOLLSYM:
        return a.a_w.w_sym && a.a_w.w_sym->s_name;
    default:
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::vector<char> token(READATOM_BUFSIZE);
    std::string text((const char *)data, size);
    for (int rules = 0; rules < 5; rules++) { // flags 0..3 of the current rules, then the old rules
        char *t = text.data();
        t_ptr_int pos = 0, len = (t_ptr_int)size;
        atom a;
        for (;;) {
            t_ptr_int before = pos;
            long got = rules < 4 ? readatom_new_flags(token.data(), &t, &pos, len, &a, rules)
                                 : readatom_old(token.data(), &t, &pos, len, &a);
            FUZZ_CHECK(pos >= before && pos <= len);
            if (!got)
                break;
            FUZZ_CHECK(pos > before);
            FUZZ_CHECK(text_kind(a));
        }
    }

    const char *z = text.c_str(); // up to the first zero byte
    std::vector<atom> av(std::min(text.size() > 0 ? std::strlen(z) : 0, (size_t)TEXT_TOATOMS_MAX) + 1);
    short ac = 0;
    text_toatoms(z, &ac, av.data());
    FUZZ_CHECK(ac >= 0 && (size_t)ac < av.size());
    for (short i = 0; i < ac; i++)
        FUZZ_CHECK(text_kind(av[i]));

    long n = 0;
    atom *parsed = nullptr;
    if (atom_setparse(&n, &parsed, z) == 0 && parsed) {
        long size2 = 0;
        char *display = nullptr;
        if (atom_gettext(n, parsed, &size2, &display, 0) == 0 && display) {
            long n2 = 0;
            atom *again = nullptr;
            atom_setparse(&n2, &again, display);
            sysmem_freeptr(again);
        }
        sysmem_freeptr(display);
    }
    sysmem_freeptr(parsed);
    fuzz_drain_posts();
    return 0;
}
