/*
** The cord menu's watchpoint commands on a view: "watchpoint_watch", "watchpoint_break" and
** "watchpoint_print" put a watchpoint with those flags (1, 2, 5) on every selected cord, keeping the number
** of one it already has; "watchpoint_remove" takes the selected cords' watchpoints away. Each choice is one
** undoable step of the patcher's editing controller, made of "wiretap_info" changes of the cords, so undo
** brings back the number and flags each cord had. Invariant: a command that changes nothing records nothing.
** Main thread only.
*/
#include "ui/patcherview/view/patcherview_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/canvas/PatcherComponent.h"

#include <cassert>
#include <cstring>
#include <vector>

namespace {

using patcherview_private::controller_of;

/* The flags a command sets, or -1 for a symbol that is none of them; 0 is the removal. */
long flags_of(symbol *s)
{
    if (!s || !s->s_name)
        return -1;
    static const struct {
        const char *name;
        long flags;
    } table[] = {{"watchpoint_watch", 1}, {"watchpoint_break", 2}, {"watchpoint_print", 5}, {"watchpoint_remove", 0}};
    for (const auto &t : table)
        if (std::strcmp(s->s_name, t.name) == 0)
            return t.flags;
    return -1;
}

std::vector<t_jpatchline *> selected_cords(t_patcherview *x)
{
    assert(systhread_ismainthread());
    std::vector<t_jpatchline *> out;
    if (PatcherComponent *c = x ? patcherview_getcanvas(x) : nullptr)
        for (void *l : c->getSelectedCords().getObjects())
            if (l)
                out.push_back((t_jpatchline *)l);
    return out;
}

/* Whether the command would change the cord: a removal of a watchpoint it has, or flags it does not hold. */
bool changes(const t_jpatchline *l, long flags)
{
    if (flags == 0)
        return l->l_wiretap != nullptr;
    return !l->l_wiretap || (long)l->l_wiretapflags != flags;
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_plixerr patcherview_watchpoint_command(t_patcherview *x, symbol *s, long, atom *, atom *)
{
    const long flags = flags_of(s);
    t_jpatchercontroller *c = controller_of(x);
    if (flags < 0 || !c)
        return PLIX_ERR_GENERIC;
    std::vector<atom> targets;
    for (t_jpatchline *l : selected_cords(x))
        if (changes(l, flags)) {
            atom a;
            atom_setobj(&a, (object *)l);
            targets.push_back(a);
        }
    if (targets.empty())
        return PLIX_ERR_NONE;
    jpatchercontroller_begintransaction(c, flags == 0 ? "Remove Watchpoint" : "Add Watchpoint");
    for (atom &t : targets) {
        auto *l = (t_jpatchline *)atom_getobj(&t);
        atom info[2];
        // A cord keeps its number when only its flags change; a new one takes the lowest free number.
        atom_setlong(info, flags == 0 || !l->l_wiretap ? 0 : l->l_wiretapid);
        atom_setlong(info + 1, flags);
        jpatchercontroller_setattr(c, 1, &t, gensym("wiretap_info"), -1, 2, info);
    }
    jpatchercontroller_endtransaction(c);
    return PLIX_ERR_NONE;
}

long patcherview_watchpoint_enable(t_patcherview *x, symbol *s)
{
    const long flags = flags_of(s);
    if (flags < 0 || !controller_of(x))
        return 0;
    for (t_jpatchline *l : selected_cords(x))
        if (changes(l, flags))
            return 1;
    return 0;
}

PLIX_EXTERN_C_END
