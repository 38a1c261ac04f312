/*
** Custom units: the text of a value reformatted through the parameter's units text taken as a format (a
** "sprintf" object's slots: symbol slots get the unit-style text, float slots the real value, integer slots
** the rounded value). Invariants: the formatter is made and freed within one call; the text written stays
** within the caller's size and is always terminated; a units text that makes no slots is appended after a
** blank instead.
*/
#include "params/param_object.h"
#include "params/params_private.h"

#include "kernel/memory/saturate.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/objects.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace params_private {

void custom_units(t_param_object *x, char *buf, long size, double r)
{
    if (!x->units || size <= 0)
        return;
    const std::string text(buf);
    atom arg;
    atom_setsym(&arg, x->units);
    object *fmt = (object *)object_new_typed(csym_box, gensym("sprintf"), 1, &arg);
    long ac = 0;
    atom *av = nullptr;
    method getargs = fmt ? zgetfn(fmt, gensym("getargs")) : nullptr;
    method eval = fmt ? zgetfn(fmt, gensym("eval")) : nullptr;
    if (getargs)
        params_private::as_fn<void (*)(object *, long *, atom **)>(getargs)(fmt, &ac, &av);
    if (!eval || ac <= 0 || !av) {
        std::snprintf(buf, (size_t)size, "%s %s", text.c_str(), x->units->s_name);
        if (fmt)
            object_free(fmt);
        return;
    }
    std::vector<atom> slots(av, av + ac);
    for (atom &a : slots) {
        if (a.a_type == A_SYM)
            atom_setsym(&a, gensym(text.c_str()));
        else if (a.a_type == A_FLOAT)
            atom_setfloat(&a, r);
        else if (a.a_type == A_LONG)
            atom_setlong(&a, plix_trunc_to_long(r >= 0 ? r + 0.5 : r - 0.5));
    }
    std::vector<char> out(SPRINTF_EVAL_SIZE, '\0');
    params_private::as_fn<void (*)(object *, char *, long, atom *)>(eval)(fmt, out.data(), ac, slots.data());
    out[SPRINTF_EVAL_SIZE - 1] = '\0';
    std::snprintf(buf, (size_t)size, "%s", out.data());
    object_free(fmt);
}

} // namespace params_private
