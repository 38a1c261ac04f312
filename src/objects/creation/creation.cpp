/*
** The creation class "#N": one creation method per built-in name that is not a registered box class (and the
** old names of some that are), plus "anything", which loads every other name. Methods are called without an
** object; what they answer becomes the newest object. Names whose classes are not built yet answer null after
** the loader's own complaint, so their boxes stay placeholders. Main thread only.
*/
#include "objects/objects.h"

#include "data/translate/translate.h"
#include "files/plugins/plugins.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/setclock.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/threads/systhread.h"

#include <cassert>

namespace {

short short_count(long ac)
{
    return static_cast<short>(ac < 0 ? 0 : (ac > 32767 ? 32767 : ac));
}

/* A name whose class comes later: the same report as a name nobody knows; no object. */
void *not_yet(const char *name)
{
    object_error(csym_pound_B->s_thing, "%s: %s", name, str_tr("No such object"));
    return nullptr;
}

void *qnew_anything(symbol *s, long ac, atom *av)
{
    return newload(s, short_count(ac), av);
}

void *qnew_vpatcher(t_atom_long left, t_atom_long top, t_atom_long right, t_atom_long bottom)
{
    symbol *pending = psym_pound_PO;
    if (object *p = pending->s_thing) {
        pending->s_thing = nullptr;
        return p;
    }
    atom av[4];
    atom_setlong(av, left);
    atom_setlong(av + 1, top);
    // The size as a double: the difference of two far-apart corners does not fit a 64-bit integer.
    atom_setfloat(av + 2, (double)right - (double)left);
    atom_setfloat(av + 3, (double)bottom - (double)top);
    return object_new_typed(csym_nobox, csym_jpatcher, 4, av);
}

/* The legacy holder of a preset box's slots, which the box made after it takes over. */
void *qnew_vpreset(t_atom_long count)
{
    if (!class_findbyname(csym_nobox, csym_vpreset))
        return not_yet("vpreset");
    atom a;
    atom_setlong(&a, count);
    return object_new_typed(csym_nobox, csym_vpreset, 1, &a);
}

void *qnew_picture(symbol *, long, atom *)
{
    if (!class_findbyname(csym_nobox, psym_picture))
        return not_yet("picture");
    return object_new_typed(csym_nobox, psym_picture, 0, nullptr);
}

/* The description of the inlet or outlet being made: replaces what the buffer held. */
void *qnew_comlet(symbol *, long ac, atom *av)
{
    symbol *name = csym_g_inout_binlet;
    auto *b = reinterpret_cast<t_binbuf *>(name->s_thing);
    if (!b) {
        b = binbuf_new();
        if (!b)
            return nullptr;
        name->s_thing = reinterpret_cast<object *>(b);
    }
    binbuf_clear(b);
    if (ac > 0 && av)
        binbuf_append(b, nullptr, short_count(ac), av);
    return nullptr;
}

void *qnew_float(double f)
{
    return float_new(f);
}

void *qnew_boxclass(const char *name, long ac, atom *av)
{
    return object_new_typed(csym_box, gensym(name), ac, av);
}

void *qnew_unpack(symbol *, long ac, atom *av)
{
    return qnew_boxclass("unpack", ac, av);
}

void *qnew_select(symbol *, long ac, atom *av)
{
    return qnew_boxclass("select", ac, av);
}

void *qnew_swap(symbol *s, long ac, atom *av)
{
    return swap_new(s, ac, av);
}

void *qnew_fswap(symbol *s, long ac, atom *av)
{
    return fswap_new(s, ac, av);
}

void *qnew_vtable(symbol *, long ac, atom *av)
{
    return newload(csym_table, short_count(ac), av);
}

void *qnew_seq(symbol *, long ac, atom *av)
{
    return qnew_boxclass("seq", ac, av);
}

void *qnew_stripnote(void)
{
    return stripnote_new();
}

void *qnew_setclock(symbol *s, long ac, atom *av)
{
    if (setclock_initclass() != 0)
        return nullptr;
    return setclock_new(s, short_count(ac), av);
}

void *qnew_opened(symbol *s1, symbol *s2)
{
    return opened_new(s1, s2);
}

} // namespace

extern "C" void c_qnew(void)
{
    assert(systhread_ismainthread());
    c_new(csym_pound_N, nullptr, static_cast<long>(sizeof(object)), 0, 1);
    addmess(PLIX_METHOD(qnew_anything), "anything", A_GIMME, 0);
    addmess(PLIX_METHOD(qnew_vpatcher), "vpatcher", A_LONG, A_LONG, A_LONG, A_LONG, 0);
    addmess(PLIX_METHOD(qnew_vpreset), "vpreset", A_DEFLONG, 0);
    addmess(PLIX_METHOD(qnew_picture), "picture", A_GIMME, 0);
    addmess(PLIX_METHOD(qnew_comlet), "comlet", A_GIMME, 0);
    addmess(PLIX_METHOD(qnew_float), "f", A_DEFFLOAT, 0);
    addmess(PLIX_METHOD(qnew_float), "float", A_DEFFLOAT, 0);
    addmess(PLIX_METHOD(qnew_unpack), "unpack", A_GIMME, 0);
    addmess(PLIX_METHOD(qnew_swap), "swap", A_GIMME, 0);
    addmess(PLIX_METHOD(qnew_fswap), "fswap", A_GIMME, 0);
    addmess(PLIX_METHOD(qnew_select), "sel", A_GIMME, 0);
    addmess(PLIX_METHOD(qnew_select), "select", A_GIMME, 0);
    addmess(PLIX_METHOD(qnew_vtable), "vtable", A_GIMME, 0);
    addmess(PLIX_METHOD(qnew_seq), "seq", A_GIMME, 0);
    addmess(PLIX_METHOD(qnew_stripnote), "stripnote", 0);
    addmess(PLIX_METHOD(qnew_setclock), "setclock", A_GIMME, 0);
    addmess(PLIX_METHOD(qnew_opened), "opened", A_DEFSYM, A_DEFSYM, 0);
}
