/*
** Object creation and freeing: allocation with the header, extra table and box bindings; making objects by
** name from raw or typed arguments; values; and freeobject's fixed order of release. The magic word is set
** at allocation and cleared just before the block is released. The freeing counter changes by atomic adds.
*/
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/invariants.h"
#include "kernel/attributes/objattr.h"

#include "kernel/containers/dictionary.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/newest.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/ptrargs_private.h"
#include "kernel/services/post.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/memory/sysrecord.h"
#include "kernel/kernel_private.h"

#include <algorithm>
#include <cassert>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

extern "C" {
// Carries an instance through its whole life. A by-name call finds the class and runs its
// constructor, the typed form first folding the arguments into a dictionary when the class asks
// for one; constructors get their block from object_alloc, and freeobject takes it apart again.
// Some context reaches constructors outside the argument list: a per-thread pending subclass, the
// flag declared here, and the s_thing slots of a few symbols, so these have to be set before the
// call and consumed or restored around it. Extra tables need the object model to be started before
// object_alloc runs.
char g_jnewobj_fresh_poundb = 0;
object *g_plix_newest = nullptr;
}

namespace {

// Holds one pending subclass, not a stack: object_alloc clears it on use, and nested callers have
// to save it with the getter and put it back. Being per thread, it cannot redirect an allocation
// on another thread.
thread_local plixclass *t_inheritance = nullptr;
// Counts frees under way across the threads, nested ones included; tiny objects are not counted.
std::atomic<int32_t> s_freeing{0};

// The search starts at the superclass, so a class is not in its own chain and allocating the
// pending subclass itself is not redirected.
bool in_chain(plixclass *sub, plixclass *c)
{
    for (plixclass *k = sub ? sub->c_superclass : nullptr; k; k = k->c_superclass)
        if (k == c)
            return true;
    return false;
}

object *scheduler_of(object *x)
{
    return reinterpret_cast<object *>(scheduler_fromobject(x));
}

/* Frees the head of a port list until it is empty; each port unlinks itself when freed. */
template <typename Port>
void free_ports(Port *object::*head, object *x)
{
    while (x->*head) {
        Port *p = x->*head;
        freeobject(reinterpret_cast<object *>(p));
        if (x->*head == p)
            break; // a port that did not unlink itself would loop forever
    }
}

/* Instance attributes first, then the class's, then the class hook. */
object *find_attr(object *x, symbol *name)
{
    return object_attr_get(x, name);
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- allocation */

plixclass *class_inheritance_stack_get(void)
{
    return t_inheritance;
}

void class_inheritance_stack_set(plixclass *c)
{
    t_inheritance = c;
}

void object_zero(void)
{
}

void object_zero_do(object *x)
{
    plixclass *c = object_class(x);
    if (!c)
        return;
    // The clearing starts behind the header, which object_alloc has already filled: with a 32-byte
    // header and a c_size of 200, bytes 32 to 199 are cleared.
    const size_t header = c->c_tiny ? sizeof(tinyobject) : sizeof(object);
    if (c->c_size > header)
        std::memset(reinterpret_cast<char *>(x) + header, 0, c->c_size - header);
}

void *object_alloc(plixclass *c)
{
    if (!c)
        return nullptr;
    bool force_zero = false;
    if (t_inheritance && in_chain(t_inheritance, c)) {
        // A superclass constructor fills in the subclass instance being built.
        c = t_inheritance;
        // Cleared at once, so objects the superclass constructor makes later get their own class.
        // Zeroing is forced even under CLASS_FLAG_NOZERO, because that constructor does not know
        // the subclass's fields.
        t_inheritance = nullptr;
        force_zero = true;
    }
    // Measured after the possible swap, so the block has the subclass's size; it is never smaller
    // than the header.
    const size_t header = c->c_tiny ? sizeof(tinyobject) : sizeof(object);
    const size_t size = c->c_size > header ? c->c_size : header;
    object *x = reinterpret_cast<object *>((c->c_flags & kernel_private::CLASS_FLAG_RECORDS) ? sysmem_newrecord(size)
                                                                                         : sysmem_newptr(size));
    if (!x)
        return nullptr;
    newest_countallocation();
    // Entry 0 holds the marker word and the class record, so objects point at entry 1 and class_of
    // steps back by one.
    x->o_messlist = c->c_messlist + 1;
    x->o_magic = OB_MAGIC;
    if (!c->c_tiny) {
        x->o_inlet = nullptr;
        x->o_outlet = nullptr;
    }
    // A record comes from the allocator already cleared: clearing it again cost every dictionary entry, text
    // and atom array a second pass over its bytes.
    if ((!(c->c_flags & CLASS_FLAG_NOZERO) || force_zero) && !(c->c_flags & kernel_private::CLASS_FLAG_RECORDS))
        object_zero_do(x);
#if PLIX_INVARIANTS
    if (c->c_flags & kernel_private::CLASS_FLAG_RECORDS) {
        const char *body = reinterpret_cast<const char *>(x) + header;
        assert(std::all_of(body, body + (size - header), [](char b) { return b == 0; }) && "a record comes cleared");
    }
#endif
    if (!obex_started()) {
        cpost("trying to do this too early\n");
        return x;
    }
    // Has to follow the clearing, which would wipe the table pointer.
    if (c->c_obexoffset > 0)
        *reinterpret_cast<t_hashtab **>(reinterpret_cast<char *>(x) + c->c_obexoffset) = obex_table_new();
    if (c->c_tiny && c->c_obexoffset <= 0)
        return x;
    // The box bindings are the main thread's, where patchers are built: an object another thread makes
    // meanwhile belongs to no patcher and must leave the fresh-box flag to the box being made.
    if ((c->c_flags & CLASS_FLAG_BOX) && newest_isconstructionthread()) {
        if (csym_pound_P->s_thing)
            object_obex_storeflags(x, csym_pound_P, csym_pound_P->s_thing, 0);
        if (g_jnewobj_fresh_poundb && !(c->c_flags & CLASS_FLAG_UIOBJECT))
            object_obex_storeflags(x, csym_pound_B, csym_pound_B->s_thing, 0);
        // One box uses up the flag, even a UI object that takes no binding from it, so boxes made
        // while this one is being built are not tied to the same s_thing.
        g_jnewobj_fresh_poundb = 0;
    }
    if (c->c_flags & CLASS_FLAG_PARAMETER)
        g_obex_seams.object_parameter_alloc(x);
    return x;
}

/* ---------------------------------------------------------------- making by name */

void *object_new_imp(void *ns, void *classname, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                     void *p7, void *p8)
{
    plixclass *c = class_findbyname(static_cast<symbol *>(ns), static_cast<symbol *>(classname));
    if (!c || !c->c_newmess || !c->c_newmess->m_fun)
        return nullptr;
    return ptrargs::call(c->c_newmess->m_fun, p1, p2, p3, p4, p5, p6, p7, p8);
}

void *(object_new)(symbol *ns, symbol *classname, ...)
{
    va_list ap;
    va_start(ap, classname);
    void *r = ptrargs::forward<8>(object_new_imp, ap, (void *)ns, (void *)classname);
    va_end(ap);
    return r;
}

void *object_new_typed(symbol *ns, symbol *classname, long ac, atom *av)
{
    return object_new_typed_flags(ns, classname, ac, av, 0);
}

void *object_new_typed_flags(symbol *ns, symbol *classname, long ac, atom *av, long flags)
{
    using namespace obex_private;
    plixclass *c = class_findbyname(ns, classname);
    messlist *m = c ? c->c_newmess : nullptr;
    if (!m)
        return nullptr;
    // An A_CANT constructor is not meant to be called from typed atoms directly, so its typed
    // wrapper under "new" is used when there is one.
    if (m->m_type[0] == A_CANT) {
        messlist *w = class_typedwrapper_get(c, csym_new);
        if (w)
            m = w;
    }
    object *receiver = csym_pound_N->s_thing;
    if (!(c->c_flags & CLASS_FLAG_NEWDICTIONARY))
        return typedmess_fun(receiver, m, c->c_sym, static_cast<short>(ac), av);

    // Becomes 1 when the dictionary is a clone made for this call; one handed in by the caller
    // stays the caller's and is not freed below.
    char madehere = 0;
    void *dict = object_dictionary_fromnewargs(newest_constructionpatcher(), c, ac, av, flags, &madehere);
    if (!dict)
        return nullptr;
    atom a;
    a.a_type = A_OBJ;
    a.a_w.w_obj = static_cast<object *>(dict);
    const bool ui = c->c_flags & CLASS_FLAG_UIOBJECT;
    // Saved and put back so that a UI object made inside another's constructor leaves the outer
    // one's dictionary in place.
    object *saved = csym_pound_D->s_thing;
    if (ui)
        csym_pound_D->s_thing = static_cast<object *>(dict);
    void *r = typedmess_fun(receiver, m, c->c_sym, 1, &a);
    if (ui)
        csym_pound_D->s_thing = saved;
    if (madehere && valid(dict))
        freeobject(static_cast<object *>(dict));
    return r;
}

void *object_dictionaryarg(long ac, atom *av)
{
    if (ac > 0 && av && atomisdictionary(av))
        return av[0].a_w.w_obj;
    return nullptr;
}

// The dictionary is the caller's own from av[0], a clone of the patcher's overriding prototype, or
// a clone of the class's prototype; the remaining arguments are then written into it. Null means
// that no dictionary could be had, and *madehere is then 0.
void *object_dictionary_fromnewargs(object *patcher, plixclass *c, long ac, atom *av, long flags,
                                    char *madehere)
{
    if (madehere)
        *madehere = 0;
    if (!c)
        return nullptr;
    void *dict = object_dictionaryarg(ac, av);
    const bool passed = dict != nullptr;
    if (passed) {
        g_obex_seams.dictionary_copyunique_defaults(dict, c);
    } else if (patcher) {
        object *over = static_cast<object *>(object_method(patcher, ksym_getoverriddenprototype, c));
        atom probe;
        atom_setobj(&probe, over);
        if (over && atomisdictionary(&probe)) {
            dict = dictionary_clone(reinterpret_cast<t_dictionary *>(over));
        } else {
            dict = class_cloneprototype(c);
            // flag 1: the patcher is referred to, never freed with the dictionary
            if (dict)
                dictionary_appendobject_flags(static_cast<t_dictionary *>(dict), csym_pound_P, patcher,
                                              DICTIONARY_FLAG_REF);
        }
    } else {
        dict = class_cloneprototype(c);
    }
    if (!dict)
        return nullptr;
    if (passed) {
        ac--;
        av++;
    }
    if (ac > 0) {
        method stdargs = class_method(c, ksym_stdargs);
        if (stdargs != PLIX_METHOD(method_false)) {
            // Plain arguments end where the attribute arguments begin: with four arguments and the
            // attribute part starting at index 2, n is 2. Bit 0 of flags or
            // CLASS_FLAG_DO_STDARGS_ALL hands over all four.
            long n = ac;
            if (!(flags & 1) && !(c->c_flags & CLASS_FLAG_DO_STDARGS_ALL))
                n = attr_args_offset(static_cast<short>(ac), av);
            stdargs(dict, c->c_sym, (void *)(t_ptr_int)n, av);
        }
        // Gets the full list, and after stdargs, so its entries are written last.
        attr_args_dictionary(dict, static_cast<short>(ac), av);
    }
    if (!passed && madehere)
        *madehere = 1;
    return dict;
}

/* ---------------------------------------------------------------- values */

t_plixerr object_getvalueof(void *x, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    return (t_plixerr)(t_ptr_int)object_method(x, csym_getvalueof, ac, av);
}

t_plixerr object_setvalueof(void *x, long ac, atom *av)
{
    if (!x || !av)
        return PLIX_ERR_INVALID_PTR;
    t_plixerr r = (t_plixerr)(t_ptr_int)object_method(x, csym_setvalueof, ac, av);
    // Sent after the handler has run, so a listener that reads the value back finds the outcome; a
    // failure code in r does not hold the notice back.
    object_notify(x, csym_setvalueof, nullptr);
    return r;
}

t_plixerr object_getvalueof_ext(void *x, long *ac, atom **av, void *extra)
{
    if (!x || !ac || !av)
        return PLIX_ERR_INVALID_PTR;
    // nullfn stands for no handler; the plain message is then sent and extra is dropped.
    method f = zgetfn(static_cast<object *>(x), ksym_getvalueof_ext);
    if (f && f != PLIX_METHOD(nullfn))
        return (t_plixerr)(t_ptr_int)object_method(x, ksym_getvalueof_ext, ac, av, extra);
    return (t_plixerr)(t_ptr_int)object_method(x, csym_getvalueof, ac, av);
}

t_plixerr object_setvalueof_ext(void *x, long ac, atom *av, void *extra)
{
    if (!x || !av)
        return PLIX_ERR_INVALID_PTR;
    method f = zgetfn(static_cast<object *>(x), ksym_setvalueof_ext);
    t_plixerr r;
    if (f && f != PLIX_METHOD(nullfn))
        r = (t_plixerr)(t_ptr_int)object_method(x, ksym_setvalueof_ext, ac, av, extra);
    else
        r = (t_plixerr)(t_ptr_int)object_method(x, csym_setvalueof, ac, av);
    // Listeners hear the same name whichever handler ran.
    object_notify(x, csym_setvalueof, nullptr);
    return r;
}

t_plixerr object_getvalueof_default(void *x, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    char text[255];
    // An obex_tester gives "object (obex_tester)"; a longer text is cut to 254 characters and
    // still ended with a zero.
    std::snprintf(text, sizeof text, "object (%s)", object_classname(x)->s_name);
    if (!*av || *ac == 0) {
        *av = reinterpret_cast<atom *>(sysmem_newptr(sizeof(atom)));
        if (!*av)
            return PLIX_ERR_OUT_OF_MEM;
    }
    *ac = 1;
    (*av)[0].a_type = A_SYM;
    (*av)[0].a_w.w_sym = gensym(text);
    return PLIX_ERR_NONE;
}

t_plixerr object_attr_getvalueof(void *xv, symbol *name, long *ac, atom **av)
{
    using namespace obex_private;
    object *x = static_cast<object *>(xv);
    if (!valid(x))
        return PLIX_ERR_GENERIC;
    object *attr = find_attr(x, name);
    if (!attr && g_obex_seams.isnewex(x)) {
        // From here on x is the object inside the box, so the target is looked up on it as well.
        x = g_obex_seams.jbox_get_object(x);
        attr = valid(x) ? find_attr(x, name) : nullptr;
    }
    if (!attr)
        return PLIX_ERR_GENERIC;
    object *target = static_cast<object *>(object_attr_gettarget(x, name));
    method getter = (method)object_method(attr, csym_getmethod, csym_get);
    if (!getter || !target)
        return PLIX_ERR_GENERIC;
    return (t_plixerr)(t_ptr_int)getter(target, attr, ac, av);
}

void *object_clone(void *x)
{
    return object_method(x, ksym_object_clone);
}

/* ---------------------------------------------------------------- freeing */

t_plixerr object_free(void *x)
{
    if (!x || !static_cast<object *>(x)->o_messlist)
        return PLIX_ERR_INVALID_PTR;
    // PLIX_ERR_NONE means that the request was passed on; freeobject may still hold the object
    // back.
    freeobject(static_cast<object *>(x));
    return PLIX_ERR_NONE;
}

// Objects that are not boxes get null, which freeobject later passes to scheduler_freelock_leave
// just the same.
void *freeobject_lock_enter(object *x)
{
    plixclass *c = object_class(x);
    if (!c || !(c->c_flags & CLASS_FLAG_BOX))
        return nullptr;
    return scheduler_freelock_enter(scheduler_of(x));
}

long within_freeobject(void)
{
    return s_freeing.load(std::memory_order_relaxed);
}

// An invalid object, a refusal by object_release_canfree or a nonzero object_unregister ends the
// call with the object left as an object. Past those points the free functions run while the magic
// word is still set, so the object counts as valid to them; its table, ports and block go
// afterwards.
void freeobject(object *x)
{
    using namespace obex_private;
    if (!valid(x)) {
        post("freeobject: %lx: bad object", (unsigned long)x);
        return;
    }
    plixclass *c = object_class(x);
    const bool tiny = c && c->c_tiny;
    void *region = nullptr;
    object *sched = nullptr;
    bool hastable = false;
    if (!tiny) {
        // References, registration, listeners and console lines all live in the extra table: an object
        // without one (most containers and their entries) has none of them to release, and nothing before
        // the unregistering can give it one.
        hastable = object_obex_get(x) != nullptr;
        if (hastable) {
            // Refused before the notice, the lock and the counter, so there is nothing to undo.
            if (!object_release_canfree(x))
                return;
            obex_quickref *qr = obex_private::quickref_of(x);
            if (qr && (qr->q_flags & OBEX_QR_CONSOLE))
                g_obex_seams.consolepurge(x);
            object_notify(x, ksym_willfree, nullptr);
        }
        // Only boxes take the scheduler's lock. A scheduler's owner keeps it in its own table, so an object
        // without one owns none and runs on the global scheduler: it is asked for only if needed below.
        if (c && (c->c_flags & CLASS_FLAG_BOX))
            region = freeobject_lock_enter(x);
        // Looked up while the table exists: the ownership test near the end runs after the table
        // is gone.
        if (hastable)
            sched = scheduler_of(x);
#if PLIX_INVARIANTS
        else
            assert(!(scheduler_ownerof(scheduler_of(x)) == x) &&
                   "an object that owns a scheduler keeps it in its table");
#endif
        s_freeing.fetch_add(1);
        if (hastable && object_unregister(x) != 0) {
            // The object lives on, so the counter and the lock are given back here.
            s_freeing.fetch_sub(1);
            scheduler_freelock_leave(region);
            return;
        }
    }
    // Subclass first, so its free function can still use what the superclass owns. A class without
    // one is passed over: an obex_tester_subclass goes straight on to the tester's.
    for (plixclass *k = c; k; k = k->c_superclass)
        if (k->c_freefun)
            k->c_freefun(x);
    if (!tiny) {
        if (t_hashtab *t = object_obex_get(x)) {
            if (!hastable) // its free function gave it a table
                sched = scheduler_of(nullptr);
            // The flags live in a record hanging from the table, so both purges come before the
            // table is freed.
            auto *qr = static_cast<obex_quickref *>(t->reserved);
            if (qr && (qr->q_flags & OBEX_QR_CLOCKS))
                scheduler_purgefreed(sched, x);
            if (qr && (qr->q_flags & OBEX_QR_QELEMS))
                sched_purgeqelems(x);
            object_obex_free_internal(x);
        }
        s_freeing.fetch_sub(1);
        // Left before the scheduler is freed, as the lock was taken on it. An object that merely
        // runs on a scheduler without owning it leaves it alone.
        scheduler_freelock_leave(region);
        if (sched && scheduler_ownerof(sched) == x)
            object_free(sched);
        // Ports outlast the free functions, which may still use them.
        free_ports(&object::o_outlet, x);
        free_ports(&object::o_inlet, x);
        eventcontext_purge(x);
    }
    // Keeps the symbol from pointing at a released block.
    if (csym_pound_X->s_thing == x)
        csym_pound_X->s_thing = nullptr;
    if (!(c && (c->c_flags & kernel_private::CLASS_FLAG_CONTAINED)))
        newest_forget(x);
#if PLIX_INVARIANTS
    else
        assert(newest_get() != x && "a contained record is never the newest object");
#endif
    x->o_magic = 0;
    // Must match the choice in object_alloc, so that a block goes back to the allocator it came
    // from. c can still be read here because the class record is not part of x's block.
    if (c && (c->c_flags & kernel_private::CLASS_FLAG_RECORDS))
        sysmem_freerecord(x);
    else
        sysmem_freeptr(x);
}

} // extern "C"
