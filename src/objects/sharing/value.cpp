/*
** value and pvar. value objects of one name share one message, kept in the named channel of that name.
** A pvar stands for the box of a scripting name in its own patcher: it forwards messages to that box's object
** and carries that object's outlets. Invariant: a pvar's p_target is attached to (it tells the pvar when it is
** freed), so a freed target is forgotten on its notice and never read again.
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/newest.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/channels.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstddef>
#include <cstring>

namespace {

using objects_private::ASSIST_SIZE;

/* The channel keeps a 16-bit count of shared atoms. */
const long VALUE_MAXATOMS = 32767;

/* ================================================================ value */

typedef struct _value {
    object v_ob;
    void *v_obex;
    t_through *v_chan;
} t_value;

plixclass *s_value_class;
plixclass *s_pvar_class;

/* Replaces the shared message by s (when given) followed by the atoms. The atoms may be the shared ones (a value
** fed its own output), so they are copied out before the old array goes. */
void value_store(t_value *x, symbol *s, long ac, atom *av)
{
    long head = s ? 1 : 0;
    if (ac < 0)
        ac = 0;
    if (ac + head > VALUE_MAXATOMS) {
        object_post(&x->v_ob, "value: message longer than %ld atoms, cut", VALUE_MAXATOMS);
        ac = VALUE_MAXATOMS - head;
    }
    long n = ac + head;
    atom *tmp = nullptr;
    if (n > 0) {
        tmp = (atom *)sysmem_newptr((t_ptr_size)(sizeof(atom) * (size_t)n));
        if (!tmp)
            return;
        if (s)
            atom_setsym(tmp, s);
        if (ac)
            std::memcpy(tmp + head, av, sizeof(atom) * (size_t)ac);
    }
    atom *data = through_newdata(x->v_chan, n);
    if (data && n)
        std::memcpy(data, tmp, sizeof(atom) * (size_t)n);
    sysmem_freeptr(tmp);
}

void *value_new(symbol *, long ac, atom *av)
{
    if (ac < 1 || av[0].a_type != A_SYM) {
        // "#B" is the main thread's box being made; elsewhere the error names no box.
        object_error(newest_isconstructionthread() ? csym_pound_B->s_thing : nullptr,
                     "value: new: missing or bad arguments");
        return nullptr;
    }
    auto *x = (t_value *)object_alloc(s_value_class);
    if (!x)
        return nullptr;
    x->v_chan = through_new(av[0].a_w.w_sym);
    if (!x->v_chan) {
        object_free(x);
        return nullptr;
    }
    outlet_new(x, nullptr);
    if (ac > 1)
        value_store(x, nullptr, ac - 1, av + 1);
    return x;
}

void value_free(t_value *x)
{
    if (x->v_chan)
        through_detach(x->v_chan);
    x->v_chan = nullptr;
}

void value_int(t_value *x, t_atom_long n)
{
    atom a;
    atom_setlong(&a, n);
    value_store(x, nullptr, 1, &a);
}

void value_float(t_value *x, double f)
{
    atom a;
    atom_setfloat(&a, f);
    value_store(x, nullptr, 1, &a);
}

void value_symbol(t_value *x, symbol *s)
{
    atom a;
    atom_setsym(&a, s ? s : csym_emptyname);
    value_store(x, csym_symbol, 1, &a);
}

void value_list(t_value *x, symbol *, long ac, atom *av)
{
    value_store(x, nullptr, ac, av);
}

void value_anything(t_value *x, symbol *s, long ac, atom *av)
{
    value_store(x, s, ac, av);
}

void value_bang(t_value *x)
{
    t_through *c = x->v_chan;
    long n = (long)c->t_datacount;
    if (n <= 0 || !c->t_data)
        return;
    // Sent from a copy: a receiver may set the value, and so free the shared array, while it is being sent.
    atom small[16] = {};
    atom *av = atom_dynamic_start(small, 16, n);
    if (!av)
        return;
    std::memcpy(av, c->t_data, sizeof(atom) * (size_t)n);
    t_outlet *o = x->v_ob.o_outlet;
    if (n == 1) {
        if (av[0].a_type == A_LONG)
            outlet_int(o, av[0].a_w.w_long);
        else if (av[0].a_type == A_FLOAT)
            outlet_float(o, av[0].a_w.w_float);
        else if (av[0].a_type == A_SYM)
            outlet_anything(o, av[0].a_w.w_sym, 0, nullptr);
    } else if (av[0].a_type == A_SYM) {
        outlet_anything(o, av[0].a_w.w_sym, (short)(n - 1), av + 1);
    } else {
        outlet_list(o, csym_list, (short)n, av);
    }
    atom_dynamic_end(small, av);
}

void value_dblclick(t_value *) {}

void value_assist(t_value *x, void *, long m, long, char *s)
{
    if (m == 1)
        snprintf_zero(s, ASSIST_SIZE, "int or float Sets Value, bang Causes Output");
    else
        snprintf_zero(s, ASSIST_SIZE, "Value Shared by All value %s Objects", x->v_chan->t_name->s_name);
}

/* ================================================================ pvar */

typedef struct _pvar {
    object p_ob;
    void *p_obex;
    symbol *p_name;            /* the followed scripting name; the empty symbol for none */
    t_atom_long p_count;       /* outlets */
    t_outlet **p_outs;         /* own outlets, p_outs[i] is outlet i */
    t_outlet **p_attached;     /* the target's outlet feeding p_outs[i], or null */
    object *p_target;          /* the connected object (attached to), or null */
    char p_pending;            /* connect at "loadbang" */
    t_jpatcher *p_patcher;     /* its patcher (attached to); null once the patcher goes */
} t_pvar;

/* The object behind a box (the box itself for an interface box): a plain read of the box header. */
object *box_object(t_jbox *b)
{
    return b->b_firstin ? b->b_firstin : (object *)b;
}

/* The object of the box that now has the followed name, or null. */
object *pvar_lookup(t_pvar *x)
{
    if (!x->p_patcher || !x->p_name || x->p_name == csym_emptyname)
        return nullptr;
    t_jbox *b = jpatcher_getnamedbox(x->p_patcher, x->p_name);
    return b ? box_object(b) : nullptr;
}

/* Attaches x to server, registering the server under a unique name when it has none; false when x is not
** attached (then x will hear nothing from it, and must not rely on it). */
bool attach(t_pvar *x, object *server)
{
    symbol *ns = nullptr, *name = nullptr;
    if (object_findregisteredbyptr(&ns, &name, server) != 0) {
        if (object_register(csym_nobox, symbol_unique(), server) != server)
            return false;
        if (object_findregisteredbyptr(&ns, &name, server) != 0)
            return false;
    }
    return object_attach(ns, name, x) == server;
}

/* Lets go of the target's outlets; detach false when the target is already going (its notice is running). */
void pvar_release(t_pvar *x, bool detach)
{
    object *t = x->p_target;
    if (!t)
        return;
    for (t_atom_long i = 0; i < x->p_count; i++)
        if (x->p_attached[i]) {
            outlet_rm(x->p_attached[i], (object *)x->p_outs[i]);
            x->p_attached[i] = nullptr;
        }
    x->p_target = nullptr;
    if (detach)
        object_detach_byptr(x, t);
}

void pvar_disconnect(t_pvar *x)
{
    if (!x->p_target)
        return;
    if (g_plix_debug)
        post("disconnect %s", x->p_name->s_name);
    pvar_release(x, true);
}

void pvar_connect(t_pvar *x, object *o)
{
    if (x->p_target)
        pvar_disconnect(x);
    assert(!x->p_target);
    if (!o)
        return;
    // Attached first: the target tells us when it is freed, so it is never used after that.
    if (!attach(x, o))
        return;
    x->p_target = o;
    long n = outlet_count(o);
    for (t_atom_long i = 0; i < x->p_count && i < n; i++) {
        t_outlet *to = outlet_nth(o, (long)i);
        if (to && outlet_add(to, (object *)x->p_outs[i]) == 0)
            x->p_attached[i] = to;
    }
    x->p_pending = 0;
    if (g_plix_debug)
        post("pvar_connect %s", x->p_name->s_name);
}

void *pvar_new(symbol *, long ac, atom *av)
{
    auto *x = (t_pvar *)object_alloc(s_pvar_class);
    if (!x)
        return nullptr;
    x->p_name = csym_emptyname;
    x->p_count = 1;
    x->p_patcher = (t_jpatcher *)newest_constructionpatcher();
    if (x->p_patcher) {
        if (zgetfn((object *)x->p_patcher, psym_addpvar))
            object_method(x->p_patcher, psym_addpvar, x);
        // The patcher tells its clients when a box gets or loses a name.
        if (!attach(x, (object *)x->p_patcher))
            x->p_patcher = nullptr;
    }
    if (ac > 0 && av[0].a_type == A_LONG) {
        x->p_count = av[0].a_w.w_long;
    } else if (ac > 0 && av[0].a_type == A_SYM) {
        x->p_name = av[0].a_w.w_sym;
        if (ac > 1 && av[1].a_type == A_LONG)
            x->p_count = av[1].a_w.w_long;
    }
    if (x->p_count < 0) {
        error("pvar: bad outlet count argument");
        x->p_count = 0;
    }
    const size_t n = (size_t)(x->p_count ? x->p_count : 1);
    x->p_outs = (t_outlet **)sysmem_newptrclear((t_ptr_size)(sizeof(t_outlet *) * n));
    x->p_attached = (t_outlet **)sysmem_newptrclear((t_ptr_size)(sizeof(t_outlet *) * n));
    if (!x->p_outs || !x->p_attached) {
        object_free(x);
        return nullptr;
    }
    for (t_atom_long i = x->p_count - 1; i >= 0; i--)
        x->p_outs[i] = (t_outlet *)outlet_new(x, nullptr);
    if (x->p_name != csym_emptyname) {
        if (object *o = pvar_lookup(x))
            pvar_connect(x, o);
        else
            x->p_pending = 1;
    }
    return x;
}

void pvar_free(t_pvar *x)
{
    if (x->p_target && x->p_attached)
        pvar_disconnect(x);
    sysmem_freeptr(x->p_outs);
    sysmem_freeptr(x->p_attached);
    x->p_outs = x->p_attached = nullptr;
    if (x->p_patcher) {
        if (zgetfn((object *)x->p_patcher, psym_deletepvar))
            object_method(x->p_patcher, psym_deletepvar, x);
        object_detach_byptr(x, x->p_patcher);
        x->p_patcher = nullptr;
    }
}

void pvar_forward(t_pvar *x, symbol *s, long ac, atom *av)
{
    // A pvar whose own box bears the name it follows would send to itself without end.
    object *o = pvar_lookup(x);
    if (o && o != (object *)x)
        typedmess(o, s, (short)ac, av);
}

void pvar_int(t_pvar *x, t_atom_long n)
{
    atom a;
    atom_setlong(&a, n);
    pvar_forward(x, csym_int, 1, &a);
}

void pvar_float(t_pvar *x, double f)
{
    atom a;
    atom_setfloat(&a, f);
    pvar_forward(x, csym_float, 1, &a);
}

void pvar_bang(t_pvar *x)
{
    pvar_forward(x, csym_bang, 0, nullptr);
}

void pvar_list(t_pvar *x, symbol *, long ac, atom *av)
{
    pvar_forward(x, csym_list, ac, av);
}

void pvar_anything(t_pvar *x, symbol *s, long ac, atom *av)
{
    pvar_forward(x, s, ac, av);
}

void pvar_preset(t_pvar *x)
{
    pvar_forward(x, csym_preset, 0, nullptr);
}

void pvar_loadbang(t_pvar *x)
{
    if (!x->p_pending)
        return;
    if (g_plix_debug)
        post("pvar_loadbang %s", x->p_name->s_name);
    if (object *o = pvar_lookup(x))
        pvar_connect(x, o);
}

void pvar_setname(t_pvar *x, symbol *name)
{
    if (!name)
        name = csym_emptyname;
    if (name == x->p_name)
        return;
    pvar_disconnect(x);
    x->p_name = name;
    if (object *o = pvar_lookup(x))
        pvar_connect(x, o);
}

/* Notices of the target (it is going) and of the patcher (a box got or lost a name, or the patcher goes). */
void pvar_notify(t_pvar *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (sender && sender == x->p_target && msg == csym_free) {
        // The target's outlets still exist while its notice runs; its registration is going, so no detach.
        pvar_release(x, false);
        x->p_pending = 1;
        return;
    }
    if (!sender || sender != (void *)x->p_patcher)
        return;
    if (msg == csym_free) {
        x->p_patcher = nullptr;   // no longer ours to detach from or to ask
    } else if (msg == csym_varname_unset) {
        // Sent while the patcher still maps the name to the box that loses it.
        if ((symbol *)data == x->p_name && x->p_target)
            pvar_disconnect(x);
    } else if (msg == csym_varname_set) {
        pvar_connectsym(&x->p_ob, (symbol *)data);
    }
}

void pvar_assist(t_pvar *x, void *, long m, long a, char *s)
{
    const char *state = pvar_lookup(x) ? "Connected" : "Disconnected";
    if (m == 1)
        snprintf_zero(s, ASSIST_SIZE, "Messages for Object %s (%s)", x->p_name->s_name, state);
    else if (a >= 0 && a < x->p_count)
        snprintf_zero(s, ASSIST_SIZE, "Object %s (%s) output %ld (%s)", x->p_name->s_name, state, a + 1,
                      x->p_attached[a] ? "In Use" : "Not In Use");
}

} // namespace

extern "C" void pvar_connectsym(object *pv, symbol *name)
{
    auto *x = (t_pvar *)pv;
    if (!x || !name || name != x->p_name)
        return;
    object *o = pvar_lookup(x);
    if (o && o != x->p_target)
        pvar_connect(x, o);
}

extern "C" void pvar_disconnectsym(object *pv, symbol *name)
{
    auto *x = (t_pvar *)pv;
    if (!x || !name || name != x->p_name || !x->p_target)
        return;
    // A late call must not undo a connection made since: only a target that no longer has the name goes.
    if (pvar_lookup(x) != x->p_target)
        pvar_disconnect(x);
}

extern "C" void value_initclass(void)
{
    if (s_value_class)
        return;
    plixclass *c = class_new("value", PLIX_METHOD(value_new), PLIX_METHOD(value_free), (long)sizeof(t_value),
                             nullptr, A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_value, v_obex));
    class_addmethod(c, PLIX_METHOD(value_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(value_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(value_symbol), "symbol", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(value_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(value_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(value_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(value_dblclick), "dblclick", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(value_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    class_alias(c, psym_v);
    s_value_class = c;
}

extern "C" void pvar_initclass(void)
{
    if (s_pvar_class)
        return;
    plixclass *c = class_new("pvar", PLIX_METHOD(pvar_new), PLIX_METHOD(pvar_free), (long)sizeof(t_pvar), nullptr,
                             A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_pvar, p_obex));
    class_addmethod(c, PLIX_METHOD(pvar_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(pvar_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(pvar_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(pvar_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(pvar_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(pvar_preset), "preset", 0);
    class_addmethod(c, PLIX_METHOD(pvar_loadbang), "loadbang", 0);
    class_addmethod(c, PLIX_METHOD(pvar_setname), "setname", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(pvar_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(pvar_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    s_pvar_class = c;
    g_jpatcher_notify_seams.pvar_connectsym = pvar_connectsym;
    g_jpatcher_notify_seams.pvar_disconnectsym = pvar_disconnectsym;
}
