/*
** Subclassing and class stacks. A super call sets the object's class stack to the superclass for this thread
** around the call and restores the value it read, so nested super calls walk up the chain and unwind to 0.
** The stack lives in a thread-specific "class_stack" attribute of the object; an object that cannot carry
** instance attributes keeps it in a per-thread table instead.
*/
#include "kernel/objects/subclass.h"

#include "kernel/symbols/atom.h"
#include "kernel/attributes/attr.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/objects/ptrargs_private.h"
#include "kernel/services/post.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/typedcall.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <unordered_map>

using obex_private::valid;

namespace {

// Set once by object_reference_init. While it is null, object_reference_new makes nothing and
// answers null.
plixclass *s_reference_class;
// Keyed by the bare object address. An entry is there only while the stack is set to a class:
// setting null erases it, so a later object at the same address does not inherit a stale class.
thread_local std::unordered_map<void *, plixclass *> t_fallback_stack;

symbol *sym_class_stack()
{
    return ksym_class_stack;
}

// Finds the attribute in the object's own attribute table, not among its class's attributes. With
// make false nothing is created, so reading the stack leaves the object unchanged. A null answer
// sends both callers to the per-thread table.
object *stack_attr(void *x, bool make)
{
    object *table = nullptr;
    object *a = nullptr;
    if (!object_obex_lookup(x, csym_attributes, &table) && table)
        hashtab_lookup(reinterpret_cast<t_hashtab *>(table), sym_class_stack(), &a);
    if (a || !make)
        return a;
    a = attribute_threadspecific_new("class_stack", csym_long, static_cast<long>(ATTRFLAG_NOUSERSET), nullptr,
                                     nullptr);
    if (!a)
        return nullptr;
    // A non-zero result means the object did not take the attribute, so it still belongs to this
    // function and must be freed here.
    if (object_addattr(x, a)) {
        freeobject(a);
        return nullptr;
    }
    return a;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- class stack */

plixclass *object_class_stack_get(void *x)
{
    // An invalid object gives null, the same answer as an unset stack, so callers that fall back
    // to the object's class must test validity themselves.
    if (!valid(x))
        return nullptr;
    object *a = stack_attr(x, false);
    if (!a) {
        // find is used rather than operator[], which would insert a null entry for every object
        // that is merely asked about.
        auto it = t_fallback_stack.find(x);
        return it == t_fallback_stack.end() ? nullptr : it->second;
    }
    atom v;
    // With a count of 1 and a non-null pointer the getter can answer in the local atom. The test
    // below frees the result only if the getter put another block in its place.
    long ac = 1;
    atom *av = &v;
    object_method(a, csym_get, x, &ac, &av);
    plixclass *c = ac > 0 ? reinterpret_cast<plixclass *>((t_ptr_int)atom_getlong(av)) : nullptr;
    if (av != &v)
        sysmem_freeptr(av);
    return c;
}

t_plixerr object_class_stack_set(void *x, plixclass *c)
{
    // The attribute is made only for a non-null class. Clearing an object that never had one goes
    // to the fallback branch, where erase does nothing if there is no entry.
    if (!valid(x))
        return PLIX_ERR_INVALID_PTR;
    // Set through the attribute's own setter: a super call is not a user edit, so nothing is notified.
    object *a = stack_attr(x, c != nullptr);
    if (!a) {
        if (c)
            t_fallback_stack[x] = c;
        else
            t_fallback_stack.erase(x);
        return PLIX_ERR_NONE;
    }
    // The class pointer travels as an integer in a long atom. Null is stored as 0, which
    // object_class_stack_get turns back into null.
    atom v;
    atom_setlong(&v, (t_atom_long)(t_ptr_int)c);
    object_method(a, csym_set, x, 1, &v);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- deriving */

t_plixerr class_subclass(plixclass *p, plixclass *c)
{
    // Copies from p into c at the time of the call. Methods or attributes added to p afterwards do
    // not reach c.
    if (!p || !c)
        return PLIX_ERR_INVALID_PTR;
    c->c_superclass = p;
    c->c_tiny = p->c_tiny;
    c->c_noinlet = p->c_noinlet;
    // This overwrites c's flags instead of merging them, so flags such as those of class_set_ui
    // must be set on c after deriving.
    c->c_flags = p->c_flags;
    // The extra table is found at the same offset in both classes, so c's instance structure has
    // to begin with p's layout.
    c->c_obexoffset = p->c_obexoffset;
    // A constructor or free function that c already has is kept; only an empty slot takes p's.
    if (c->c_newmess && !c->c_newmess->m_fun && p->c_newmess)
        c->c_newmess->m_fun = p->c_newmess->m_fun;
    if (!c->c_freefun)
        c->c_freefun = p->c_freefun;
    symbol *derived = ksym_derived;
    for (long i = 2; i < p->c_messcount && p->c_messlist[i].m_sym; i++) {
        messlist m = p->c_messlist[i]; // the table may move while methods are added to c
        const char *t = m.m_type;
        // All seven type slots are passed, then a literal 0, so the variadic list is terminated
        // even when every slot holds a code.
        class_addmethod(c, m.m_fun, m.m_sym->s_name, t[0], t[1], t[2], t[3], t[4], t[5], t[6], 0);
        object *cmo = class_getmethod_object(c, m.m_sym);
        if (!cmo)
            continue;
        object *pmo = class_getmethod_object(p, m.m_sym);
        object *ptable = nullptr;
        // The superclass method's own attributes are carried over to the copy, then a "derived"
        // attribute holding p's name is added to it.
        if (pmo && !object_obex_lookup(pmo, csym_attributes, &ptable) && ptable)
            object_attrhash_apply(cmo, reinterpret_cast<t_hashtab *>(ptable));
        atom a;
        atom_setsym(&a, p->c_sym);
        object *attr = attribute_new_atoms("derived", csym_symbol, 0, 1, &a);
        if (attr && object_addattr(cmo, attr))
            freeobject(attr); // method objects without an extra table keep no attributes
        (void)derived;
    }
    if (p->c_attributes) {
        long n = 0;
        symbol **keys = nullptr;
        hashtab_getkeys(p->c_attributes, &n, &keys);
        for (long i = 0; i < n; i++) {
            // Each attribute is cloned so that the two classes do not share one attribute object,
            // and a later change to c's copy leaves p's alone.
            object *a = class_attr_get(p, keys[i]);
            object *copy = a ? static_cast<object *>(object_clone(a)) : nullptr;
            if (copy)
                class_addattr(c, copy);
        }
        sysmem_freeptr(keys);
    }
    return PLIX_ERR_NONE;
}

void *class_super_construct_imp(plixclass *c, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6, void *p7,
                                void *p8)
{
    if (!c || !c->c_superclass)
        return nullptr;
    // If the class being built derives directly from c, it stays on the stack; otherwise c is put
    // there. With A the parent of B and B the parent of C, C's constructor calls with C and sets
    // C. B's constructor then calls with B, sees that C's superclass is B, and leaves C in place,
    // so A's constructor still runs with C as the class being built.
    plixclass *saved = class_inheritance_stack_get();
    if (!saved || saved->c_superclass != c)
        class_inheritance_stack_set(c);
    plixclass *p = c->c_superclass;
    // The constructor is taken from the class registered under p's namespace and name, not from p
    // itself. A superclass with no recorded namespace, or not registered there, gives null.
    symbol *ns = static_cast<symbol *>(class_extra_lookup(p, ksym_namespace));
    plixclass *found = ns ? class_findbyname(ns, p->c_sym) : nullptr;
    void *r = nullptr;
    if (found && found->c_newmess && found->c_newmess->m_fun)
        r = ptrargs::call(found->c_newmess->m_fun, p1, p2, p3, p4, p5, p6, p7, p8);
    // Reached whether or not a constructor ran, so the thread's earlier value comes back in both
    // cases.
    class_inheritance_stack_set(saved);
    return r;
}

// The parentheses keep the macro of the same name from expanding here. A caller that bypasses the
// macro must pass eight pointer-sized arguments, because forward<8> reads all eight; the macro
// pads with zeros.
void *(class_super_construct)(plixclass *c, ...)
{
    va_list ap;
    va_start(ap, c);
    void *r = ptrargs::forward<8>(class_super_construct_imp, ap, c);
    va_end(ap);
    return r;
}

void *object_super_method_imp(object *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                              void *p7, void *p8)
{
    // An unset stack means the object's own class. For an x of class C, with parent B and
    // grandparent A, the first super call reads null, looks in B and sets B. A super call from
    // inside that method reads B, looks in A and sets A. On return the stack goes back to B, then
    // to null.
    plixclass *before = object_class_stack_get(x);
    plixclass *cur = before ? before : (valid(x) ? object_class(x) : nullptr);
    plixclass *sup = cur ? cur->c_superclass : nullptr;
    object *mo = sup ? class_getmethod_object(sup, s) : nullptr;
    method fn = mo ? method_object_getmethod(reinterpret_cast<method_object *>(mo)) : nullptr;
    // An invalid object, a class without a superclass and a missing method all end here, before
    // the stack has been changed, so there is nothing to restore.
    if (!fn) {
        error("object_super_method: no super class or method for %s", s ? s->s_name : "(null)");
        return nullptr;
    }
    object_class_stack_set(x, sup);
    void *r = ptrargs::call(fn, x, p1, p2, p3, p4, p5, p6, p7, p8);
    // Restores the value that was read, not cur. Writing cur would leave the outermost call with
    // the object's class stored instead of an unset stack.
    object_class_stack_set(x, before);
    return r;
}

void *(object_super_method)(object *x, symbol *s, ...)
{
    va_list ap;
    va_start(ap, s);
    void *r = ptrargs::forward<8>(object_super_method_imp, ap, x, s);
    va_end(ap);
    return r;
}

void *object_this_method_imp(object *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                             void *p7, void *p8)
{
    // Looks in the class the stack names, without moving it. Inside a super call this finds the
    // superclass's version of a method even if the object's own class overrides it.
    plixclass *before = object_class_stack_get(x);
    plixclass *cur = before ? before : (valid(x) ? object_class(x) : nullptr);
    object *mo = cur ? class_getmethod_object(cur, s) : nullptr;
    method fn = mo ? method_object_getmethod(reinterpret_cast<method_object *>(mo)) : nullptr;
    if (!fn) {
        error("object_this_method: no method for %s", s ? s->s_name : "(null)");
        return nullptr;
    }
    return ptrargs::call(fn, x, p1, p2, p3, p4, p5, p6, p7, p8);
}

void *(object_this_method)(object *x, symbol *s, ...)
{
    va_list ap;
    va_start(ap, s);
    void *r = ptrargs::forward<8>(object_this_method_imp, ap, x, s);
    va_end(ap);
    return r;
}

/* ---------------------------------------------------------------- symbols */

long symbol_compare(symbol *a, symbol *b)
{
    // Null sorts first: a null a gives 1 whatever b is, and only a non-null a against a null b
    // gives 0. Equal names give 1.
    if (!a || !b)
        return a ? 0 : 1;
    return std::strcmp(a->s_name, b->s_name) <= 0 ? 1 : 0;
}

t_plixerr symbolarray_sort(long ac, symbol **av)
{
    if (ac <= 0 || !av)
        return PLIX_ERR_NONE;
    t_linklist *l = linklist_new();
    if (!l)
        return PLIX_ERR_GENERIC;
    // The list only borrows the symbols. They are written back to the caller's array in sorted
    // order before the list is discarded.
    linklist_flags(l, OBJ_FLAG_DATA);
    for (long i = 0; i < ac; i++)
        linklist_append(l, av[i]);
    linklist_sort(l, reinterpret_cast<t_cmpfn>(symbol_compare));
    for (long i = 0; i < ac; i++)
        av[i] = static_cast<symbol *>(linklist_getindex(l, i));
    linklist_chuck(l);
    return PLIX_ERR_NONE;
}

symbol *symbol_stripquotes(symbol *s)
{
    if (!s || !s->s_name)
        return s;
    size_t len = std::strlen(s->s_name);
    // Only one outer pair is removed, and only when both ends are quotes: "ab" with its quotes has
    // length 4 and gives the 2 characters between. A lone quote mark is its own first and last
    // character and gives the empty symbol.
    if (len == 0 || s->s_name[0] != '"' || s->s_name[len - 1] != '"')
        return s;
    std::string inner = len >= 2 ? std::string(s->s_name + 1, len - 2) : std::string();
    return gensym(inner.c_str());
}

/* ---------------------------------------------------------------- method objects */

method_object *method_object_new(method m, const char *name, ...)
{
    // Without a function or a name the type codes are not read, and the object is made from no
    // entry.
    if (!m || !name)
        return method_object_new_messlist(nullptr);
    messlist e;
    va_list ap;
    va_start(ap, name);
    obex_private::make_entry(&e, m, name, ap);
    va_end(ap);
    return method_object_new_messlist(&e);
}

method method_object_getmethod(method_object *x)
{
    return x ? x->mo_entry.m_fun : nullptr;
}

void method_object_setmethod(method_object *x, method m)
{
    // The super and this calls fetch the function from the method object each time, so a change
    // here applies from their next call.
    if (x)
        x->mo_entry.m_fun = m;
}

void method_object_free(method_object *)
{
}

t_plixerr attr_typedfun_set(void *x, void *attr, long ac, atom *av)
{
    if (!attr)
        return PLIX_ERR_INVALID_PTR;
    method_object *mo = reinterpret_cast<method_object *>(object_attr_getobj(attr, ksym_typedfun));
    // A missing method object is reported in the console only; the caller still gets
    // PLIX_ERR_NONE.
    if (!valid(mo)) {
        error("attr_typedfun_set: no method object");
        return PLIX_ERR_NONE;
    }
    object_method_typedfun(x, &mo->mo_entry, mo->mo_entry.m_sym, ac, av, nullptr);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- object references */

long object_reference_init(void)
{
    // Repeated calls succeed without registering the class again.
    if (s_reference_class)
        return 0;
    plixclass *c = class_new("object_reference", PLIX_METHOD(object_reference_new),
                             PLIX_METHOD(object_reference_free), sizeof(t_object_reference), nullptr, A_CANT, 0);
    if (!c)
        return -1;
    class_addmethod(c, PLIX_METHOD(object_reference_decorator), "decorator", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(object_clone_generic), "object_clone", A_CANT, 0);
    class_register(csym_nobox, c);
    s_reference_class = c;
    return 0;
}

object *object_reference_new(object *x)
{
    t_object_reference *r =
        s_reference_class ? static_cast<t_object_reference *>(object_alloc(s_reference_class)) : nullptr;
    if (r)
        r->ref = x;
    return r ? &r->ob : nullptr;
}

void object_reference_free(t_object_reference *)
{
}

object *object_reference_decorator(t_object_reference *x)
{
    return x ? x->ref : nullptr;
}

/* ---------------------------------------------------------------- class flags */

long class_is_box(plixclass *c)
{
    return c && (c->c_flags & CLASS_FLAG_BOX) ? 1 : 0;
}
long class_is_ui(plixclass *c)
{
    return c && (c->c_flags & CLASS_FLAG_UIOBJECT) ? 1 : 0;
}
long class_is_multitouch(plixclass *c)
{
    return c && (c->c_flags & CLASS_FLAG_MULTITOUCH) ? 1 : 0;
}
void class_set_ui(plixclass *c)
{
    if (c)
        c->c_flags |= CLASS_FLAG_UIOBJECT;
}
void class_set_multitouch(plixclass *c)
{
    if (c)
        c->c_flags |= CLASS_FLAG_MULTITOUCH;
}

/* ---------------------------------------------------------------- extra-table fields */

t_atom_long object_obex_flags_get(void *x)
{
    // An object without an extra-table record reads as having no flags set.
    obex_quickref *qr = obex_private::quickref_of(x);
    return qr ? qr->q_flags : 0;
}

static t_plixerr set_qr_flag(void *x, long flag, t_atom_long bit)
{
    if (!valid(x))
        return PLIX_ERR_GENERIC;
    // Makes the extra table on first use, even when the flag is being cleared.
    if (!object_obex_get(x)) {
        t_hashtab *t = obex_table_new();
        // The table is read back after storing, so an object that did not keep it counts as a
        // failure and the new table is freed here.
        if (!t || object_obex_set(x, t) || object_obex_get(x) != t) {
            if (t)
                obex_free(t);
            return PLIX_ERR_GENERIC;
        }
    }
    obex_quickref *qr = obex_private::quickref_of(x);
    if (!qr)
        return PLIX_ERR_GENERIC;
    if (flag)
        qr->q_flags |= bit;
    else
        qr->q_flags &= ~bit;
    return PLIX_ERR_NONE;
}

t_plixerr object_obex_needsschedpurge_set(void *x, long flag)
{
    return set_qr_flag(x, flag, OBEX_QR_CLOCKS);
}

t_plixerr object_obex_needsqueuepurge_set(void *x, long flag)
{
    return set_qr_flag(x, flag, OBEX_QR_QELEMS);
}

t_plixerr object_obex_needsconsolepurge_set(void *x, long flag)
{
    // Any thread (a posting thread marks its poster): the table is made as the deferred calls make theirs,
    // and the bit is set without losing another thread's bits.
    auto *o = static_cast<object *>(x);
    if (!o || o->o_magic != OB_MAGIC)
        return PLIX_ERR_GENERIC;
    obex_quickref *qr = obex_private::quickref_of(x);
    // The record is looked up again after the table has been made, since the first lookup found
    // none.
    if (!qr && (!object_obex_enforce(x) || !(qr = obex_private::quickref_of(x))))
        return PLIX_ERR_GENERIC;
    if (flag)
        __atomic_fetch_or(&qr->q_flags, (t_atom_long)OBEX_QR_CONSOLE, __ATOMIC_RELAXED);
    else
        __atomic_fetch_and(&qr->q_flags, ~(t_atom_long)OBEX_QR_CONSOLE, __ATOMIC_RELAXED);
    return PLIX_ERR_NONE;
}

t_atom_long object_obex_needsconsolepurge_get(void *x)
{
    // Answers the masked bit itself, so test it for non-zero rather than comparing it with 1.
    return object_obex_flags_get(x) & OBEX_QR_CONSOLE;
}

method object_obex_notify_get(void *x)
{
    obex_quickref *qr = obex_private::quickref_of(x);
    if (!qr) {
        method f = object_getmethod(x, csym_notify);
        // object_getmethod answers method_false for a missing method, which is turned into null so
        // that callers can test the result directly.
        return f == PLIX_METHOD(method_false) ? nullptr : f;
    }
    // The unknown marker is distinct from null. A cached null means the object was already found
    // to have no "notify", so the lookup is not repeated; a method added after that is not noticed
    // here.
    if (qr->q_notify == OBEX_NOTIFY_UNKNOWN) {
        method f = object_getmethod(x, csym_notify);
        qr->q_notify = f == PLIX_METHOD(method_false) ? nullptr : f;
    }
    return qr->q_notify;
}

/* ---------------------------------------------------------------- touching and validity */

t_plixerr object_attr_touch(void *x, symbol *name)
{
    object *a = object_attr_get(x, name);
    if (!a)
        return PLIX_ERR_GENERIC;
    // Marked before notifying, so a listener that checks the attribute during the notification
    // already finds it modified.
    object_attr_setmodified(x, a, name);
    object_notify(x, csym_attr_modified, a);
    return PLIX_ERR_NONE;
}

t_plixerr object_attr_touch_parse(void *x, const char *text)
{
    atom buf[256];
    // The count and pointer offer the local buffer of 256 atoms to the parser.
    long ac = 256;
    atom *av = buf;
    atom_setparse(&ac, &av, text);
    for (long i = 0; i < ac; i++)
        if (buf[i].a_type == A_SYM)
            object_attr_touch(x, buf[i].a_w.w_sym);
    // The result is the same whatever was touched, so it says nothing about success.
    return PLIX_ERR_GENERIC;
}

void *object_obex_quickref(void *)
{
    // Plug-ins once read the record directly; its layout is no longer theirs to see.
    warn("object_obex_quickref obsolete");
    return nullptr;
}

long object_isnogood(void *x)
{
    // The sense is inverted: 1 means the object cannot be used.
    return valid(x) ? 0 : 1;
}

} // extern "C"
