/*
** Named dictionaries: what needs no object registry. Validation compares a dictionary with a pattern key by
** key; registration, references and sending by name join when the registry exists.
*/
#include "data/dictobj.h"
#include "data/dictionary.h"
#include "kernel/symbol.h"

extern "C" {

long dictobj_validate(t_dictionary *pattern, t_dictionary *d)
{
    if (!pattern || !d)
        return 0;
    long n = 0;
    symbol **keys = nullptr;
    dictionary_getkeys_ordered(pattern, &n, &keys);
    long ok = 1;
    for (long i = 0; i < n && ok; i++) {
        long pc = 0, dc = 0;
        atom *pv = nullptr, *dv = nullptr;
        if (dictionary_getatoms(d, keys[i], &dc, &dv) != 0 || dc < 1) {
            ok = 0;
            break;
        }
        dictionary_getatoms(pattern, keys[i], &pc, &pv);
        if (pc >= 1 && pv[0].a_type == A_SYM && pv[0].a_w.w_sym == gensym("*"))
            continue;
        if (dc < pc) {
            ok = 0;
            break;
        }
        for (long j = 0; j < pc; j++)
            if (pv[j].a_type != dv[j].a_type || pv[j].a_w.w_long != dv[j].a_w.w_long) {
                ok = 0;
                break;
            }
    }
    dictionary_freekeys(pattern, n, keys);
    return ok;
}

} // extern "C"
