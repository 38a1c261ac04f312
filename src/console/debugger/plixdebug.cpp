/*
** The debug statistics hooks: constructors and destructors report instance counts and byte counts to a
** hidden statistics object, one "atom" attribute per counter. No statistics class exists in this system, so
** s_plixdebug_class stays null and every report returns at once; plixdebug_isenabled answers 0, and callers
** compute their costlier counts only when it answers otherwise.
** Invariant: no statistics object is made while the class pointer is null.
*/
#include "console/debugger/plixdebug.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"

#include <cassert>
#include <cstdarg>

namespace {

plixclass *s_plixdebug_class = nullptr;
object *s_plixdebug_instance = nullptr;

struct plixdebug_record {
    object ob;
    char enabled;
};

} // namespace

PLIX_EXTERN_C_BEGIN

void plixdebug_makeinstance(void)
{
    if (s_plixdebug_instance || !s_plixdebug_class)
        return;
    s_plixdebug_instance = static_cast<object *>(object_new_imp(csym_nobox, gensym("plixdebug"), nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

long plixdebug_isenabled(void)
{
    return s_plixdebug_instance ? reinterpret_cast<plixdebug_record *>(s_plixdebug_instance)->enabled : 0;
}

t_plixerr plixdebug_setatoms(symbol *counter, long ac, atom *av)
{
    if (!s_plixdebug_class)
        return PLIX_ERR_GENERIC;
    plixdebug_makeinstance();
    if (!s_plixdebug_instance || !plixdebug_isenabled())
        return PLIX_ERR_GENERIC;
    if (!object_attr_get(s_plixdebug_instance, counter)) {
        const t_plixerr err = object_addattr_atoms(s_plixdebug_instance, counter->s_name, csym_atom, 0, 0, nullptr);
        if (err != PLIX_ERR_NONE)
            return err;
    }
    return object_attr_setvalueof(s_plixdebug_instance, counter, ac, av);
}

t_plixerr plixdebug_setformat(symbol *counter, const char *fmt, ...)
{
    if (!s_plixdebug_class)
        return PLIX_ERR_NONE;
    plixdebug_makeinstance();
    if (!s_plixdebug_instance || !plixdebug_isenabled())
        return PLIX_ERR_NONE;
    long ac = 0;
    atom *av = nullptr;
    va_list args;
    va_start(args, fmt);
    const t_plixerr made = atom_setformat_va(&ac, &av, fmt, args);
    va_end(args);
    if (made != PLIX_ERR_NONE) {
        sysmem_freeptr(av);
        return made;
    }
    const t_plixerr err = plixdebug_setatoms(counter, ac, av);
    sysmem_freeptr(av);
    return err;
}

void debug_setstat(const char *counter, t_atom_long value)
{
    if (!s_plixdebug_class || !counter)
        return;
    plixdebug_setformat(gensym(counter), "l", value);
}

long debug_isenabled(void)
{
    return plixdebug_isenabled();
}

long plixdebug_hasinstance(void)
{
    assert((s_plixdebug_class || !s_plixdebug_instance) && "no statistics object without its class");
    return s_plixdebug_instance ? 1 : 0;
}

PLIX_EXTERN_C_END
