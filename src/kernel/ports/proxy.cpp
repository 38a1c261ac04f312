/*
** Proxies: the receiver of one untyped inlet, telling its owner which inlet a message came through. The active
** proxy and inlet number are per thread and always describe the innermost message: every message through a
** proxy saves and restores them, and so do the outlet calls of owners whose class uses proxies.
*/
#include "kernel/ports/proxy.h"
#include "kernel/kernel_private.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/ports/inlet.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/ports/ports_private.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <mutex>

namespace ports_private {

// Null outside any proxy message; t_proxy_inlet means something only while this is set, so readers
// test this one first.
__attribute__((tls_model("initial-exec"))) __thread t_proxy *t_proxy_active = nullptr;
__attribute__((tls_model("initial-exec"))) __thread long t_proxy_inlet = 0;

} // namespace ports_private

namespace {

// Set last in proxy_initclass, so null means the class could not be made and proxy_make refuses.
plixclass *s_proxy_class = nullptr;

using kernel_private::fn_cast;

/* Records this proxy as the thread's innermost message for the life of the scope. */
struct passage {
    t_proxy *x;
    long saved_stuff;
    t_proxy *saved_proxy;
    long saved_inlet;

    // Example: a message through index 2 makes the owner send one through index 1. The inner scope
    // saves 2 and records 1, and its end puts 2 back for the rest of the outer method. The proxy
    // must outlive the scope, because the destructor reads it again.
    explicit passage(t_proxy *p)
        : x(p), saved_stuff(0), saved_proxy(ports_private::t_proxy_active),
          saved_inlet(ports_private::t_proxy_inlet)
    {
        if (x->p_stuffloc) {
            saved_stuff = *x->p_stuffloc;
            *x->p_stuffloc = x->p_index;
        }
        ports_private::t_proxy_active = x;
        ports_private::t_proxy_inlet = x->p_index;
    }
    ~passage()
    {
        ports_private::t_proxy_active = saved_proxy;
        ports_private::t_proxy_inlet = saved_inlet;
        if (x->p_stuffloc)
            *x->p_stuffloc = saved_stuff;
    }
};

void misunderstood(t_proxy *x, symbol *s)
{
    error("%s doesn't understand \"%s\"", object_classname(x->p_owner)->s_name, s->s_name);
}

/* The owner's method for s: kept is the one found when the proxy was made, still good while no method table
   has changed since. */
inline method owner_method(const t_proxy *x, method kept, symbol *s)
{
    // kept may be null: while the count stands, that already means the owner has no such method,
    // and no look-up is made.
    if (__builtin_expect(x->p_tables == obex_private::g_method_tables.load(std::memory_order_acquire), 1))
        return kept;
    return zgetfn(x->p_owner, s);
}

void proxy_bang(t_proxy *x)
{
    passage p(x);
    // The passage is named, so it lives to the end of the function and covers the owner's whole
    // method, not just the look-up.
    if (method f = owner_method(x, x->p_bang, csym_bang))
        fn_cast<void *(*)(object *)>(f)(x->p_owner);
    else
        misunderstood(x, csym_bang);
}

void proxy_int(t_proxy *x, t_atom_long n)
{
    passage p(x);
    if (method f = owner_method(x, x->p_int, csym_int))
        fn_cast<void *(*)(object *, t_atom_long)>(f)(x->p_owner, n);
    else
        misunderstood(x, csym_int);
}

void proxy_float(t_proxy *x, double f)
{
    passage p(x);
    if (method m = owner_method(x, x->p_float, csym_float))
        fn_cast<void *(*)(object *, double)>(m)(x->p_owner, f);
    else
        misunderstood(x, csym_float);
}

void proxy_list(t_proxy *x, symbol *s, long ac, atom *av)
{
    passage p(x);
    if (method f = owner_method(x, x->p_list, csym_list))
        fn_cast<void *(*)(object *, symbol *, long, atom *)>(f)(x->p_owner, s, ac, av);
    else
        typedmess(x->p_owner, s, static_cast<short>(ac), av);
}

void proxy_anything(t_proxy *x, symbol *s, long ac, atom *av)
{
    passage p(x);
    // With a map, the mapped method gets the selector as an argument: "set 1" under map foo calls
    // foo with (set, 1, atoms). Without one, the owner is sent "set" itself.
    if (x->p_anythingmap)
        object_method(x->p_owner, x->p_anythingmap, s, ac, av);
    else
        typedmess(x->p_owner, s, static_cast<short>(ac), av);
}

void proxy_anythingmap(t_proxy *x, symbol *s)
{
    x->p_anythingmap = s;
}

bool owner_has(object *owner, symbol *s)
{
    method f = zgetfn(owner, s);
    // A look-up can give nullfn, a placeholder that counts here as having no method.
    return f && f != PLIX_METHOD(nullfn);
}

// Gives 0 when the owner can take type, 1 when it cannot; a null type passes.
long proxy_checkin(t_proxy *x, symbol *type)
{
    object *o = x->p_owner;
    if (!type || owner_has(o, type) || owner_has(o, csym_anything))
        return 0;
    // Numbers and lists pass if the owner has either number method: float is accepted by an owner
    // with only "int", while bang to that owner gives 1.
    if ((type == csym_list || type == csym_float || type == csym_int) && (owner_has(o, csym_int) || owner_has(o, csym_float)))
        return 0;
    return 1;
}

void proxy_freefn(t_proxy *)
{
}

// The part shared by all the makers: a proxy with its methods looked up but no inlet yet, which
// the caller attaches. Null when the class is missing, the owner is not valid or allocation fails.
t_proxy *proxy_make(void *owner, long id, long *stuffloc)
{
    if (proxy_initclass() != 0 || !obex_private::valid(owner))
        return nullptr;
    t_proxy *x = static_cast<t_proxy *>(object_alloc(s_proxy_class));
    if (!x)
        return nullptr;
    object *o = static_cast<object *>(owner);
    x->p_owner = o;
    x->p_index = id;
    x->p_stuffloc = stuffloc;
    // Should a table change during the look-ups, the count kept here is already out of date and
    // owner_method looks up again. Read afterwards, it would pass off an old method as current.
    x->p_tables = obex_private::g_method_tables.load(std::memory_order_acquire); // before the look-ups
    x->p_int = zgetfn(o, csym_int);
    x->p_bang = zgetfn(o, csym_bang);
    x->p_float = zgetfn(o, csym_float);
    x->p_list = zgetfn(o, csym_list);
    x->p_anythingmap = nullptr;
    x->p_inlet = nullptr;
    if (stuffloc)
        *stuffloc = 0;
    // Set on the class, so it holds for every object of it, including those that have no proxy.
    object_class(o)->c_flags |= CLASS_FLAG_USES_PROXIES;
    return x;
}

} // namespace

extern "C" {

long proxy_initclass(void)
{
    static std::once_flag once;
    // Runs once even if class_new fails: later calls do not retry and keep returning -1.
    std::call_once(once, [] {
        plixclass *c = class_new("proxy", nullptr, PLIX_METHOD(proxy_freefn), sizeof(t_proxy), nullptr, 0);
        if (!c)
            return;
        class_addmethod(c, PLIX_METHOD(proxy_bang), "bang", 0);
        class_addmethod(c, PLIX_METHOD(proxy_int), "int", A_LONG, 0);
        class_addmethod(c, PLIX_METHOD(proxy_float), "float", A_FLOAT, 0);
        class_addmethod(c, PLIX_METHOD(proxy_list), "list", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(proxy_anything), "anything", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(proxy_anythingmap), "anythingmap", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(proxy_checkin), "checkin", A_CANT, 0);
        class_register(csym_nobox, c);
        s_proxy_class = c;
    });
    return s_proxy_class ? 0 : -1;
}

void *proxy_new(void *owner, long id, long *stuffloc)
{
    t_proxy *x = proxy_make(owner, id, stuffloc);
    if (x)
        x->p_inlet = inlet4(owner, x, nullptr, nullptr);
    return x;
}

void *proxy_append(void *owner, long id, long *stuffloc)
{
    t_proxy *x = proxy_make(owner, id, stuffloc);
    if (x)
        x->p_inlet = inlet_append(static_cast<object *>(owner), &x->p_ob, nullptr, nullptr);
    return x;
}

void *proxy_insert(void *owner, long id, long *stuffloc, void *previous)
{
    t_proxy *x = proxy_make(owner, id, stuffloc);
    if (!x)
        return nullptr;
    // The place comes from the previous proxy's inlet, not from id; no existing index is
    // renumbered.
    t_inlet *after = previous ? static_cast<t_proxy *>(previous)->p_inlet : nullptr;
    x->p_inlet = inlet_insert_after(static_cast<object *>(owner), &x->p_ob, nullptr, nullptr, after);
    return x;
}

// Takes over an existing inlet by making the proxy its receiver. With a null inlet the proxy stays
// unattached until proxy_setinletptr.
void *proxy_new_forinlet(void *owner, long id, long *stuffloc, void *inlet)
{
    t_proxy *x = proxy_make(owner, id, stuffloc);
    if (x && inlet) {
        x->p_inlet = static_cast<t_inlet *>(inlet);
        inlet_to(x->p_inlet, &x->p_ob);
    }
    return x;
}

void *proxy_setinletptr(void *xv, void *inlet)
{
    t_proxy *x = static_cast<t_proxy *>(xv);
    if (!x)
        return nullptr;
    t_inlet *previous = x->p_inlet;
    // The old inlet goes back to the owner before the new one is taken, so passing the same inlet
    // again still ends with the proxy as its receiver. A null inlet just detaches.
    if (previous)
        inlet_to(previous, x->p_owner);
    x->p_inlet = static_cast<t_inlet *>(inlet);
    if (x->p_inlet)
        inlet_to(x->p_inlet, &x->p_ob);
    return previous;
}

void *proxy_getinletptr(void *x)
{
    return x ? static_cast<t_proxy *>(x)->p_inlet : nullptr;
}

void proxy_delete(void *xv)
{
    t_proxy *x = static_cast<t_proxy *>(xv);
    if (!x)
        return;
    // The inlet goes first, since it still names the proxy as its receiver. An inlet detached
    // earlier with proxy_setinletptr is left alone.
    if (x->p_inlet)
        inlet_delete(x->p_inlet);
    x->p_inlet = nullptr;
    freeobject(&x->p_ob);
}

long proxy_getinlet(object *owner)
{
    using namespace ports_private;
    t_proxy *active = t_proxy_active;
    if (!active || !ports_private::has_ports(owner))
        return 0;
    // The innermost message may belong to another object, so the active proxy must be the receiver
    // of one of this owner's inlets. The thread's number is returned rather than p_index, because
    // proxy_enteroutlet_formaster may have set it to 0.
    for (t_inlet *in = owner->o_inlet; in; in = in->i_next)
        if (in->i_receiver == &active->p_ob)
            return t_proxy_inlet;
    return 0;
}

// Hides the inlet number while the owner sends: for inlet 2 it returns 2 and proxy_getinlet gives
// 0 until proxy_exitoutlet_formaster gets that 2 back on the same thread. A result of 0 means
// nothing was changed.
long proxy_enteroutlet_formaster(object *owner)
{
    using namespace ports_private;
    long n = proxy_getinlet(owner);
    if (n)
        t_proxy_inlet = 0;
    return n;
}

void proxy_exitoutlet_formaster(object *owner, long n)
{
    using namespace ports_private;
    // Restores only while the active proxy is one of this owner's, so another object's number is
    // not overwritten.
    if (n && t_proxy_active && t_proxy_active->p_owner == owner)
        t_proxy_inlet = n;
}

} // extern "C"
