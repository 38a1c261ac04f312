/*
** Inlets: the makers of the classic and newer interfaces, forwarding with int/float conversion, the
** connect-time type check, registrations of connected outlets and the list operations. Invariant: the owner's
** carried extra table always sits in the first entry of its inlet list (an inlet, or a container when no
** inlet is left). Registrations change only inside the outlet connect and disconnect operations.
*/
#include "kernel/ports/inlet.h"
#include "kernel/kernel_private.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/ports_private.h"
#include "kernel/services/post.h"
#include "kernel/memory/saturate.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstdio>
#include <mutex>

using obex_private::valid;

namespace {

messlist *s_inlet_class = nullptr;
messlist *s_inlet_container_class = nullptr;

using kernel_private::fn_cast;

typedef void *(*bangfn)(object *);
typedef void *(*intfn)(object *, t_atom_long);
typedef void *(*floatfn)(object *, double);
typedef void *(*fixfixfn)(object *, t_atom_long, t_atom_long);
typedef void *(*gimmefn)(object *, symbol *, long, atom *);

void inlet_setup()
{
    c_new(csym_inlet, PLIX_METHOD(inlet_free), sizeof(t_inlet), 1, 0);
    addbang(PLIX_METHOD(inlet_bang));
    addint(PLIX_METHOD(inlet_int));
    addfloat(PLIX_METHOD(inlet_float));
    addmess(PLIX_METHOD(inlet_fixfix), "fixfix", A_LONG, A_LONG, 0);
    addmess(PLIX_METHOD(inlet_list), "list", A_GIMME, 0);
    addmess(PLIX_METHOD(inlet_anything), "anything", A_GIMME, 0);
    addmess(PLIX_METHOD(inlet_checkin), "checkin", A_CANT, 0);
}

/* The extra-table container: an inlet-shaped record that is never an inlet. */
messlist *container_class()
{
    static std::once_flag once;
    std::call_once(once, [] {
        symbol *name = csym_obex_container;
        plixclass *existing = class_getifloaded(csym_nobox, name);
        if (existing) {
            s_inlet_container_class = existing->c_messlist;
            return;
        }
        c_setup(nullptr, nullptr, 0, nullptr);
        c_new(name, PLIX_METHOD(inlet_free), sizeof(t_inlet), 1, 0);
        c_install(&s_inlet_container_class);
    });
    return s_inlet_container_class;
}

t_inlet *make(object *receiver, symbol *type, symbol *mess)
{
    messlist *cls = inlet_class();
    t_inlet *x = cls ? static_cast<t_inlet *>(c_newobject(cls)) : nullptr;
    if (!x)
        return nullptr;
    x->i_receiver = receiver;
    x->i_type = type;
    if (mess && valid(receiver))
        x->i_method = getfn(receiver, mess);
    else
        x->i_method = PLIX_METHOD(nullfn);
    return x;
}

/* The owner's first entry when it is a container rather than an inlet. */
t_inlet *container_of(object *owner)
{
    using namespace ports_private;
    t_inlet *first = has_ports(owner) ? owner->o_inlet : nullptr;
    return first && !as_inlet(reinterpret_cast<object *>(first)) ? first : nullptr;
}

object *owner_report(t_inlet *x)
{
    return x->i_owner;
}

symbol *type_of(t_inlet *x)
{
    return x->i_type;
}

} // namespace

extern "C" {

messlist *inlet_class(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        c_setup(nullptr, nullptr, 0, nullptr);
        inlet_setup();
        c_install(&s_inlet_class);
    });
    return s_inlet_class;
}

/* ---------------------------------------------------------------- making */

t_inlet *c_inlet_new(object *owner, object *receiver, symbol *type, symbol *mess)
{
    using namespace ports_private;
    t_inlet *x = make(receiver, type, mess);
    if (!x)
        return nullptr;
    x->i_owner = owner;
    if (!has_ports(owner))
        return x;
    t_inlet *first = owner->o_inlet;
    if (first) {
        if (first->i_obex) {
            x->i_obex = first->i_obex;
            first->i_obex = nullptr;
        }
        if (!as_inlet(reinterpret_cast<object *>(first)))
            freeobject(reinterpret_cast<object *>(first)); // the container unlinks itself
    }
    x->i_next = owner->o_inlet;
    owner->o_inlet = x;
    return x;
}

t_inlet *inlet_new(void *owner, const char *name)
{
    symbol *s = name ? gensym(name) : nullptr;
    return c_inlet_new(static_cast<object *>(owner), static_cast<object *>(owner), s, s);
}

t_inlet *inlet4(void *owner, void *receiver, const char *type, const char *mess)
{
    return c_inlet_new(static_cast<object *>(owner), static_cast<object *>(receiver), type ? gensym(type) : nullptr,
                       mess ? gensym(mess) : nullptr);
}

static t_inlet *numbered(void *owner, short n, symbol *type, char prefix0, char prefix1)
{
    if (n < 1 || n > 9) {
        post("- external object error:");
        post("inlet %ld out of range", static_cast<long>(n));
        return nullptr;
    }
    char name[4] = {prefix0, prefix1, static_cast<char>('0' + n), 0};
    return c_inlet_new(static_cast<object *>(owner), static_cast<object *>(owner), type, gensym(name));
}

t_inlet *intin(void *owner, short n)
{
    return numbered(owner, n, csym_int, 'i', 'n');
}

t_inlet *floatin(void *owner, short n)
{
    return numbered(owner, n, csym_float, 'f', 't');
}

t_inlet *inlet_append(object *owner, object *receiver, symbol *type, symbol *mess)
{
    using namespace ports_private;
    t_inlet *x = make(receiver, type, mess);
    if (!x)
        return nullptr;
    x->i_owner = owner;
    if (!has_ports(owner))
        return x;
    if (t_inlet *c = container_of(owner)) {
        x->i_obex = c->i_obex;
        c->i_obex = nullptr;
        if (c->i_next)
            error("%s: inlet obex_container should be only inlet, but is not", object_classname(owner)->s_name);
        freeobject(reinterpret_cast<object *>(c)); // unlinks itself; the inlets behind it stay
    }
    t_inlet **p = &owner->o_inlet;
    while (*p)
        p = &(*p)->i_next;
    *p = x;
    return x;
}

t_inlet *inlet_insert_after(object *owner, object *receiver, symbol *type, symbol *mess, t_inlet *previous)
{
    if (!previous)
        return c_inlet_new(owner, receiver, type, mess);
    t_inlet *x = make(receiver, type, mess);
    if (!x)
        return nullptr;
    x->i_owner = owner;
    x->i_next = previous->i_next;
    previous->i_next = x;
    return x;
}

/* ---------------------------------------------------------------- the list and the receiver */

void inlet_to(t_inlet *x, object *receiver)
{
    if (x)
        x->i_receiver = receiver;
}

void inlet_chain(t_inlet *x)
{
    using namespace ports_private;
    if (x && is_outlet(x->i_receiver))
        reinterpret_cast<t_outlet *>(x->i_receiver)->o_feeding = x;
}

long inlet_count(object *x)
{
    using namespace ports_private;
    if (!has_ports(x))
        return valid(x) ? 1 : 0;
    if (container_of(x))
        return 0;
    long n = object_class(x)->c_noinlet ? 0 : 1;
    for (t_inlet *in = x->o_inlet; in; in = in->i_next)
        n++;
    return n;
}

void *inlet_nth(object *x, long n)
{
    using namespace ports_private;
    if (!valid(x) || n < 0)
        return nullptr;
    if (has_ports(x) && container_of(x))
        return nullptr;
    if (n == 0)
        return x;
    t_inlet *in = has_ports(x) ? x->o_inlet : nullptr;
    for (; in && n > 1; n--)
        in = in->i_next;
    return in;
}

void inlet_delete(t_inlet *x)
{
    using namespace ports_private;
    if (!x)
        return;
    object *owner = x->i_owner;
    object *patcher = nullptr, *box = nullptr;
    if (has_ports(owner) && !object_obex_lookup(owner, csym_pound_P, &patcher) &&
        !object_obex_lookup(owner, csym_pound_B, &box) && patcher && box)
        object_method(patcher, ksym_freelinesconnectedto, box, nullptr, x);
    if (x->i_obex) {
        if (!x->i_next) {
            messlist *cls = container_class();
            t_inlet *c = cls ? static_cast<t_inlet *>(c_newobject(cls)) : nullptr;
            if (c) {
                c->i_owner = owner;
                x->i_next = c;
            }
        }
        if (x->i_next) {
            x->i_next->i_obex = x->i_obex;
            x->i_obex = nullptr;
        }
    }
    freeobject(reinterpret_cast<object *>(x));
}

void inlet_free(t_inlet *x)
{
    using namespace ports_private;
    if (x->i_obex) {
        obex_free(reinterpret_cast<t_hashtab *>(x->i_obex));
        x->i_obex = nullptr;
    }
    while (x->i_connected) {
        t_dll *r = x->i_connected;
        x->i_connected = r->d_next;
        freeobject(&r->d_ob);
    }
    object *owner = x->i_owner;
    if (!has_ports(owner))
        return;
    t_inlet **p = &owner->o_inlet;
    while (*p && *p != x)
        p = &(*p)->i_next;
    if (*p)
        *p = x->i_next;
    else
        bug("inlet: %s: didn't find it", object_classname(owner)->s_name);
}

/* ---------------------------------------------------------------- forwarding */

void inlet_bang(t_inlet *x)
{
    symbol *t = type_of(x);
    if (t == csym_bang)
        fn_cast<bangfn>(x->i_method)(x->i_receiver);
    else if (!t) {
        if (x->i_receiver)
            fn_cast<bangfn>(getfn(x->i_receiver, csym_bang))(x->i_receiver);
    } else
        object_error(owner_report(x), "inlet: bang: wrong message %s", t->s_name);
}

void inlet_int(t_inlet *x, t_atom_long n)
{
    symbol *t = type_of(x);
    if (t == csym_int)
        fn_cast<intfn>(x->i_method)(x->i_receiver, n);
    else if (t == csym_float)
        fn_cast<floatfn>(x->i_method)(x->i_receiver, static_cast<double>(n));
    else if (!t) {
        if (x->i_receiver)
            fn_cast<intfn>(getfn(x->i_receiver, csym_int))(x->i_receiver, n);
    } else
        object_error(owner_report(x), "inlet: int: wrong message or type %s", t->s_name);
}

void inlet_float(t_inlet *x, double f)
{
    symbol *t = type_of(x);
    if (t == csym_float)
        fn_cast<floatfn>(x->i_method)(x->i_receiver, f);
    else if (t == csym_int)
        fn_cast<intfn>(x->i_method)(x->i_receiver, plix_trunc_to_long(f));
    else if (!t) {
        if (x->i_receiver)
            fn_cast<floatfn>(getfn(x->i_receiver, csym_float))(x->i_receiver, f);
    } else
        object_error(owner_report(x), "inlet: float: wrong message or type %s", t->s_name);
}

void inlet_fixfix(t_inlet *x, t_atom_long a, t_atom_long b)
{
    symbol *t = type_of(x);
    if (t == ksym_fixfix)
        fn_cast<fixfixfn>(x->i_method)(x->i_receiver, a, b);
    else if (!t) {
        if (x->i_receiver)
            fn_cast<fixfixfn>(getfn(x->i_receiver, ksym_fixfix))(x->i_receiver, a, b);
    } else
        object_error(owner_report(x), "inlet: fixfix: wrong message or type %s", t->s_name);
}

void inlet_list(t_inlet *x, symbol *, short ac, atom *av)
{
    symbol *t = type_of(x);
    if (t == csym_list)
        fn_cast<gimmefn>(x->i_method)(x->i_receiver, csym_list, ac, av);
    else if (!t) {
        if (x->i_receiver)
            typedmess(x->i_receiver, csym_list, ac, av);
    } else
        object_error(owner_report(x), "inlet: list: wrong message or type");
}

void inlet_anything(t_inlet *x, symbol *s, short ac, atom *av)
{
    symbol *t = type_of(x);
    if (t && t == s)
        fn_cast<gimmefn>(x->i_method)(x->i_receiver, s, ac, av);
    else if (!t) {
        if (x->i_receiver)
            typedmess(x->i_receiver, s, ac, av);
    } else
        object_error(owner_report(x), "inlet: wrong message or type");
}

/* ---------------------------------------------------------------- connections */

long inlet_checkin(t_inlet *x, symbol *type)
{
    symbol *t = x->i_type;
    if (t) {
        if (t == type)
            return 0;
        if ((t == csym_int && type == csym_float) || (t == csym_float && type == csym_int))
            return 0;
        if ((t == csym_int || t == csym_float) && type == csym_list)
            return 0;
        return 1;
    }
    object *r = x->i_receiver;
    if (!valid(r))
        return 0;
    method f = zgetfn(r, ksym_checkin);
    if (!f || f == PLIX_METHOD(nullfn))
        return 0;
    return static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(r, ksym_checkin, type)));
}

void inlet_notify(t_inlet *x, struct outlet *o, t_dll *entry)
{
    using namespace ports_private;
    if (!x)
        return;
    if (entry) {
        if (!is_outlet(reinterpret_cast<object *>(o))) {
            error("inlet: can only be connected to outlets");
            return;
        }
        for (t_dll *r = x->i_connected; r; r = r->d_next)
            if (r->d_method == reinterpret_cast<method>(o)) {
                bug("inlet_notify: already in table");
                break;
            }
        t_dll *r = dll_new(x->i_connected);
        if (!r)
            return;
        r->d_method = reinterpret_cast<method>(o);
        r->d_dest = &entry->d_ob;
        x->i_connected = r;
        return;
    }
    for (t_dll *r = x->i_connected; r; r = r->d_next)
        if (r->d_method == reinterpret_cast<method>(o)) {
            if (r == x->i_connected)
                x->i_connected = r->d_next;
            freeobject(&r->d_ob);
            return;
        }
    bug("disconnect: not in inlet");
    inlet_print(x);
}

void inlet_print(t_inlet *x)
{
    post("inlet:");
    for (t_dll *r = x ? x->i_connected : nullptr; r; r = r->d_next) {
        post(" ");
        post("%s", object_classname(reinterpret_cast<object *>(r->d_method))->s_name);
    }
}

/* ---------------------------------------------------------------- classic helpers */

void stdinletinfo(object *, void *, long index, char *t)
{
    if (t && index != 0)
        *t = 1;
}

void assist_string(void)
{
    error("assist_string: function no longer supported");
}

} // extern "C"
