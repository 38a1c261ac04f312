/*
** The transport's joins with registration, attaching and the attribute system: transports and clock sources
** register in "nobox" under unique names, a transport attaches to every source but the internal one, and the
** class carries the attributes "sr", "tempo", "clocksource", "resetbarcount" and "externalsync". Tempo set
** from inside the kernel goes through the attribute system too, so attached clients hear "attr_modified".
*/
#include "kernel/symbols/kernelsyms.h"
#include "kernel/time/transport_private.h"

#include "kernel/symbols/atom.h"
#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/registry/notify.h"
#include "kernel/attributes/objattr.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>

namespace {

t_plixerr sr_get(t_itm *x, void *, long *ac, atom **av)
{
    return atom_answer_float(ac, av, itm_getsr(x));
}

/* "sr" and "externalsync" are read-only: their setter refuses, so nothing is ever written at their offset. */
t_plixerr refuse_set(t_itm *, void *, long, atom *)
{
    return PLIX_ERR_GENERIC;
}

t_plixerr tempo_get(t_itm *x, void *, long *ac, atom **av)
{
    return atom_answer_float(ac, av, itm_gettempo(x));
}

t_plixerr tempo_set(t_itm *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    return itm_attr_settempo(x, atom_getfloat(av));
}

t_plixerr clocksource_set(t_itm *x, void *, long ac, atom *av)
{
    itm_clocksource_assign(x, ac > 0 && av ? atom_getsym(av) : csym_emptyname);
    return PLIX_ERR_NONE;
}

t_plixerr externalsync_get(t_itm *x, void *, long *ac, atom **av)
{
    const bool external = x->it_source != itm_clocksource_getnamed(ksym_internal, 0);
    return atom_answer_long(ac, av, external ? 1 : 0);
}

} // namespace

void itm_attr_init(plixclass *c)
{
    class_addattr(c, attr_offset_new("sr", csym_float64, 0, PLIX_METHOD(sr_get), PLIX_METHOD(refuse_set), 0));
    class_addattr(c, attr_offset_new("tempo", csym_float64, 0, PLIX_METHOD(tempo_get), PLIX_METHOD(tempo_set),
                                     0));
    class_addattr(c, attr_offset_new("clocksource", csym_symbol, 0, nullptr, PLIX_METHOD(clocksource_set),
                                     (long)offsetof(t_itm, it_sourcename)));
    class_addattr(c, attr_offset_new("resetbarcount", csym_char, 0, nullptr, nullptr,
                                     (long)offsetof(t_itm, it_resetbarcount)));
    class_addattr(c, attr_offset_new("externalsync", csym_char, (long)(ATTRFLAG_NOSET | ATTRFLAG_NOUSERSET),
                                     PLIX_METHOD(externalsync_get), PLIX_METHOD(refuse_set), 0));
}

void itm_register(t_itm *x)
{
    object_register(csym_nobox, symbol_unique(), x);
}

void itm_source_register(t_itm_clocksource *src)
{
    object_register(csym_nobox, symbol_unique(), src);
}

void itm_source_attach(t_itm *x, t_itm_clocksource *src)
{
    object_attach_byptr(x, src);
}

void itm_source_detach(t_itm *x, t_itm_clocksource *src)
{
    object_detach_byptr(x, src);
}

long itm_plugcontext(object *pluginterface)
{
    if (!pluginterface || pluginterface->o_magic != OB_MAGIC)
        return 0;
    return (long)object_attr_getlong(pluginterface, ksym_plugcontext);
}

void itm_attr_settempo_byattr(t_itm *x, double tempo)
{
    object_attr_setfloat(x, csym_tempo, tempo);
}
