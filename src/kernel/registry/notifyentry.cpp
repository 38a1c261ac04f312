/*
** Notification entries. An entry unlinks itself when freed; its monitor table holds references only, so
** freeing an entry never frees a monitor. The class is made once and never registered in a namespace.
** Invariant: d_monitor is the table's entry under "monitor" (null without one), written by each change of
** that entry, so a delivery's notice finds it with one load instead of a locked look-up.
*/
#include "kernel/registry/notifyentry.h"

#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"

#include <mutex>

namespace {

plixclass *s_dll_class = nullptr;

} // namespace

extern "C" {

long dll_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        s_dll_class = class_new("dll", PLIX_METHOD(dll_new), PLIX_METHOD(dll_free), sizeof(t_dll), nullptr,
                                A_CANT, 0);
    });
    return s_dll_class ? 0 : -1;
}

t_dll *dll_new(t_dll *next)
{
    if (dll_initclass() != 0)
        return nullptr;
    t_dll *x = static_cast<t_dll *>(object_alloc(s_dll_class));
    if (!x)
        return nullptr;
    x->d_next = next;
    x->d_prev = nullptr;
    x->d_dest = nullptr;
    x->d_method = nullptr;
    x->d_flags = 0;
    x->d_monitors = nullptr;
    x->d_monitor = nullptr;
    if (next)
        next->d_prev = x;
    return x;
}

void dll_free(t_dll *x)
{
    if (x->d_next)
        x->d_next->d_prev = x->d_prev;
    if (x->d_prev)
        x->d_prev->d_next = x->d_next;
    x->d_next = x->d_prev = nullptr;
    __atomic_store_n(&x->d_monitor, static_cast<object *>(nullptr), __ATOMIC_RELEASE);
    if (x->d_monitors) {
        object_free(x->d_monitors);
        x->d_monitors = nullptr;
    }
}

namespace {

/* Brings d_monitor back to the table's entry under "monitor" after a change of key. */
void mirror_monitor(t_dll *x, symbol *key)
{
    if (!key || key != csym_monitor)
        return;
    object *m = nullptr;
    if (x->d_monitors && hashtab_lookup(x->d_monitors, key, &m) != PLIX_ERR_NONE)
        m = nullptr;
    __atomic_store_n(&x->d_monitor, m, __ATOMIC_RELEASE);
}

} // namespace

t_plixerr dll_addentry(t_dll *x, t_atom_long flags, symbol *key, object *monitor)
{
    if (!x)
        return PLIX_ERR_INVALID_PTR;
    x->d_flags = flags;
    if (!x->d_monitors)
        x->d_monitors = hashtab_new(1);
    if (!x->d_monitors)
        return PLIX_ERR_OUT_OF_MEM;
    hashtab_chuckkey(x->d_monitors, key);
    const t_plixerr err = hashtab_storeflags(x->d_monitors, key, monitor, OBJ_FLAG_REF);
    mirror_monitor(x, key);
    return err;
}

t_plixerr dll_removeentry(t_dll *x, t_atom_long flags, symbol *key)
{
    if (!x)
        return PLIX_ERR_INVALID_PTR;
    x->d_flags &= ~flags;
    const t_plixerr err = x->d_monitors ? hashtab_chuckkey(x->d_monitors, key) : (t_plixerr)PLIX_ERR_GENERIC;
    mirror_monitor(x, key);
    return err;
}

void dll_notify(t_dll *x, symbol *key, symbol *s, long ac, atom *av)
{
    object *monitor = nullptr;
    if (x && key && key == csym_monitor) {
        monitor = __atomic_load_n(&x->d_monitor, __ATOMIC_ACQUIRE);
        if (monitor)
            object_method(monitor, key, s, ac, av);
        return;
    }
    if (!x || !x->d_monitors || hashtab_lookup(x->d_monitors, key, &monitor) || !monitor)
        return;
    object_method(monitor, key, s, ac, av);
}

} // extern "C"
