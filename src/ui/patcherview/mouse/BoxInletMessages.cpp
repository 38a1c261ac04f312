/*
** What an inlet takes, read from the method tables of the classes behind it, the view's enumeration of the
** inlet menu built from it, and the sending of the entry chosen. Main thread only.
*/
#include "ui/patcherview/mouse/BoxInletMessages.h"

#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/mouse/BoxCircleMenu.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

// Appends to out without clearing or sorting it; boxInletMessages puts the list in order
// afterwards. A null object, or a class without a message table, adds nothing.
void addClassMessages(object *o, std::vector<symbol *> &out)
{
    plixclass *c = o ? object_class(o) : nullptr;
    if (!c || !c->c_messlist)
        return;
    // Entry 0 is the class's marker and the last one ends the table.
    for (long i = 1; i < c->c_messcount - 1; i++) {
        const messlist &m = c->c_messlist[i];
        // The symbol is tested before its name is read, since an entry may have none. An entry
        // typed A_CANT is left out of the menu.
        if (!m.m_sym || !m.m_fun || m.m_type[0] == A_CANT || m.m_sym->s_name[0] == '\0')
            continue;
        // A message without a method object has no attribute to ask about, so it stays listed.
        if (object *mo = class_getmethod_object(c, m.m_sym); mo && object_attr_getlong(mo, psym_undocumented))
            continue;
        out.push_back(m.m_sym);
    }
}

bool isProxy(object *o) { return o && object_classname(o) == gensym("proxy"); }

} // namespace

std::vector<symbol *> boxInletMessages(object *o, long inlet)
{
    std::vector<symbol *> out;
    void *in = o ? inlet_nth(o, inlet) : nullptr;
    if (!in)
        return out;
    // Inlet 0 is handled apart because only further inlets may be read as a t_inlet below.
    if (inlet == 0) {
        addClassMessages(o, out);
    } else {
        auto *port = static_cast<t_inlet *>(in);
        // The type wins over the receiver, which is looked at only for an untyped inlet. An int
        // inlet yields int and float, listed after the sort as float, int.
        if (port->i_type) {
            out.push_back(port->i_type);
            if (port->i_type == csym_int)
                out.push_back(csym_float);
            else if (port->i_type == csym_float)
                out.push_back(csym_int);
        } else if (object *r = port->i_receiver) {
            // A proxy's own class would list the wrong messages, so its owner's class is read
            // instead.
            addClassMessages(isProxy(r) ? reinterpret_cast<t_proxy *>(r)->p_owner : r, out);
        }
    }
    // std::unique drops only neighbours, so the sort by name must come first to bring repeated
    // symbols together.
    std::sort(out.begin(), out.end(), [](symbol *a, symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void *patcherview_listinletmessages(struct _patcherview *x, symbol *, object *box, long *count, symbol ***texts,
                                    void ***images, void ***drawables, object **names, long *keep)
{
    assert(systhread_ismainthread());
    // The outputs are cleared before any check, so each early return leaves the caller an empty
    // list rather than stale pointers. Each pointer is tested because the caller may pass null for
    // it.
    if (count)
        *count = 0;
    if (texts)
        *texts = nullptr;
    if (images)
        *images = nullptr;
    if (drawables)
        *drawables = nullptr;
    if (names)
        *names = nullptr;
    if (keep)
        *keep = 0;
    if (!x || !box || !count || !texts)
        return nullptr;
    object *o = jbox_get_object(box);
    // A box without an object of its own is asked itself, and boxInletSend is given the same
    // choice, so the menu and the send agree on the target.
    const std::vector<symbol *> messages = boxInletMessages(o ? o : box, BoxCircleMenu::inletMenuInlet(box));
    if (messages.empty())
        return nullptr;
    // The menu frees this array, so it cannot be the vector's storage, which dies on return. The
    // caller's texts and count are set only once the allocation has succeeded.
    auto **out = reinterpret_cast<symbol **>(sysmem_newptr((t_ptr_size)(messages.size() * sizeof(symbol *))));
    if (!out)
        return nullptr;
    std::copy(messages.begin(), messages.end(), out);
    *texts = out;
    *count = (long)messages.size();
    return nullptr;
}

bool boxInletSend(object *o, long inlet, symbol *msg)
{
    assert(systhread_ismainthread());
    // The message goes to what inlet_nth returns, not to o, so it arrives through the chosen
    // inlet.
    auto *in = o && msg && msg->s_name[0] ? static_cast<object *>(inlet_nth(o, inlet)) : nullptr;
    if (!in)
        return false;
    // A message the inlet does not take is said by the object, as for any message sent to it.
    atom zero;
    if (msg == csym_int)
        atom_setlong(&zero, 0);
    else
        atom_setfloat(&zero, 0);
    // Only int and float carry an argument: int sends one atom holding 0, while bang sends none
    // and the atom set above goes unused.
    const bool number = msg == csym_int || msg == csym_float;
    typedmess(in, msg, number ? 1 : 0, number ? &zero : nullptr);
    return true;
}

t_plixerr patcherview_inletmessage(struct _patcherview *x, symbol *, long argc, atom *argv, atom *)
{
    // The index in argv[0] is not read; the text and the box must have the right atom types before
    // they are taken out.
    if (!x || argc < 3 || !argv || atom_gettype(argv + 1) != A_SYM || atom_gettype(argv + 2) != A_OBJ)
        return PLIX_ERR_GENERIC;
    symbol *msg = atom_getsym(argv + 1);
    auto *box = static_cast<object *>(atom_getobj(argv + 2));
    if (!box || !msg || !msg->s_name[0])
        return PLIX_ERR_GENERIC;
    object *o = jbox_get_object(box);
    return boxInletSend(o ? o : box, BoxCircleMenu::inletMenuInlet(box), msg) ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}
