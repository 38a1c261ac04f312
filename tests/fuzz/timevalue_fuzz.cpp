// Time values over any bytes: the text read as atoms (as a message or attribute text is) and parsed as a
// time value with each flag set, then written back in the unit it named.
#include "fuzz_support.h"

#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/time/timeunits.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    long ac = 0;
    atom *av = nullptr;
    if (atom_setparse(&ac, &av, text.c_str()) != 0 || !av) {
        sysmem_freeptr(av);
        return 0;
    }
    static const t_atom_long flags[] = {0, TIME_FLAGS_POSITION, TIME_FLAGS_TICKSONLY, TIME_FLAGS_FIXEDONLY,
                                        TIME_FLAGS_POSITIVE | TIME_FLAGS_POSITION};
    for (t_atom_long f : flags) {
        double ticks = 0, ms = 0;
        symbol *unit = nullptr;
        t_atom_long bbu[3] = {0, 0, 0};
        char bbuflag = 0;
        if (itm_parse(nullptr, ac, av, f, &ticks, &ms, &unit, bbu, &bbuflag) != 0)
            continue;
        long fc = 0;
        atom *fv = nullptr;
        if (unit && itm_validunit(unit))
            itm_format(nullptr, f, unit, &fc, &fv, ms, ticks);
        sysmem_freeptr(fv);
        if (ac > 1 && av[0].a_type == A_SYM)
            itm_parse_symlist(nullptr, ac - 1, av + 1, av[0].a_w.w_sym, f, &ticks, &ms, &unit, bbu, &bbuflag);
    }
    sysmem_freeptr(av);
    fuzz_drain_posts();
    return 0;
}
