/*
** The box header's messages that ask the first-inlet object: a message passed on to it, its subpatchers,
** whether it understands a message, the legacy embedded-patcher update, and the box's one-line dump. A box whose first-inlet object is
** the box itself (an interface class) has no object to ask: it holds no subpatcher and understands nothing.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include "kernel/objects/dispatch.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

/* The object inside the box, or null when the box is its own. */
object *inner_of(t_jbox *b)
{
    object *o = jbox_getobject(b);
    return o != reinterpret_cast<object *>(b) ? o : nullptr;
}

} // namespace

extern "C" {

t_plixerr jbox_subpatcher(t_jbox *b, symbol *, long argc, atom *argv, atom *rv)
{
    if (!rv)
        return PLIX_ERR_GENERIC;
    long index = argc > 0 && argv ? static_cast<long>(atom_getlong(argv)) : 0;
    object *o = inner_of(b);
    atom_setobj(rv, o ? object_subpatcher(o, &index, nullptr) : nullptr);
    return PLIX_ERR_NONE;
}

t_plixerr jbox_message(t_jbox *b, symbol *, long argc, atom *argv)
{
    if (!b || argc < 1 || !argv || atom_gettype(argv) != A_SYM) {
        object_error(reinterpret_cast<object *>(b), "message: the first atom names the message to send");
        return PLIX_ERR_GENERIC;
    }
    object *o = jbox_getobject(b);
    if (!o)
        return PLIX_ERR_GENERIC;
    typedmess(o, atom_getsym(argv), static_cast<short>(argc - 1 > 32767 ? 32767 : argc - 1), argv + 1);
    return PLIX_ERR_NONE;
}

t_plixerr jbox_understands(t_jbox *b, symbol *, long argc, atom *argv, atom *rv)
{
    if (!rv)
        return PLIX_ERR_GENERIC;
    object *o = inner_of(b);
    const bool named = argc > 0 && argv && atom_gettype(argv) == A_SYM;
    atom_setlong(rv, o && named && zgetfn(o, atom_getsym(argv)) ? 1 : 0);
    return PLIX_ERR_NONE;
}

void jbox_bpupdate(t_jbox *b, void *arg)
{
    object *o = inner_of(b);
    if (o && zgetfn(o, csym_pupdate))
        object_method(o, csym_pupdate, arg);
}

void jbox_dump(t_jbox *b)
{
    if (!b)
        return;
    symbol *name = b->b_varname ? b->b_varname : csym_emptyname;
    post("jbox: varname=[%s] plixclass=[%s] background=[%d]", name->s_name,
         object_classname(jbox_getobject(b))->s_name, (int)b->b_background);
}

// A drag resting over a box changes nothing; the box's drop actions are offered on entering.
void jbox_dragmove(t_jbox *)
{
}

} // extern "C"
