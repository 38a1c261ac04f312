/*
** Attribute access on objects. Look-up order is the object's own attributes, then its class's, then the
** class's "attr_get" hook (cached in the class record). Every set through object_attr_setvalueof records the
** attribute as modified in the setting object's own extra table ("modifiedattrs"), so the state of one
** instance never leaks to its siblings through a shared class attribute; instances of a class marked by
** class_attr_keepnomodified record nothing.
*/
#include "kernel/attributes/objattr.h"
#include "kernel/attributes/objattr_private.h"
#include "kernel/kernel_private.h"
#include "kernel/registry/registry.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/symbols/atom.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"
#include "kernel/symbols/typedcall.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <vector>

using obex_private::is_obex;
using obex_private::valid;

extern "C" {
}

namespace {

// A non-null marker lets a failed look-up be remembered. If null meant both "not sought yet" and
// "none", every access to an object whose class lacks the hook would run zgetfn again.
#define HOOK_NONE ((method)(t_ptr_int)-1)

// Null for an invalid object and for one that is not an obex, so callers can test the class alone
// and treat both as having no attributes.
plixclass *class_of(void *x)
{
    return valid(x) && is_obex(static_cast<object *>(x)) ? object_class(x) : nullptr;
}

// The extra table hands back every entry as an object pointer. The cast is right only for keys
// under which a hashtab was stored, so never ask this for ksym_modifiedattrs, whose entry is a
// plain memory block.
t_hashtab *obex_table(void *x, symbol *key)
{
    object *t = nullptr;
    if (object_obex_lookup(x, key, &t) || !t)
        return nullptr;
    return reinterpret_cast<t_hashtab *>(t);
}

object *instance_attr(void *x, symbol *name)
{
    t_hashtab *t = obex_table(x, csym_attributes);
    object *a = nullptr;
    if (t)
        hashtab_lookup(t, name, &a);
    return a;
}

/* The class's hook of that selector through its cache slot: 0 unknown, -1 none, else the function. */
method hook(plixclass *c, method *slot, void *x, symbol *sel)
{
    if (*slot == nullptr) {
        // The first object that asks decides for its whole class, because the slot lives in the
        // class record and nothing here resets it. Both null and nullfn count as having no such
        // method, so nullfn is never called as if it were a hook.
        method f = zgetfn(static_cast<object *>(x), sel);
        *slot = (f && f != PLIX_METHOD(nullfn)) ? f : HOOK_NONE;
    }
    (void)c;
    return *slot == HOOK_NONE ? nullptr : *slot;
}

uint64_t attr_flags(object *attr)
{
    return static_cast<uint64_t>((t_ptr_int)object_method(attr, csym_getflags));
}

/* ---- mutex objects */

struct t_mutex_object {
    // Must stay the first member: pointers to this struct and to object are cast into each other
    // both when the mutex is made and when it is locked.
    object ob;
    t_systhread_mutex mutex;
};

plixclass *s_mutex_class;
// Taken only while an object's attribute lock is being created, in object_attr_lock; locking an
// existing one does not touch it.
std::mutex s_lock_creation;

void *mutex_object_construct(long flags)
{
    t_mutex_object *m = static_cast<t_mutex_object *>(object_alloc(s_mutex_class));
    if (!m)
        return nullptr;
    // Cleared before the mutex is made, because a failure below goes through freeobject, whose
    // free function tests this field. An uninitialised value there would be passed to
    // systhread_mutex_free.
    m->mutex = nullptr;
    if (systhread_mutex_new(&m->mutex, flags) != 0) {
        freeobject(&m->ob);
        return nullptr;
    }
    return m;
}

void mutex_object_free(t_mutex_object *m)
{
    if (m->mutex)
        systhread_mutex_free(m->mutex);
}

/* ---- one-value reads */

bool read_one(void *x, symbol *s, atom *out)
{
    // On failure *out is left alone and false is returned, which the typed getters turn into 0 or
    // null. Of an attribute with several values only the first atom is given.
    if (!x || !s)
        return false;
    atom buf;
    // The getter is offered room for one atom on the stack, so a plain single value needs no
    // allocation. If av points elsewhere afterwards, the getter allocated its own atoms and they
    // are freed here.
    long ac = 1;
    atom *av = &buf;
    t_plixerr r = object_attr_getvalueof(x, s, &ac, &av);
    bool ok = !r && ac > 0 && av;
    if (ok)
        *out = av[0];
    if (av && av != &buf)
        sysmem_freeptr(av);
    return ok;
}

// Copies at most max converted values but returns the attribute's full count, so a caller can
// notice that its array was too short. With 5 values and max 3, three entries are written and 5 is
// returned; never use the result as the number of entries filled without comparing it with max.
template <typename T, typename Conv>
long get_array(void *x, symbol *s, long max, T *vals, Conv conv)
{
    if (!x || !s || !vals)
        return 0;
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(x, s, &ac, &av) || !av || ac <= 0) {
        sysmem_freeptr(av);
        return ac;
    }
    long n = std::min(ac, max);
    for (long i = 0; i < n; i++)
        vals[i] = conv(av + i);
    sysmem_freeptr(av);
    return ac;
}

/* Any count: a stack buffer for the common sizes, the heap beyond them. */
template <typename T, typename Make>
t_plixerr set_array(void *x, symbol *s, long count, T *vals, Make make)
{
    // A count of 0 is accepted and sets the attribute to an empty value; vals must still be
    // non-null. The atoms built below exist only until the setter returns.
    if (!x || !s || !vals || count < 0)
        return PLIX_ERR_GENERIC;
    atom stack[OBJATTR_ARRAY_STACK];
    atom *av = stack;
    if (count > OBJATTR_ARRAY_STACK) {
        av = reinterpret_cast<atom *>(sysmem_newptr(static_cast<t_ptr_size>(count) * sizeof(atom)));
        if (!av)
            return PLIX_ERR_OUT_OF_MEM;
    }
    for (long i = 0; i < count; i++)
        make(av + i, vals[i]);
    t_plixerr r = object_attr_setvalueof(x, s, count, av);
    if (av != stack)
        sysmem_freeptr(av);
    return r;
}

/* ---- filters */

t_plixerr install(void *attr, symbol *side, object *filter)
{
    // Accepts null so that callers can hand over the result of creating a filter without testing
    // it. From here on the filter belongs either to the attribute or to the failure branch, and
    // the caller must not use or free it.
    if (!filter)
        return PLIX_ERR_GENERIC;
    t_plixerr r = (t_plixerr)(t_ptr_int)object_method(attr, side, filter);
    if (r) {
        // Not installed: nobody else owns the filter.
        freeobject(filter);
        return PLIX_ERR_GENERIC;
    }
    return PLIX_ERR_NONE;
}

object *make_clip(void *attr, double scale, bool usescale, double min, double max, long usemin, long usemax)
{
    object *f = static_cast<object *>(object_new_imp(csym_nobox, csym_attr_filter_clip, 0, 0, 0, 0, 0, 0, 0, 0));
    if (!f)
        return nullptr;
    // The filter takes over the attribute's own type. The bounds are stored even when usemin or
    // usemax is 0; those two flags say whether they count. The scale is written only on request,
    // otherwise the filter keeps what it was created with.
    object_attr_setsym(f, csym_type, static_cast<symbol *>(object_method(attr, csym_gettype)));
    if (usescale) {
        object_attr_setfloat(f, csym_scale, scale);
        object_attr_setchar(f, ksym_usescale, 1);
    }
    object_attr_setfloat(f, csym_min, min);
    object_attr_setfloat(f, ksym_zod, max);
    object_attr_setchar(f, csym_usemin, static_cast<char>(usemin));
    object_attr_setchar(f, csym_usemax, static_cast<char>(usemax));
    return f;
}

t_plixerr add_clip(void *attr, symbol *side, double scale, bool usescale, double min, double max, long usemin,
                   long usemax)
{
    if (!attr)
        return PLIX_ERR_GENERIC;
    return install(attr, side, make_clip(attr, scale, usescale, min, max, usemin, usemax));
}

// The function pointer travels as the first creation argument of the filter object; ownership then
// follows install, as for clip filters.
t_plixerr add_proc(void *attr, symbol *side, method proc)
{
    if (!attr)
        return PLIX_ERR_GENERIC;
    object *f = static_cast<object *>(object_new_imp(csym_nobox, ksym_attr_filter_proc, (void *)proc, 0, 0, 0, 0, 0, 0, 0));
    return install(attr, side, f);
}

/* ---- dictionaries */

/* Each entry of a saved dictionary, as the key and its atom. */
struct funall_arg {
    void (*fn)(symbol *, atom *, void *);
    void *arg;
};

// Adapts the dictionary's entry callback to the simpler (key, atom, argument) form. The atom
// passed on is the entry's own and not a copy, so a callback that writes to it changes the
// dictionary.
void funall_entry(t_dictionary_entry *e, funall_arg *a)
{
    if (e)
        a->fn(e->key, &e->value, a->arg);
}

t_plixerr funall_atoms(void *d, void (*fn)(symbol *, atom *, void *), void *arg)
{
    funall_arg a{fn, arg};
    dictionary_funall(static_cast<t_dictionary *>(d), PLIX_METHOD(funall_entry), &a);
    return PLIX_ERR_NONE;
}

struct dictwalk {
    object *x;
};

// Applies one saved entry to the object through object_attr_setvalueof. Entries without a matching
// attribute, and those whose attribute carries ATTRFLAG_BOXATTR, are passed over silently;
// check_entry is the one that reports them.
void process_entry(symbol *key, atom *value, void *arg)
{
    object *x = static_cast<dictwalk *>(arg)->x;
    // These two keys have their own steps in attr_dictionary_process, the style before this walk
    // and parameter_enable after it, so handling them here would apply them twice.
    if (!key || !value || key == csym_style || key == csym_parameter_enable)
        return;
    object *attr = object_attr_get(x, key);
    if (!attr || (attr_flags(attr) & ATTRFLAG_BOXATTR))
        return;
    // By default the entry's atom is passed as a single value. An array is unpacked into separate
    // values, so an array of three numbers reaches the setter as ac 3; an attribute whose own
    // "atomarray" reads non-zero wants the array object itself and gets it as one atom.
    long ac = 1;
    atom *av = value;
    atom one;
    if (atomisatomarray(value) && !object_attr_getlong(attr, csym_atomarray)) {
        ac = 0;
        av = nullptr;
        atomarray_getatoms(static_cast<t_atomarray *>(atom_getobj(value)), &ac, &av);
        for (long i = 0; i < ac && av; i++)
            if (atomisstring(av + i))
                string_toatom(av + i);
    } else if (atomisstring(value)) {
        // The dictionary keeps its string: pass the symbol of its text.
        atom_setsym(&one, atom_getsym(value));
        av = &one;
    } else if (value->a_type == A_SYM && !value->a_w.w_sym) {
        // A symbol atom holding a null pointer is replaced by the empty name, so a setter never
        // receives a null symbol from a saved dictionary.
        atom_setsym(&one, csym_emptyname);
        av = &one;
    }
    object_attr_setvalueof(x, key, ac, av);
}

// Only reports: the walk goes on after a bad entry, so one pass lists all unknown names and
// attr_dictionary_check still returns 0.
void check_entry(symbol *key, atom *, void *arg)
{
    object *x = static_cast<dictwalk *>(arg)->x;
    if (!key || key == csym_pound_P)
        return;
    object *attr = object_attr_get(x, key);
    if (!attr || (attr_flags(attr) & ATTRFLAG_BOXATTR))
        object_error(x, "invalid attribute %s", key->s_name);
}

/* ---- defaults of the dirty test */

void *s_defaults;
bool s_defaults_sought;   // looked for once: a missing file is not searched for again on every dirty test
std::mutex s_defaults_lock;

// Loads the defaults file on the first call and keeps the dictionary for later ones. The lock is
// held during the search and the read, so threads arriving together wait for one load. Null means
// there are no defaults, and object_attr_getdirty then counts any modified attribute with a value
// as dirty.
void *defaults_dictionary()
{
    std::lock_guard<std::mutex> g(s_defaults_lock);
    if (!s_defaults && !s_defaults_sought) {
        s_defaults_sought = true;
        char name[512] = "transform-defaults.json";
        char found[512] = {0};
        short path = 0;
        if (g_attr_seams.locateanyfile(name, found, &path) == 0) {
            t_dictionary *d = nullptr;
            if (dictionary_read(found[0] ? found : name, path, &d) == 0)
                s_defaults = d;
        }
    }
    return s_defaults;
}

// A symbol with empty text is no "@" name, since its first character is the terminating zero. A
// number or an object never is one either.
bool is_at_name(const atom *a)
{
    return a->a_type == A_SYM && a->a_w.w_sym && a->a_w.w_sym->s_name[0] == '@';
}

long first_at(short ac, atom *av)
{
    for (long i = 0; i < ac; i++)
        if (is_at_name(av + i))
            return i;
    return ac;
}

/* Calls fn(name, count, values) for every "@" group in order. */
template <typename Fn>
void walk_groups(short ac, atom *av, Fn fn)
{
    if (!av || ac <= 0)
        return;
    // Atoms before the first "@" name are skipped. For 3 @size 10 20 @hidden the calls are
    // fn(size, 2, av + 2) and fn(hidden, 0, av + 5); in the second one the pointer is just past
    // the end, so fn must not read values when its count is 0.
    long i = first_at(ac, av);
    while (i < ac) {
        symbol *name = gensym(av[i].a_w.w_sym->s_name + 1);
        long start = ++i;
        while (i < ac && !is_at_name(av + i))
            i++;
        fn(name, i - start, av + start);
    }
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- look-up */

object *object_attr_get(void *x, symbol *name)
{
    plixclass *c = class_of(x);
    if (!c || !name)
        return nullptr;
    // The object's own attribute shadows a class attribute of the same name, which is what makes a
    // local copy take effect for one instance. The hook is asked only after both tables miss, so
    // it can add attributes but not replace them.
    object *a = instance_attr(x, name);
    if (a)
        return a;
    a = class_attr_get(c, name);
    if (a)
        return a;
    method h = hook(c, &c->c_attr_get, x, csym_attr_get);
    return h ? static_cast<object *>(h(x, name)) : nullptr;
}

void *object_attr_gettarget(void *x, symbol *name)
{
    // Gives the object the setter has to work on. Without a gettarget hook, or for something that
    // is no obex, that is x itself, so a non-null x without a hook never yields null.
    plixclass *c = class_of(x);
    if (!c)
        return x;
    method h = hook(c, &c->c_attr_gettarget, x, csym_attr_gettarget);
    return h ? h(x, name) : x;
}

t_plixerr object_attr_getnames(void *x, long *argc, symbol ***argv)
{
    plixclass *c = class_of(x);
    if (!c || !argc || !argv)
        return PLIX_ERR_INVALID_PTR;
    // Success without writing *argc or *argv, so the caller must set both to 0 beforehand. On the
    // path that builds the list below, both are written and the array belongs to the caller, who
    // frees it with sysmem_freeptr.
    if (c->c_flags & CLASS_FLAG_NOATTRIBUTES)
        return PLIX_ERR_NONE;
    method h = hook(c, &c->c_attr_getnames, x, csym_attr_getnames);
    if (h)
        return (t_plixerr)(t_ptr_int)h(x, argc, argv);
    long cn = 0, in = 0;
    symbol **ck = nullptr, **ik = nullptr;
    if (c->c_attributes)
        hashtab_getkeys(c->c_attributes, &cn, &ck);
    t_hashtab *it = obex_table(x, csym_attributes);
    if (it)
        hashtab_getkeys(it, &in, &ik);
    std::vector<symbol *> names(ck, ck + cn);
    // An instance attribute that shadows a class attribute is already in the list through the
    // class keys; adding only the others keeps each name single.
    for (long i = 0; i < in; i++)
        if (!c->c_attributes || !class_attr_get(c, ik[i]))
            names.push_back(ik[i]);
    sysmem_freeptr(ck);
    sysmem_freeptr(ik);
    *argc = static_cast<long>(names.size());
    *argv = nullptr;
    if (names.empty())
        return PLIX_ERR_NONE;
    *argv = reinterpret_cast<symbol **>(sysmem_newptr(names.size() * sizeof(symbol *)));
    if (!*argv) {
        *argc = 0;
        return PLIX_ERR_OUT_OF_MEM;
    }
    std::memcpy(*argv, names.data(), names.size() * sizeof(symbol *));
    return PLIX_ERR_NONE;
}

long object_attr_usercanset(void *x, symbol *name)
{
    object *a = object_attr_get(x, name);
    return a ? (long)(t_ptr_int)object_method(a, csym_usercanset) : 0;
}

long object_attr_usercanget(void *x, symbol *name)
{
    object *a = object_attr_get(x, name);
    return a ? (long)(t_ptr_int)object_method(a, csym_usercanget) : 0;
}

void object_attr_getdump(void *x, symbol *s, long, atom *)
{
    if (!valid(x) || !s || std::strlen(s->s_name) <= 3)
        return;
    // An object whose dumpout method is method_false would discard the answer, so the value is not
    // even read.
    if (object_getmethod(x, csym_dumpout) == PLIX_METHOD(method_false))
        return;
    // Drops the three letters "get": the message getcolor asks for the attribute color. The length
    // test above guarantees that at least one character remains. The value is read into memory of
    // its own and freed after it has been sent; an unreadable one is sent as an empty list.
    symbol *name = gensym(s->s_name + 3);
    long ac = 0;
    atom *av = nullptr;
    object_attr_getvalueof(x, name, &ac, &av);
    object_method(x, csym_dumpout, name, (t_ptr_int) static_cast<short>(ac), av);
    sysmem_freeptr(av);
}

/* ---------------------------------------------------------------- modified state */

namespace {

/* The names of an object's modified attributes: one memory block in its extra table ("modifiedattrs"), the
   names in the order first set. Boxes set a dozen attributes while they are made and forget them all at once
   (object_attr_cleanall), so the set is a plain array, and the entry goes when it is cleaned. */
struct attrmod_names {
    // Entries names[0] to names[count - 1] are in use and count never exceeds capacity. The array
    // is declared with one element but runs on to capacity elements, so allocate with
    // attrmod_bytes and never by sizeof.
    t_atom_long count;
    t_atom_long capacity;
    symbol *names[1];
};

constexpr t_atom_long kAttrmodFirstCapacity = 4;

/* Attributes of one object may be set from several threads: a set's reading, growing and replacing of the
   block is done under one of a few locks picked by the object's address (re-entered when a notice of the
   extra table sets an attribute of an object sharing the lock). */
constexpr size_t kAttrmodLocks = 16;

std::recursive_mutex s_attrmod_locks[kAttrmodLocks];

// The low six bits are dropped because aligned addresses hardly differ there. Addresses 0x1040 and
// 0x1080 shift to 65 and 66 and so pick locks 1 and 2. Two objects may share a lock, which costs
// waiting but not correctness.
size_t attrmod_stripe(const void *x)
{
    return (reinterpret_cast<uintptr_t>(x) >> 6) % kAttrmodLocks;
}

// Call with the object's stripe lock held and stop using the result once it is released: another
// thread adding a name may replace the block and free this one. The entry is raw memory, so no
// method may be sent to it.
attrmod_names *attrmod_of(void *x)
{
    object *o = nullptr;
    if (object_obex_lookup(x, ksym_modifiedattrs, &o) || !o)
        return nullptr;
    return reinterpret_cast<attrmod_names *>(o);
}

// A null set contains nothing. Comparing pointers is enough because equal names share one symbol.
bool attrmod_has(const attrmod_names *m, symbol *name)
{
    for (t_atom_long i = 0; m && i < m->count; i++)
        if (m->names[i] == name)
            return true;
    return false;
}

// Counts from the offset of the array, since sizeof would already include one name. With 8-byte
// counts and pointers, a capacity of 4 needs 16 + 32 = 48 bytes.
t_ptr_size attrmod_bytes(t_atom_long capacity)
{
    return (t_ptr_size)(offsetof(attrmod_names, names) + sizeof(symbol *) * (size_t)capacity);
}

} // namespace

// Affects sets made from now on; names already recorded stay until object_attr_cleanall. Instances
// with nothing recorded read as unmodified, and so object_attr_getdirty answers 0 for them.
void class_attr_keepnomodified(plixclass *c)
{
    if (c)
        c->c_flags |= kernel_private::CLASS_FLAG_NOMODIFIED;
}

long class_attr_keepsnomodified(const plixclass *c)
{
    return c && (c->c_flags & kernel_private::CLASS_FLAG_NOMODIFIED) ? 1 : 0;
}

// Adds the name to the object's own set once, however often the attribute is set. The attribute
// object may be null; it matters only for the flag that an instance attribute carries as well.
t_plixerr object_attr_setmodified(void *x, object *attr, symbol *name)
{
    if (!valid(x) || !name)
        return PLIX_ERR_GENERIC;
    if (class_attr_keepsnomodified(class_of(static_cast<object *>(x))))
        return PLIX_ERR_NONE;
    std::unique_lock<std::recursive_mutex> held(s_attrmod_locks[attrmod_stripe(x)]);
    attrmod_names *m = attrmod_of(x);
    if (!attrmod_has(m, name)) {
        // The capacity goes 4, 8, 16 and so on. A failed allocation or store leaves the old block
        // and its names as they were.
        if (!m || m->count == m->capacity) {
            // A larger block replaces the old one, which the table frees as it stores the new.
            const t_atom_long capacity = m ? m->capacity * 2 : kAttrmodFirstCapacity;
            auto *grown = reinterpret_cast<attrmod_names *>(sysmem_newptr(attrmod_bytes(capacity)));
            if (!grown)
                return PLIX_ERR_OUT_OF_MEM;
            grown->count = m ? m->count : 0;
            grown->capacity = capacity;
            // The names must be copied before the store below, which frees the old block. After
            // the store m is dangling, so it is pointed at the new block before the name is
            // appended.
            if (m)
                std::memcpy(grown->names, m->names, sizeof(symbol *) * (size_t)m->count);
            if (object_obex_storeflags(x, ksym_modifiedattrs, reinterpret_cast<object *>(grown), OBJ_FLAG_MEMORY)) {
                sysmem_freeptr(grown);
                return PLIX_ERR_GENERIC;
            }
            m = grown;
        }
        assert(m->count < m->capacity);
        m->names[m->count++] = name;
    }
    // The lock protects only the block of names. It is released before methods are sent to the
    // attribute, so their code does not run while other objects on the same stripe wait.
    held.unlock();
    // An attribute of this object alone carries the flag too; a class attribute never does.
    if (attr && instance_attr(x, name) == attr) {
        uint64_t f = attr_flags(attr);
        if (!(f & ATTRFLAG_MODIFIED))
            object_method(attr, csym_setflags, (t_ptr_int)(f | ATTRFLAG_MODIFIED));
    }
    return PLIX_ERR_NONE;
}

// The attribute argument is ignored: the answer comes from this object's names, as a flag on a
// shared class attribute could not tell instances apart.
long object_attr_ismodified(void *x, object *, symbol *name)
{
    std::lock_guard<std::recursive_mutex> held(s_attrmod_locks[attrmod_stripe(x)]);
    return attrmod_has(attrmod_of(x), name) ? 1 : 0;
}

t_plixerr object_attr_cleanall(void *x)
{
    if (!valid(x))
        return PLIX_ERR_GENERIC;
    {
        std::lock_guard<std::recursive_mutex> held(s_attrmod_locks[attrmod_stripe(x)]);
        // Deleting the entry forgets all names at once; the next set starts again with a block of
        // the first capacity. An object without a block is left untouched.
        t_hashtab *extras = attrmod_of(x) ? object_obex_get(x) : nullptr;
        if (extras)
            hashtab_delete(extras, ksym_modifiedattrs);
    }
    // The object's own attributes carry the modified flag besides the set of names, so both have
    // to be cleared. Class attributes are not visited because object_attr_setmodified never flags
    // them.
    t_hashtab *it = obex_table(x, csym_attributes);
    if (it) {
        long n = 0;
        symbol **keys = nullptr;
        hashtab_getkeys(it, &n, &keys);
        for (long i = 0; i < n; i++) {
            object *a = nullptr;
            hashtab_lookup(it, keys[i], &a);
            if (a)
                object_method(a, csym_setflags, (t_ptr_int)(attr_flags(a) & ~ATTRFLAG_MODIFIED));
        }
        sysmem_freeptr(keys);
    }
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- setting */

t_plixerr object_attr_setvalueof(void *xv, symbol *name, long ac, atom *av)
{
    object *x = static_cast<object *>(xv);
    if (!valid(x))
        return PLIX_ERR_GENERIC;
    object *box = nullptr;
    object *attr = object_attr_get(x, name);
    // A box of the newex kind stands in for the object inside it: when the box itself lacks the
    // attribute, the inner object is tried. From there on x is the inner object, which gets the
    // value and the modified mark, while box remembers who has to send the notice.
    if (!attr && g_obex_seams.isnewex(x)) {
        object *inner = g_obex_seams.jbox_get_object(x);
        attr = valid(inner) ? object_attr_get(inner, name) : nullptr;
        if (attr) {
            box = x;
            x = inner;
        }
    }
    if (!attr)
        return PLIX_ERR_GENERIC;
    // The setter may work on another object than the one named by the caller, but the modified
    // mark stays with x. The target gets its own notice only when it differs from x and no box is
    // involved, so no object notifies twice.
    object *target = static_cast<object *>(object_attr_gettarget(x, name));
    method setter = (method)object_method(attr, csym_getmethod, csym_set);
    if (!setter)
        return PLIX_ERR_GENERIC;
    // The setter's code is what the caller gets back, but the mark and the notices below do not
    // depend on it. The mark is made first, so a listener that asks about the modified state
    // during the notice already sees it.
    t_plixerr r = ((attr_setfn)(void *)setter)(target, attr, ac, av);
    object_attr_setmodified(x, attr, name);
    if (box) {
        object_notify(box, csym_attr_modified, attr);
    } else {
        object_notify(x, csym_attr_modified, attr);
        if (target != x)
            object_notify(target, csym_attr_modified, attr);
    }
    return r;
}

/* ---------------------------------------------------------------- typed one-value accessors */

t_atom_long object_attr_getlong(void *x, symbol *s)
{
    atom a;
    return read_one(x, s, &a) ? atom_getlong(&a) : 0;
}

t_plixerr object_attr_setlong(void *x, symbol *s, t_atom_long c)
{
    if (!x || !s)
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setlong(&a, c);
    return object_attr_setvalueof(x, s, 1, &a);
}

t_atom_float object_attr_getfloat(void *x, symbol *s)
{
    atom a;
    return read_one(x, s, &a) ? atom_getfloat(&a) : 0.0;
}

t_plixerr object_attr_setfloat(void *x, symbol *s, t_atom_float c)
{
    if (!x || !s)
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setfloat(&a, c);
    return object_attr_setvalueof(x, s, 1, &a);
}

symbol *object_attr_getsym(void *x, symbol *s)
{
    atom a;
    return read_one(x, s, &a) ? atom_getsym(&a) : nullptr;
}

t_plixerr object_attr_setsym(void *x, symbol *s, symbol *c)
{
    if (!x || !s)
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setsym(&a, c);
    return object_attr_setvalueof(x, s, 1, &a);
}

char object_attr_getchar(void *x, symbol *s)
{
    atom a;
    // Keeps the low byte and reads it as signed: 200 gives -56 and 300 gives 44.
    return read_one(x, s, &a) ? static_cast<char>(static_cast<signed char>(atom_getlong(&a) & 0xFF)) : 0;
}

t_plixerr object_attr_setchar(void *x, symbol *s, char c)
{
    if (!x || !s)
        return PLIX_ERR_GENERIC;
    atom a;
    // The cast fixes the stored number whatever the platform's plain char is: byte 0xFF is stored
    // as -1 and not as 255.
    atom_setlong(&a, static_cast<signed char>(c));
    return object_attr_setvalueof(x, s, 1, &a);
}

object *object_attr_getobj(void *x, symbol *s)
{
    atom a;
    return read_one(x, s, &a) ? static_cast<object *>(atom_getobj(&a)) : nullptr;
}

t_plixerr object_attr_setobj(void *x, symbol *s, object *o)
{
    if (!x || !s)
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setobj(&a, o);
    return object_attr_setvalueof(x, s, 1, &a);
}

/* ---------------------------------------------------------------- typed arrays */

long object_attr_getlong_array(void *x, symbol *s, long max, t_atom_long *vals)
{
    return get_array(x, s, max, vals, [](atom *a) { return atom_getlong(a); });
}
t_plixerr object_attr_setlong_array(void *x, symbol *s, long count, t_atom_long *vals)
{
    return set_array(x, s, count, vals, [](atom *a, t_atom_long v) { atom_setlong(a, v); });
}
long object_attr_getchar_array(void *x, symbol *s, long max, unsigned char *vals)
{
    // Unlike the single-value getter, the array form is unsigned: 200 stays 200, while 300 still
    // wraps to 44. Its setter likewise stores 0 to 255.
    return get_array(x, s, max, vals, [](atom *a) { return static_cast<unsigned char>(atom_getlong(a)); });
}
t_plixerr object_attr_setchar_array(void *x, symbol *s, long count, const unsigned char *vals)
{
    return set_array(x, s, count, vals, [](atom *a, unsigned char v) { atom_setlong(a, v); });
}
long object_attr_getfloat_array(void *x, symbol *s, long max, float *vals)
{
    return get_array(x, s, max, vals, [](atom *a) { return static_cast<float>(atom_getfloat(a)); });
}
t_plixerr object_attr_setfloat_array(void *x, symbol *s, long count, float *vals)
{
    return set_array(x, s, count, vals, [](atom *a, float v) { atom_setfloat(a, v); });
}
long object_attr_getdouble_array(void *x, symbol *s, long max, double *vals)
{
    return get_array(x, s, max, vals, [](atom *a) { return atom_getfloat(a); });
}
t_plixerr object_attr_setdouble_array(void *x, symbol *s, long count, double *vals)
{
    return set_array(x, s, count, vals, [](atom *a, double v) { atom_setfloat(a, v); });
}
long object_attr_getsym_array(void *x, symbol *s, long max, symbol **vals)
{
    return get_array(x, s, max, vals, [](atom *a) { return atom_getsym(a); });
}
t_plixerr object_attr_setsym_array(void *x, symbol *s, long count, symbol **vals)
{
    return set_array(x, s, count, vals, [](atom *a, symbol *v) { atom_setsym(a, v); });
}

/* ---------------------------------------------------------------- filters */

t_plixerr attr_addfilterset_clip(void *attr, double min, double max, long usemin, long usemax)
{
    return add_clip(attr, csym_filterset, 1.0, false, min, max, usemin, usemax);
}
t_plixerr attr_addfilterget_clip(void *attr, double min, double max, long usemin, long usemax)
{
    return add_clip(attr, csym_filterget, 1.0, false, min, max, usemin, usemax);
}
t_plixerr attr_addfilterset_clip_scale(void *attr, double scale, double min, double max, long usemin, long usemax)
{
    return add_clip(attr, csym_filterset, scale, true, min, max, usemin, usemax);
}
t_plixerr attr_addfilterget_clip_scale(void *attr, double scale, double min, double max, long usemin, long usemax)
{
    return add_clip(attr, csym_filterget, scale, true, min, max, usemin, usemax);
}
t_plixerr attr_addfilter_clip(void *attr, double min, double max, long usemin, long usemax)
{
    // Limits values on the way in only; reading returns what is stored. Use attr_addfilterget_clip
    // for a limit on the way out.
    return attr_addfilterset_clip(attr, min, max, usemin, usemax);
}
t_plixerr attr_addfilter_clip_scale(void *attr, double scale, double min, double max, long usemin, long usemax)
{
    // The set side scales and clips, the get side undoes the scale with the reciprocal. A scale of
    // 4 gives a get filter of 0.25. That one has both limits switched off, because the stored
    // value was already clipped when it was set, and it is added only when the set filter went in.
    t_plixerr r = attr_addfilterset_clip_scale(attr, scale, min, max, usemin, usemax);
    if (!r)
        r = attr_addfilterget_clip_scale(attr, 1.0 / scale, 0.0, 0.0, 0, 0);
    return r;
}
t_plixerr attr_addfilterset_proc(void *attr, method proc)
{
    return add_proc(attr, csym_filterset, proc);
}
t_plixerr attr_addfilterget_proc(void *attr, method proc)
{
    return add_proc(attr, csym_filterget, proc);
}

/* ---------------------------------------------------------------- "@" arguments */

long attr_args_offset(short ac, atom *av)
{
    // The result is also the number of plain arguments before the attributes: 1 2 @color 3 gives
    // 2. Without any "@" name all arguments are plain and ac comes back.
    if (!av || ac <= 0)
        return ac;
    for (long i = 0; i < ac; i++)
        if (is_at_name(av + i))
            return i;
    return ac;
}

// Each group is sent as a message named after the attribute, not through object_attr_setvalueof. A
// name the user may not set, or that does not exist, is reported and the remaining groups are
// still handled. A name without values is sent with count 0 and null.
void attr_args_process(void *x, short ac, atom *av)
{
    if (!valid(x))
        return;
    walk_groups(ac, av, [x](symbol *name, long n, atom *vals) {
        if (object_attr_usercanset(x, name))
            object_method(x, name, (t_ptr_int)n, n ? vals : nullptr);
        else
            error("%s: \"%s\" is not a valid attribute argument", object_classname(x)->s_name, name->s_name);
    });
}

// One value is stored as a single atom and several as a list. A name without values leaves no
// entry, so a bare @hidden is absent from the dictionary.
void attr_args_dictionary(void *d, short ac, atom *av)
{
    if (!d)
        return;
    walk_groups(ac, av, [d](symbol *name, long n, atom *vals) {
        if (n >= 2)
            dictionary_appendatoms(static_cast<t_dictionary *>(d), name, n, vals);
        else if (n == 1)
            dictionary_appendatom(static_cast<t_dictionary *>(d), name, vals);
    });
}

/* ---------------------------------------------------------------- saved dictionaries */

t_plixerr attr_dictionary_process(void *x, void *d)
{
    if (!valid(x) || !d)
        return PLIX_ERR_GENERIC;
    // The style comes before the entries, so where both touch an attribute the saved entry has the
    // last word.
    g_attr_seams.object_attr_style_process(x, d);
    dictwalk w{static_cast<object *>(x)};
    funall_atoms(d, process_entry, &w);
    object_attr_parameter_process(x, d);
    // Each entry went through object_attr_setvalueof and was marked as modified. Clearing the
    // marks last makes a freshly loaded object count as unmodified, so only later changes can be
    // dirty.
    object_attr_cleanall(x);
    return PLIX_ERR_NONE;
}

t_plixerr attr_dictionary_check(void *x, void *d)
{
    if (!valid(x) || !d)
        return PLIX_ERR_GENERIC;
    dictwalk w{static_cast<object *>(x)};
    return funall_atoms(d, check_entry, &w);
}

t_plixerr object_attr_parameter_process(void *x, void *d)
{
    // An object without this attribute or a dictionary without the entry is an ordinary case that
    // returns an error code; attr_dictionary_process ignores it.
    if (!d || !object_attr_get(x, csym_parameter_enable))
        return PLIX_ERR_GENERIC;
    t_dictionary *dict = static_cast<t_dictionary *>(d);
    if (!dictionary_hasentry(dict, csym_parameter_enable))
        return PLIX_ERR_GENERIC;
    return dictionary_getattribute(dict, csym_parameter_enable, csym_parameter_enable, static_cast<object *>(x));
}

/* ---------------------------------------------------------------- dirty state */

long atom_isdirty(atom *a, atom *def)
{
    // Two null pointers are equal and give 0, one alone gives 1. A string default is converted in
    // the atom the caller passed, so def must be writable.
    if (!a || !def)
        return a != def;
    if (atomisstring(def))
        string_toatom(def);
    // The default's type picks the comparison. The tolerance absorbs rounding from single
    // precision: 0.1 kept as a float differs by about 1.5e-9 and is not dirty, while 0.50001
    // against 0.5 differs by 1e-5 and is.
    if (def->a_type == A_FLOAT)
        return std::fabs(atom_getfloat(a) - def->a_w.w_float) > 1e-7 ? 1 : 0;
    // This default stands for any generated name, so no particular text is compared: every unique
    // symbol matches it, and an ordinary symbol or a number is dirty.
    if (def->a_type == A_SYM && def->a_w.w_sym == ksym_pound_uniqueid) {
        symbol *cur = a->a_type == A_SYM ? a->a_w.w_sym : nullptr;
        bool unique = cur && symbol_is_unique(cur);
        return unique ? 0 : 1;
    }
    return atom_equal(a, def) ? 0 : 1;
}

// Answers whether the value is worth saving as a change. An attribute never set on this object, or
// one without a value, is not dirty; a frozen one always is once modified. Otherwise the value is
// dirty unless it matches its default.
long object_attr_getdirty(void *x, symbol *name)
{
    void *defaults = defaults_dictionary();
    object *attr = object_attr_get(x, name);
    if (!attr || !object_attr_ismodified(x, attr, name))
        return 0;
    long ac = 0;
    atom *av = nullptr;
    object_attr_getvalueof(x, name, &ac, &av);
    if (ac <= 0 || !av) {
        sysmem_freeptr(av);
        return 0;
    }
    long dirty = 1;
    if (object_attr_frozen(x, name)) {
        dirty = 1;
    } else if (defaults) {
        object *sub = nullptr;
        object *aa = nullptr;
        long dc = 0;
        atom *dv = nullptr;
        // Defaults are found by class name, then attribute name, as an array of atoms. If any step
        // fails or the counts differ, say 4 values against 3, the result stays 1; with equal
        // counts the comparison stops at the first differing atom.
        if (!dictionary_getdictionary(static_cast<t_dictionary *>(defaults), object_classname(x), &sub) && sub &&
            !dictionary_getatomarray(reinterpret_cast<t_dictionary *>(sub), name, &aa) && aa &&
            !atomarray_getatoms(reinterpret_cast<t_atomarray *>(aa), &dc, &dv) && dv && dc == ac) {
            dirty = 0;
            for (long i = 0; i < ac && !dirty; i++)
                dirty = atom_isdirty(av + i, dv + i);
        }
    }
    sysmem_freeptr(av);
    return dirty;
}

/* ---------------------------------------------------------------- instance attributes, per-object methods */

t_plixerr object_deleteattr(void *x, symbol *name)
{
    if (!x || !name)
        return PLIX_ERR_INVALID_PTR;
    t_hashtab *t = obex_table(x, csym_attributes);
    if (!t)
        return PLIX_ERR_GENERIC;
    object *a = nullptr;
    hashtab_lookup(t, name, &a);
    // The notice goes out while the attribute is still in the table, so listeners receive an
    // attribute they can still query. A name that is not there sends no notice and still returns
    // 0.
    if (a)
        object_notify(x, ksym_attr_deleted, a);
    hashtab_delete(t, name);
    attr_epoch_advance();
    return PLIX_ERR_NONE;
}

// Unlike object_deleteattr this sends no notice and takes the entry out with hashtab_chuckkey.
t_plixerr object_chuckattr(void *x, symbol *name)
{
    if (!x || !name)
        return PLIX_ERR_INVALID_PTR;
    t_hashtab *t = obex_table(x, csym_attributes);
    if (!t)
        return PLIX_ERR_GENERIC;
    hashtab_chuckkey(t, name);
    attr_epoch_advance();
    return PLIX_ERR_NONE;
}

// The arguments after name are handed to make_entry to build the message entry. The method belongs
// to this one object, but the flag that announces it is set on the class and so is seen for all
// its instances.
t_plixerr object_addmethod(void *x, method m, const char *name, ...)
{
    plixclass *c = class_of(x);
    if (!c || !name)
        return PLIX_ERR_INVALID_PTR;
    c->c_flags |= CLASS_FLAG_OBJECT_METHOD;
    obex_private::method_tables_changed(); // what the object's look-ups give changes (connections keep methods)
    messlist entry;
    va_list ap;
    va_start(ap, name);
    obex_private::make_entry(&entry, m, name, ap);
    va_end(ap);
    method_object *mo = method_object_new_messlist(&entry);
    if (!mo)
        return PLIX_ERR_NONE;
    // Pending sticky method attributes are applied before the method is stored, so a look-up never
    // finds it without them.
    t_hashtab *sticky = obex_table(x, csym_sticky_method);
    if (sticky)
        object_attrhash_apply(mo, sticky);
    if (object_sticky(x, csym_methods, entry.m_sym, &mo->ob))
        freeobject(&mo->ob);
    return PLIX_ERR_NONE;
}

t_plixerr object_deletemethod(void *x, symbol *s)
{
    if (!x || !s)
        return PLIX_ERR_INVALID_PTR;
    t_hashtab *t = obex_table(x, csym_methods);
    if (!t)
        return PLIX_ERR_GENERIC;
    hashtab_delete(t, s);
    obex_private::method_tables_changed();
    return PLIX_ERR_NONE;
}

t_plixerr object_chuckmethod(void *x, symbol *s)
{
    if (!x || !s)
        return PLIX_ERR_INVALID_PTR;
    t_hashtab *t = obex_table(x, csym_methods);
    if (!t)
        return PLIX_ERR_GENERIC;
    hashtab_chuckkey(t, s);
    obex_private::method_tables_changed();
    return PLIX_ERR_NONE;
}

// Stores o under s in the object's table called stickyname, making that table on first use. On an
// error code the caller still owns o, as object_addmethod shows by freeing it.
t_plixerr object_sticky(void *x, symbol *stickyname, symbol *s, object *o)
{
    if (!x || !stickyname || !s || !o)
        return PLIX_ERR_INVALID_PTR;
    t_hashtab *t = obex_table(x, stickyname);
    if (!t) {
        t = hashtab_new(7);
        if (!t)
            return PLIX_ERR_GENERIC;
        // The new table is freed here only when the object did not take it; after a successful
        // store it stays with the object for later calls.
        if (object_obex_storeflags(x, stickyname, &t->ob, 0)) {
            freeobject(&t->ob);
            return PLIX_ERR_GENERIC;
        }
    }
    hashtab_store(t, s, o);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- the attribute lock */

void mutex_object_init(void)
{
    static std::once_flag once;
    // Reached from start-up and from each mutex_object_new, so the class exists whichever comes
    // first. A failed class creation is not tried again: the class stays null and mutex_object_new
    // then returns null.
    std::call_once(once, [] {
        plixclass *c = class_new("mutex_object", PLIX_METHOD(mutex_object_construct), PLIX_METHOD(mutex_object_free),
                                 sizeof(t_mutex_object), nullptr, A_CANT, 0);
        if (!c)
            return;
        class_register(csym_nobox, c);
        s_mutex_class = c;
    });
}

object *mutex_object_new(long flags)
{
    mutex_object_init();
    return s_mutex_class ? static_cast<object *>(mutex_object_construct(flags)) : nullptr;
}

// Makes the object's mutex on the first lock and keeps it in the extra table. It is recursive, so
// a thread may lock the same object again, and each successful lock needs its own unlock.
t_plixerr object_attr_lock(void *x)
{
    if (!valid(x))
        return PLIX_ERR_INVALID_PTR;
    object *m = nullptr;
    object_obex_lookup(x, ksym_attr_lock, &m);
    if (!m) {
        // Two first lockers must end up sharing one mutex.
        std::lock_guard<std::mutex> g(s_lock_creation);
        // Looked up again under the creation lock, since another thread may have stored a mutex
        // between the first look-up and this point. Without it two threads could each lock a
        // different mutex.
        object_obex_lookup(x, ksym_attr_lock, &m);
        if (!m) {
            m = mutex_object_new(2) /* recursive */;
            if (!m)
                return PLIX_ERR_OUT_OF_MEM;
            if (object_obex_store(x, ksym_attr_lock, m)) {
                freeobject(m);
                return PLIX_ERR_GENERIC;
            }
        }
    }
    return systhread_mutex_lock(reinterpret_cast<t_mutex_object *>(m)->mutex);
}

// Never creates a mutex: an object that was never locked gives an error code.
t_plixerr object_attr_unlock(void *x)
{
    object *m = nullptr;
    if (!valid(x) || object_obex_lookup(x, ksym_attr_lock, &m) || !m)
        return PLIX_ERR_GENERIC;
    return systhread_mutex_unlock(reinterpret_cast<t_mutex_object *>(m)->mutex);
}

/* ---------------------------------------------------------------- start-up */

long objattr_init(void)
{
    // Both message records get their functions here, so this has to run before anything is
    // dispatched through them.
    g_mess_attr_getdump.m_fun = PLIX_METHOD(object_attr_getdump);
    g_mess_attr_setvalueof.m_fun = PLIX_METHOD(object_attr_setvalueof);
    mutex_object_init();
    return 0;
}

} // extern "C"

#undef HOOK_NONE
