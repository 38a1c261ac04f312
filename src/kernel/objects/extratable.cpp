/*
** Extra-table helpers, the container and cloning. The quick-reference record mirrors "attributes" and "time"
** and alone holds "#P", "#B" and "#S"; every store keeps the two in step. A container stands first in its
** owner's inlet list for as long as it carries a table or the owner lives, and is freed with that list.
*/
#include "kernel/objects/extratable.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/registry/notify.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"

#include <climits>
#include <cstring>
#include <mutex>

namespace {

// Stays null until obex_container_init has built and registered the class; obex_container_new
// tests it to decide whether that still has to be done.
plixclass *s_container_class = nullptr;

/* The first server in a client's list, or null. */
object *first_server(obex_quickref *qr)
{
    if (qr->q_servercount <= 0)
        return nullptr;
    // q_servers has two shapes: with a count of 1 it is the server object itself, and from 2
    // upwards it is a linklist of servers. The count must be read before the pointer is cast.
    if (qr->q_servercount == 1)
        return static_cast<object *>(qr->q_servers);
    return static_cast<object *>(linklist_getindex(static_cast<t_linklist *>(qr->q_servers), 0));
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- storing and looking up */

t_hashtab *object_obex_enforce(void *xv)
{
    using namespace obex_private;
    object *x = static_cast<object *>(xv);
    if (!valid(x))
        return nullptr;
    if (t_hashtab *t = object_obex_get(x))
        return t;
    plixclass *c = object_class(x);
    // A negative offset means the class takes no table, a positive one is the table's place in the
    // instance, and 0 sends it to the container in the inlet list. A tiny object has no inlet
    // list, so a tiny class needs a positive offset.
    if (!c || c->c_obexoffset < 0 || (c->c_tiny && c->c_obexoffset <= 0))
        return nullptr;
    t_hashtab *t = obex_table_new();
    if (!t)
        return nullptr;
    // The table is read back to prove that it really landed in x. If it did not, nothing else
    // would own it, so it is freed here.
    if (object_obex_set(x, t) != 0 || object_obex_get(x) != t) {
        obex_free(t);
        return nullptr;
    }
    return t;
}

// Creates the table on first use. A record-only key skips the hashtab and goes just to its slot in
// the quick-reference record, while a mirrored key that is also hashed is written to both.
t_plixerr object_obex_storeflags(void *x, symbol *key, object *val, long flags)
{
    using namespace obex_private;
    t_hashtab *t = object_obex_enforce(x);
    if (!t)
        return PLIX_ERR_GENERIC;
    t_plixerr r = PLIX_ERR_NONE;
    if (!record_only(key))
        r = hashtab_storeflags(t, key, val, flags);
    auto *qr = static_cast<obex_quickref *>(t->reserved);
    if (qr && mirrored(key))
        *record_slot(qr, key) = val;
    return r;
}

t_plixerr object_obex_storelong(void *x, symbol *key, t_atom_long val)
{
    // The number travels in the pointer itself: 5 is stored as the pointer value 5, and
    // object_obex_lookuplong casts it back to 5. OBJ_FLAG_DATA marks it as plain data, because
    // treating it as an object would dereference address 5.
    return object_obex_storeflags(x, key, reinterpret_cast<object *>((t_ptr_int)val), OBJ_FLAG_DATA);
}

t_plixerr object_obex_storesym(void *x, symbol *key, symbol *val)
{
    return object_obex_storeflags(x, key, reinterpret_cast<object *>(val), OBJ_FLAG_DATA);
}

t_plixerr object_obex_lookuplong(void *x, symbol *key, t_atom_long *val)
{
    // Starting from null gives *val a defined value even when the lookup fails. A stored 0 and a
    // missing key can look alike there, so callers must test the result code.
    object *o = nullptr;
    t_plixerr r = object_obex_lookup(x, key, &o);
    if (val)
        *val = (t_atom_long)(t_ptr_int)o;
    return r;
}

t_plixerr object_obex_lookupsym(void *x, symbol *key, symbol **val)
{
    object *o = nullptr;
    t_plixerr r = object_obex_lookup(x, key, &o);
    if (val)
        *val = reinterpret_cast<symbol *>(o);
    return r;
}

t_plixerr object_obex_chuck(void *x, symbol *key)
{
    using namespace obex_private;
    t_hashtab *t = object_obex_get(x);
    if (!t)
        return PLIX_ERR_GENERIC;
    // A record-only key was never put in the hashtab, so it reports success whether or not its
    // slot held anything.
    t_plixerr r = record_only(key) ? (t_plixerr)PLIX_ERR_NONE : hashtab_chuckkey(t, key);
    auto *qr = static_cast<obex_quickref *>(t->reserved);
    if (qr && mirrored(key))
        *record_slot(qr, key) = nullptr;
    return r;
}

// Works on two levels: the extra table maps a category to an inner table, which is keyed by name.
// A null name or csym_all removes the whole category; any other name removes one entry and leaves
// the inner table in place, even if it is now empty.
t_plixerr object_sticky_clear(void *x, symbol *category, symbol *name)
{
    t_hashtab *t = object_obex_get(x);
    object *table = nullptr;
    if (!t || hashtab_lookup(t, category, &table) != 0 || !table)
        return PLIX_ERR_GENERIC;
    if (name && name != csym_all)
        return hashtab_delete(reinterpret_cast<t_hashtab *>(table), name);
    return hashtab_delete(t, category);
}

t_plixerr object_obex_dumpout(void *x, symbol *s, long argc, atom *argv)
{
    object *out = nullptr;
    t_plixerr r = object_obex_lookup(x, csym_dumpout, &out);
    if (r != 0 || !out)
        return r;
    // A value that is not an outlet is passed over quietly: r is 0 at this point, so the caller
    // sees no error although nothing was sent.
    if (object_classname(out) != csym_outlet)
        return r;
    // 32767 atoms still pass. 32768 would turn into a negative count in the cast to short below.
    if (argc < 0 || argc > SHRT_MAX) // an outlet carries at most a short's count of atoms
        return PLIX_ERR_GENERIC;
    // 1 when the outlet's delivery ran, 0 when the stack guard let nothing through.
    return (t_plixerr)(t_ptr_int)outlet_anything(reinterpret_cast<t_outlet *>(out), s, (short)argc, argv);
}

/* ---------------------------------------------------------------- releasing */

void object_obex_free(void *)
{
}

void obex_free(t_hashtab *t)
{
    if (!t)
        return;
    // These entries are taken out before freeobject disposes of the table, so its cleanup cannot
    // reach the objects they name.
    hashtab_chuckkey(t, csym_dumpout);
    hashtab_chuckkey(t, csym_pound_P);
    hashtab_chuckkey(t, csym_pound_B);
    if (t->reserved) {
        sysmem_freeptr(t->reserved);
        t->reserved = nullptr;
    }
    freeobject(&t->ob);
}

// Detaches x from its servers while the record that lists them still exists, then frees the table
// and clears the reference x holds to it, so that later lookups do not reach freed memory.
void object_obex_free_internal(object *x)
{
    using namespace obex_private;
    t_hashtab *t = object_obex_get(x);
    if (!t)
        return;
    if (!valid(t)) {
        cpost("object_obex_free: %lx: bad obex object\n", (unsigned long)t);
        return;
    }
    auto *qr = static_cast<obex_quickref *>(t->reserved);
    if (qr && qr->q_servercount > 0) {
        if (g_plix_debug)
            post("warning: object %p was freed but was still attached to %d registered object(s)", (void *)x,
                 (int)qr->q_servercount);
        // The region is held over the whole loop, so code that takes the same lock cannot alter
        // the server list between passes.
        critical_enter(nullptr);
        while (qr->q_servercount > 0) {
            const t_atom_long before = qr->q_servercount;
            // Fetched anew on each pass because detaching can change the shape of q_servers. With
            // two servers the count goes from 2 to 1, the list gives way to a bare object, and the
            // next pass brings it to 0.
            object *server = first_server(qr);
            if (!server)
                break;
            if (object_detach_byptr(x, server) != 0 || qr->q_servercount == before)
                object_detach_removeserver(x, server);   // the server is no longer registered
            // Neither call lowered the count, so another pass would pick the same server forever.
            if (qr->q_servercount == before)
                break;
        }
        // Reached with servers left only if the loop stopped early. At a count of 1 there is no
        // list to dispose of, just the server itself.
        if (qr->q_servercount >= 2)
            linklist_chuck(static_cast<t_linklist *>(qr->q_servers));
        qr->q_servers = nullptr;
        qr->q_servercount = 0;
        critical_exit(nullptr);
    }
    obex_free(t);
    object_obex_set(x, nullptr);
}

/* ---------------------------------------------------------------- the container */

t_obex_container *obex_container_new(object *owner)
{
    // The class is built on first demand. The new container records its owner but is not yet
    // linked; object_obex_set_sneaky puts it in the inlet list.
    if (!s_container_class && obex_container_init() != 0)
        return nullptr;
    auto *x = static_cast<t_obex_container *>(object_alloc(s_container_class));
    if (!x)
        return nullptr;
    x->oc_receiver = nullptr;
    x->oc_owner = owner;
    x->oc_type = nullptr;
    x->oc_method = nullptr;
    x->oc_next = nullptr;
    x->oc_connections = nullptr;
    x->oc_flags = 0;
    x->oc_obex = nullptr;
    return x;
}

void obex_container_free(t_obex_container *x)
{
    using namespace obex_private;
    if (x->oc_obex) {
        t_hashtab *t = x->oc_obex;
        // Cleared before the table is freed, so that a lookup made during obex_free finds no table
        // instead of a half-freed one.
        x->oc_obex = nullptr;
        obex_free(t);
    }
    object *owner = x->oc_owner;
    if (!valid(owner))
        return;
    // Unlink from the owner's inlet list: every entry there shares the container's layout up to oc_next.
    struct inlet **link = &owner->o_inlet;
    // Walking the address of each link lets the head and later entries be unlinked alike. If the
    // container is first and inlet A follows, link is still &owner->o_inlet, which then becomes A.
    // A container that was never linked ends the walk at null.
    while (*link && *link != reinterpret_cast<struct inlet *>(x))
        link = &reinterpret_cast<t_obex_container *>(*link)->oc_next;
    if (*link)
        *link = x->oc_next;
}

long obex_container_init(void)
{
    static std::once_flag once;
    // The body runs once even if threads race here. A failed class_new is not tried again: later
    // calls also return -1.
    std::call_once(once, [] {
        plixclass *c = class_new("obex_container", PLIX_METHOD(obex_container_new), PLIX_METHOD(obex_container_free),
                                 sizeof(t_obex_container), nullptr, A_CANT, 0);
        if (!c)
            return;
        // Set before registration, since class tables are read-only afterwards. Being tiny also
        // makes object_obex_set_sneaky refuse to hang a container on a container.
        c->c_tiny = 1;
        class_register(csym_nobox, c);
        s_container_class = c;
    });
    return s_container_class ? 0 : -1;
}

t_hashtab *object_obex_get_sneaky(object *x)
{
    // Looks at the first inlet entry only, so the container must stay at the head. x must be
    // non-null and have a full header, not a tiny one.
    auto *first = reinterpret_cast<t_obex_container *>(x->o_inlet);
    return first ? first->oc_obex : nullptr;
}

// Each step loads what the next one has to read: 0 the object, 1 the container, 2 the table, 3 and
// above the quick-reference record. Call them in rising order with other work in between; a later
// step called alone gives the same result but waits for memory.
void object_obex_prefetch(void *xv, long step)
{
    auto *x = static_cast<object *>(xv);
    if (!x)
        return;
    if (step <= 0) {
        __builtin_prefetch(x);
        return;
    }
    plixclass *c = object_class(x);
    if (!c || c->c_tiny || c->c_obexoffset < 0)
        return;
    // The table is found at the class's offset in x, or through the container first in x's inlet list.
    if (step == 1) {
        if (c->c_obexoffset == 0 && x->o_inlet)
            __builtin_prefetch(x->o_inlet);
        return;
    }
    t_hashtab *t = c->c_obexoffset > 0 ? *reinterpret_cast<t_hashtab **>(reinterpret_cast<char *>(x) + c->c_obexoffset)
                                       : object_obex_get_sneaky(x);
    if (!t)
        return;
    if (step == 2)
        __builtin_prefetch(t);
    else if (t->reserved)
        __builtin_prefetch(t->reserved);
}

void object_obex_prefetchkey(void *xv, symbol *key, long level)
{
    auto *x = static_cast<object *>(xv);
    plixclass *c = x ? object_class(x) : nullptr;
    if (!c || c->c_tiny || c->c_obexoffset < 0 || !key)
        return;
    t_hashtab *t = c->c_obexoffset > 0 ? *reinterpret_cast<t_hashtab **>(reinterpret_cast<char *>(x) + c->c_obexoffset)
                                       : object_obex_get_sneaky(x);
    hashtab_prefetchkey(t, key, level);
}

t_plixerr object_obex_set_sneaky(void *xv, t_hashtab *table)
{
    using namespace obex_private;
    object *x = static_cast<object *>(xv);
    plixclass *c = object_class(x);
    if (!valid(x) || !c || c->c_tiny)
        return PLIX_ERR_GENERIC;
    auto *first = reinterpret_cast<t_obex_container *>(x->o_inlet);
    if (!first) {
        // Clearing a table that was never there must not create a container.
        if (!table)
            return PLIX_ERR_NONE;
        if (!(first = obex_container_new(x)))
            return PLIX_ERR_GENERIC;
        x->o_inlet = reinterpret_cast<struct inlet *>(first);
    } else if (table && first->oc_obex) {
        error("object_obex_set_sneaky: already existing outlet object %s for %s",
              object_classname(first->oc_obex)->s_name, object_classname(x)->s_name);
        return PLIX_ERR_GENERIC;
    }
    first->oc_obex = table;
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- cloning */

long class_clonable(plixclass *c)
{
    if (!c)
        return 0;
    // class_method answers method_false for an absent method, not null, so that is the value to
    // compare with.
    return class_method(c, ksym_object_clone) != PLIX_METHOD(method_false);
}

long object_clonable(void *x)
{
    return class_clonable(object_class(x));
}

t_plixerr object_clone_attr_fun(t_hashtab_entry *e, void *clone)
{
    if (!e || !e->value)
        return PLIX_ERR_GENERIC;
    object *copy = static_cast<object *>(object_method(e->value, ksym_object_clone));
    if (!copy)
        return PLIX_ERR_GENERIC;
    return object_addattr(clone, copy);
}

// The copy is shallow: pointers in the instance data end up shared by x and its clone, so a class
// that owns memory through them needs its own clone method.
void *object_clone_generic(void *xv)
{
    using namespace obex_private;
    object *x = static_cast<object *>(xv);
    plixclass *c = object_class(x);
    if (!valid(x) || !c)
        return nullptr;
    auto *clone = static_cast<object *>(object_alloc(c));
    if (!clone)
        return nullptr;
    // Copy the instance but keep the clone's own header: for classes without a slot its extra table rides
    // first in its inlet list, and its inlet and outlet lists start empty.
    t_hashtab *own = c->c_obexoffset > 0 ? object_obex_get(clone) : nullptr;
    // Only bytes past the header are copied. With a 32-byte header and a c_size of 80, that is 48
    // bytes starting at offset 32.
    const size_t header = c->c_tiny ? sizeof(tinyobject) : sizeof(object);
    if (c->c_size > header)
        std::memcpy(reinterpret_cast<char *>(clone) + header, reinterpret_cast<char *>(x) + header,
                    c->c_size - header);
    // The memcpy has just put x's table pointer in this slot. Restoring the clone's own, which may
    // be null, keeps two objects from freeing one table.
    if (c->c_obexoffset > 0)
        *reinterpret_cast<t_hashtab **>(reinterpret_cast<char *>(clone) + c->c_obexoffset) = own;
    object *attrs = nullptr;
    object_obex_lookup(x, csym_attributes, &attrs);
    // The clone needs a table before attributes can be added. Of the extra table only these are
    // carried over, each as its own copy; one that cannot be cloned does not make the whole call
    // fail.
    if (attrs && hashtab_getsize(reinterpret_cast<t_hashtab *>(attrs)) > 0 && object_obex_enforce(clone))
        hashtab_funall(reinterpret_cast<t_hashtab *>(attrs), PLIX_METHOD(object_clone_attr_fun), clone);
    return clone;
}

} // extern "C"
