/*
** Attribute objects: the six attribute and filter classes, the type table that converts between stored
** values and atoms, the filter wrappers and the text and format forms of a value. Offset attributes take no
** lock (their owner does, when it needs to); the stored-value attribute holds its mutex across every copy.
*/
#include "kernel/attributes/attr.h"
#include "kernel/kernel_private.h"

#include "kernel/symbols/atom.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/registry/registry.h"
#include "kernel/memory/saturate.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/typedcall.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

using obex_private::valid;

namespace {

plixclass *s_attribute_class, *s_threadspecific_class, *s_offset_class, *s_offset_array_class, *s_clip_class,
    *s_proc_class;

std::atomic<uint64_t> s_epoch{1};

/* Storage kinds of the type table. */
enum tcode { T_UNKNOWN, T_CHAR, T_LONG, T_INT32, T_ATOMLONG, T_F32, T_F64, T_SYM, T_OBJ, T_ATOM, T_FILEPATH };

tcode code_of(const symbol *t)
{
    if (!t)
        return T_UNKNOWN;
    if (t == csym_char)
        return T_CHAR;
    if (t == csym_long)
        return T_LONG;
    if (t == csym_int32)
        return T_INT32;
    if (t == ksym_atom_long)
        return T_ATOMLONG;
    if (t == csym_float32)
        return T_F32;
    if (t == csym_float64)
        return T_F64;
    if (t == csym_symbol)
        return T_SYM;
    if (t == csym_object || t == csym_pointer)
        return T_OBJ;
    if (t == csym_atom)
        return T_ATOM;
    if (t == csym_filepath)
        return T_FILEPATH;
    return T_UNKNOWN;
}

size_t size_of(tcode c)
{
    switch (c) {
    case T_CHAR: return 1;
    case T_INT32: case T_F32: return 4;
    case T_LONG: case T_ATOMLONG: case T_F64: case T_SYM: case T_OBJ: return 8;
    case T_ATOM: return sizeof(atom);
    case T_FILEPATH: return 2;
    default: return 0;
    }
}

/* Reads one stored value into an atom; memcpy keeps unaligned owner fields safe. */
void read_value(const char *p, tcode c, atom *out, bool filepath_ok)
{
    switch (c) {
    case T_CHAR: atom_setlong(out, static_cast<unsigned char>(*p)); return;
    case T_LONG: case T_ATOMLONG: { t_atom_long v; std::memcpy(&v, p, 8); atom_setlong(out, v); return; }
    case T_INT32: { int32_t v; std::memcpy(&v, p, 4); atom_setlong(out, v); return; }
    case T_F32: { float v; std::memcpy(&v, p, 4); atom_setfloat(out, v); return; }
    case T_F64: { double v; std::memcpy(&v, p, 8); atom_setfloat(out, v); return; }
    case T_SYM: { symbol *v; std::memcpy(&v, p, 8); atom_setsym(out, v); return; }
    case T_OBJ: { void *v; std::memcpy(&v, p, 8); atom_setobj(out, v); return; }
    case T_ATOM: std::memcpy(out, p, sizeof(atom)); return;
    case T_FILEPATH:
        if (filepath_ok) {
            int16_t v;
            std::memcpy(&v, p, 2);
            atom_setlong(out, v);
            return;
        }
        break;
    default: break;
    }
    atom_setlong(out, 0);
}

void write_value(char *p, tcode c, const atom *in, bool filepath_ok)
{
    switch (c) {
    case T_CHAR: *p = static_cast<char>(static_cast<uint8_t>(atom_getlong(in))); return;
    case T_LONG: case T_ATOMLONG: { t_atom_long v = atom_getlong(in); std::memcpy(p, &v, 8); return; }
    case T_INT32: { int32_t v = static_cast<int32_t>(static_cast<uint32_t>(atom_getlong(in))); std::memcpy(p, &v, 4); return; }
    case T_F32: { float v = static_cast<float>(atom_getfloat(in)); std::memcpy(p, &v, 4); return; }
    case T_F64: { double v = atom_getfloat(in); std::memcpy(p, &v, 8); return; }
    case T_SYM: { symbol *v = atom_getsym(in); std::memcpy(p, &v, 8); return; }
    case T_OBJ: { void *v = atom_getobj(in); std::memcpy(p, &v, 8); return; }
    case T_ATOM: std::memcpy(p, in, sizeof(atom)); return;
    case T_FILEPATH:
        if (filepath_ok) {
            int16_t v = static_cast<int16_t>(static_cast<uint16_t>(atom_getlong(in)));
            std::memcpy(p, &v, 2);
        }
        return;
    default: return;
    }
}

using kernel_private::new_atoms;

/* Caller's array or a new one of n atoms; false (count 0) when the allocation fails. */
bool out_array(long *ac, atom **av, long n, long *filled)
{
    if (*ac && *av) {
        *filled = std::min(*ac, n);
        return true;
    }
    *filled = n;
    if (n == 0) {
        *av = nullptr;
        return true;
    }
    *av = new_atoms(n);
    if (!*av) {
        *filled = 0;
        return false;
    }
    return true;
}

object *clone_of(object *o)
{
    return o ? static_cast<object *>(object_clone(o)) : nullptr;
}

/* ---- methods of every attribute class, all type 9 */

void *m_getname(t_attr *x) { return x ? x->name : csym_emptyname; }
void *m_gettype(t_attr *x) { return x ? x->type : csym_emptyname; }
/* "canget", "canset", "usercanget", "usercanset": 1 unless the flag that forbids it is set. */
template <uint64_t FORBID>
void *m_allowed(t_attr *x)
{
    return (void *)(t_ptr_int)(x && !(x->flags & FORBID));
}
void *m_get_filterset(t_attr *x) { return x ? x->filterset : nullptr; }
void *m_getflags(t_attr *x) { return (void *)(t_ptr_int)(x ? x->flags : 0); }
void *m_setflags(t_attr *x, t_ptr_int flags)
{
    if (x) {
        x->flags = static_cast<uint64_t>(flags);
        attr_epoch_advance();
    }
    return nullptr;
}
void *m_setname(t_attr *x, symbol *s)
{
    if (x) {
        x->name = s ? s : csym_emptyname;
        attr_epoch_advance();
    }
    return nullptr;
}
void *m_settype(t_attr *x, symbol *s)
{
    if (x) {
        x->type = (s && s->s_name[0]) ? s : csym_atom;
        attr_epoch_advance();
    }
    return nullptr;
}
void *m_setmethod(t_attr *x, symbol *which, method fn)
{
    if (!x)
        return nullptr;
    if (which == csym_get)
        x->get = fn ? fn : (method)object_method(x, ksym_get_default);
    else if (which == csym_set)
        x->set = fn ? fn : (method)object_method(x, ksym_set_default);
    attr_epoch_advance();
    return nullptr;
}
void *m_get(t_attr *x, void *owner, long *ac, atom **av)
{
    method m = attr_getmethod(x, csym_get);
    if (m)
        ((attr_getfn)(void *)m)(owner, x, ac, av);
    return nullptr;
}
/* Attributes can be registered by name like any object; the answer is what object_register answers. */
void *m_register(t_attr *x, symbol *name_space, symbol *name)
{
    return x ? object_register(name_space, name, x) : nullptr;
}
void *m_set(t_attr *x, void *owner, long ac, atom *av)
{
    method m = attr_getmethod(x, csym_set);
    if (m)
        ((attr_setfn)(void *)m)(owner, x, ac, av);
    return nullptr;
}

/* ---- stored-value class */

void attribute_free(t_attribute *x)
{
    attr_object_delete(&x->a);
    sysmem_freeptr(x->data);
    x->data = nullptr;
    if (x->mutex)
        systhread_mutex_free(x->mutex);
}

void *attribute_clone(t_attribute *x)
{
    t_attribute *c = static_cast<t_attribute *>(object_clone_generic(x));
    if (!c)
        return nullptr;
    attr_object_clone(&x->a, &c->a);
    c->data = nullptr;
    c->mutex = nullptr;
    systhread_mutex_new(&c->mutex, 0);
    systhread_mutex_lock(x->mutex);
    size_t bytes = static_cast<size_t>(x->size) * static_cast<size_t>(attribute_sizeof(x->a.type));
    if (bytes && x->data) {
        c->data = sysmem_newptr(bytes);
        if (c->data)
            std::memcpy(c->data, x->data, bytes);
        else
            c->size = 0;
    }
    systhread_mutex_unlock(x->mutex);
    return c;
}

void *attribute_getsize(t_attribute *x) { return (void *)(t_ptr_int)(x ? x->size : 0); }
void *attribute_get_default(t_attribute *) { return (void *)PLIX_METHOD(attribute_method_get); }
void *attribute_set_default(t_attribute *) { return (void *)PLIX_METHOD(attribute_method_set); }

/* ---- thread-specific class */

void attribute_threadspecific_free(t_attribute_threadspecific *x)
{
    attr_object_delete(&x->a);
    if (x->atomarray)
        freeobject(&x->atomarray->ob);
    x->atomarray = nullptr;
    if (x->key)
        systhread_key_delete(x->key);
}

void *attribute_threadspecific_clone(t_attribute_threadspecific *x)
{
    t_attribute_threadspecific *c = static_cast<t_attribute_threadspecific *>(object_clone_generic(x));
    if (!c)
        return nullptr;
    attr_object_clone(&x->a, &c->a);
    // The copy starts with no per-thread values: a fresh key, and its own duplicate of the atom array.
    c->atomarray = atomarray_duplicate(x->atomarray);
    c->key = 0;
    if (!c->atomarray || systhread_key_create(&c->key, nullptr) != 0) {
        c->key = 0;
        freeobject(&c->a.ob);
        return nullptr;
    }
    return c;
}

void *threadspecific_getsize(t_attribute_threadspecific *x) { return (void *)(t_ptr_int)(x ? 1 : 0); }
void *threadspecific_size(t_attribute_threadspecific *, long) { return nullptr; }
void *threadspecific_get_default(void *) { return (void *)PLIX_METHOD(attribute_threadspecific_method_get); }
void *threadspecific_set_default(void *) { return (void *)PLIX_METHOD(attribute_threadspecific_method_set); }

/* ---- offset classes */

void attr_offset_free(t_attr *x) { attr_object_delete(x); }

void *attr_offset_clone(t_attr *x)
{
    t_attr *c = static_cast<t_attr *>(object_clone_generic(x));
    if (c)
        attr_object_clone(x, c);
    return c;
}

void *offset_getsize(void *) { return (void *)1; }

/* "offset", "size", "offsetcount" and their getters: one 64-bit field each; -2 to set a null attribute. */
template <typename T, t_atom_long T::*FIELD>
void *field_set(T *x, t_ptr_int v)
{
    if (!x)
        return (void *)(t_ptr_int)PLIX_ERR_INVALID_PTR;
    x->*FIELD = v;
    return nullptr;
}

template <typename T, t_atom_long T::*FIELD>
void *field_get(T *x)
{
    return (void *)(t_ptr_int)(x ? x->*FIELD : 0);
}

void *offset_get_default(void *) { return (void *)PLIX_METHOD(attr_offset_get); }
void *offset_set_default(void *) { return (void *)PLIX_METHOD(attr_offset_set); }
void *array_get_default(void *) { return (void *)PLIX_METHOD(attr_offset_array_get); }
void *array_set_default(void *) { return (void *)PLIX_METHOD(attr_offset_array_set); }

/* ---- filters */

void *proc_setproc(t_attr_filter_proc *x, method fn)
{
    if (x)
        x->fn = fn;
    return nullptr;
}
void *proc_getproc(t_attr_filter_proc *x) { return x ? (void *)x->fn : nullptr; }

void add(plixclass *c, method m, const char *name)
{
    class_addmethod(c, m, name, A_CANT, 0);
}

plixclass *make_class(const char *name, size_t size, method fnew, method ffree, long obexoffset)
{
    plixclass *c = class_new(name, fnew, ffree, static_cast<long>(size), nullptr, A_CANT, 0);
    if (c && obexoffset > 0)
        class_obexoffset_set(c, obexoffset);
    return c;
}

/* One of the four value classes: the methods every attribute answers, then its clone and default accessors. */
plixclass *value_class(const char *name, size_t size, method fnew, method ffree, long obexoffset, method fclone,
                       method getdefault, method setdefault)
{
    plixclass *c = make_class(name, size, fnew, ffree, obexoffset);
    attr_setup_class(c);
    add(c, fclone, "object_clone");
    add(c, getdefault, "get_default");
    add(c, setdefault, "set_default");
    return c;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- change count */

uint64_t attr_epoch(void)
{
    return s_epoch.load(std::memory_order_acquire);
}

void attr_epoch_advance(void)
{
    s_epoch.fetch_add(1, std::memory_order_acq_rel);
}

long attribute_isplainstored(object *a)
{
    auto *x = reinterpret_cast<t_attr *>(a);
    return valid(a) && s_attribute_class && object_class(a) == s_attribute_class &&
           x->get == PLIX_METHOD(attribute_method_get) && x->set == PLIX_METHOD(attribute_method_set) &&
           !x->filterget && !x->filterset;
}

long attribute_plainoffsetsize(object *a)
{
    auto *x = reinterpret_cast<t_attr *>(a);
    if (!valid(a) || x->filterget)
        return 0;
    plixclass *c = object_class(a);
    if (s_offset_class && c == s_offset_class && x->get == PLIX_METHOD(attr_offset_get))
        return 1;
    if (s_offset_array_class && c == s_offset_array_class && x->get == PLIX_METHOD(attr_offset_array_get))
        return static_cast<long>(std::max<t_atom_long>(0, reinterpret_cast<t_attr_offset_array *>(a)->size));
    return 0;
}

long attribute_readplainoffset(object *a, void *owner, long max, atom *av)
{
    const long size = owner && av ? attribute_plainoffsetsize(a) : 0;
    if (size <= 0 || size > max)
        return -1;
    if (object_class(a) == s_offset_class) {
        auto *x = reinterpret_cast<t_attr_offset *>(a);
        read_value(static_cast<char *>(owner) + x->offset, code_of(x->a.type), av, true); // as attr_offset_get
        return 1;
    }
    // As attr_offset_array_get, into room for its whole size.
    auto *x = reinterpret_cast<t_attr_offset_array *>(a);
    char *base = static_cast<char *>(owner);
    t_atom_long count = x->size;
    if (x->countoffset)
        std::memcpy(&count, base + x->countoffset, sizeof count);
    count = std::max<t_atom_long>(0, std::min(count, x->size));
    const tcode c = code_of(x->a.type);
    const size_t esz = size_of(c);
    for (long i = 0; i < static_cast<long>(count); i++)
        read_value(base + x->offset + static_cast<size_t>(i) * esz, c, av + i, false);
    return static_cast<long>(count);
}

/* ---------------------------------------------------------------- types */

long attribute_sizeof(symbol *type)
{
    size_t n = size_of(code_of(type));
    if (!n)
        post("attribute: unknown type '%s'", type ? type->s_name : "NULL");
    return static_cast<long>(n);
}

/* ---------------------------------------------------------------- set-up helpers */

void attr_object_setup(t_attr *x, const char *name, symbol *type, long flags, method mget, method mset)
{
    if (!x)
        return;
    x->name = name ? gensym(name) : csym_emptyname;
    x->type = type;
    x->flags = static_cast<uint64_t>(flags);
    x->get = mget;
    x->set = mset;
    x->filterget = nullptr;
    x->filterset = nullptr;
}

void attr_object_delete(t_attr *x)
{
    if (!x)
        return;
    if (x->filterget)
        freeobject(x->filterget);
    x->filterget = nullptr;
    if (x->filterset)
        freeobject(x->filterset);
    x->filterset = nullptr;
}

void attr_object_clone(t_attr *src, t_attr *dst)
{
    if (!src || !dst)
        return;
    dst->filterget = clone_of(src->filterget);
    dst->filterset = clone_of(src->filterset);
}

void attr_setup_class(plixclass *c)
{
    add(c, PLIX_METHOD(m_getname), "getname");
    add(c, PLIX_METHOD(m_gettype), "gettype");
    add(c, PLIX_METHOD(attr_getmethod), "getmethod");
    add(c, PLIX_METHOD(attr_getmethodtype), "getmethodtype");
    add(c, PLIX_METHOD(m_allowed<ATTRFLAG_NOGET>), "canget");
    add(c, PLIX_METHOD(m_allowed<ATTRFLAG_NOSET>), "canset");
    add(c, PLIX_METHOD(m_allowed<ATTRFLAG_NOUSERGET>), "usercanget");
    add(c, PLIX_METHOD(m_allowed<ATTRFLAG_NOUSERSET>), "usercanset");
    add(c, PLIX_METHOD(attr_filterget), "filterget");
    add(c, PLIX_METHOD(attr_filterset), "filterset");
    add(c, PLIX_METHOD(m_get_filterset), "get_filterset");
    add(c, PLIX_METHOD(m_get), "get");
    add(c, PLIX_METHOD(m_set), "set");
    add(c, PLIX_METHOD(attr_gettext), "gettext");
    add(c, PLIX_METHOD(m_setname), "setname");
    add(c, PLIX_METHOD(m_settype), "settype");
    add(c, PLIX_METHOD(m_setmethod), "setmethod");
    add(c, PLIX_METHOD(m_setflags), "setflags");
    add(c, PLIX_METHOD(m_getflags), "getflags");
    add(c, PLIX_METHOD(attr_getformat), "getformat");
    add(c, PLIX_METHOD(m_register), "register");
    add(c, PLIX_METHOD(method_true), "class_attribute");
}

/* ---------------------------------------------------------------- constructors */

object *attribute_new(const char *name, symbol *type, long flags, method mget, method mset)
{
    t_attribute *x = s_attribute_class ? static_cast<t_attribute *>(object_alloc(s_attribute_class)) : nullptr;
    if (!x)
        return nullptr;
    if (!type || !type->s_name[0])
        type = csym_atom;
    attr_object_setup(&x->a, name, type, flags, mget ? mget : PLIX_METHOD(attribute_method_get),
                      mset ? mset : PLIX_METHOD(attribute_method_set));
    size_t esz = size_of(code_of(type));
    if (!esz)
        attribute_sizeof(type); // posts the unknown type
    x->data = esz ? sysmem_newptrclear(esz) : nullptr;
    x->size = 1;
    x->mutex = nullptr;
    if (systhread_mutex_new(&x->mutex, 0) != 0 || (esz && !x->data)) {
        freeobject(&x->a.ob);
        return nullptr;
    }
    return &x->a.ob;
}

object *attribute_threadspecific_new(const char *name, symbol *type, long flags, method mget, method mset)
{
    t_attribute_threadspecific *x =
        s_threadspecific_class ? static_cast<t_attribute_threadspecific *>(object_alloc(s_threadspecific_class))
                               : nullptr;
    if (!x)
        return nullptr;
    if (!type || !type->s_name[0])
        type = csym_atom;
    attr_object_setup(&x->a, name, type, flags,
                      mget ? mget : PLIX_METHOD(attribute_threadspecific_method_get),
                      mset ? mset : PLIX_METHOD(attribute_threadspecific_method_set));
    x->key = 0;
    x->atomarray = atomarray_new(0, nullptr);
    if (!x->atomarray || systhread_key_create(&x->key, nullptr) != 0) {
        x->key = 0;
        freeobject(&x->a.ob);
        return nullptr;
    }
    return &x->a.ob;
}

object *attr_offset_new(const char *name, symbol *type, long flags, method mget, method mset, long offset)
{
    t_attr_offset *x = s_offset_class ? static_cast<t_attr_offset *>(object_alloc(s_offset_class)) : nullptr;
    if (!x)
        return nullptr;
    attr_object_setup(&x->a, name, type, flags, mget ? mget : PLIX_METHOD(attr_offset_get),
                      mset ? mset : PLIX_METHOD(attr_offset_set));
    x->offset = offset;
    return &x->a.ob;
}

object *attr_offset_array_new(const char *name, symbol *type, long size, long flags, method mget, method mset,
                              long offsetcount, long offset)
{
    t_attr_offset_array *x =
        s_offset_array_class ? static_cast<t_attr_offset_array *>(object_alloc(s_offset_array_class)) : nullptr;
    if (!x)
        return nullptr;
    attr_object_setup(&x->a, name, type, flags, mget ? mget : PLIX_METHOD(attr_offset_array_get),
                      mset ? mset : PLIX_METHOD(attr_offset_array_set));
    x->offset = offset;
    x->size = size;
    x->countoffset = offsetcount;
    return &x->a.ob;
}

object *attr_filter_clip_new(void)
{
    t_attr_filter_clip *x = s_clip_class ? static_cast<t_attr_filter_clip *>(object_alloc(s_clip_class)) : nullptr;
    if (!x)
        return nullptr;
    x->type = csym_float64;
    x->scale = 1.0;
    x->min = 0.0;
    x->zod = 1.0;
    x->usescale = 0;
    x->usemin = 1;
    x->usemax = 1;
    return &x->ob;
}

object *attr_filter_proc_new(method fn)
{
    t_attr_filter_proc *x = s_proc_class ? static_cast<t_attr_filter_proc *>(object_alloc(s_proc_class)) : nullptr;
    if (x)
        x->fn = fn;
    return x ? &x->ob : nullptr;
}

/* ---------------------------------------------------------------- stored-value accessors */

t_plixerr attribute_method_get(void *, t_attribute *x, long *ac, atom **av)
{
    if (!x || !ac || !av)
        return PLIX_ERR_INVALID_PTR;
    systhread_mutex_lock(x->mutex);
    long n = 0;
    if (!out_array(ac, av, static_cast<long>(x->size), &n)) {
        *ac = 0;
        systhread_mutex_unlock(x->mutex);
        return PLIX_ERR_OUT_OF_MEM;
    }
    *ac = n;
    tcode c = code_of(x->a.type);
    size_t esz = size_of(c);
    for (long i = 0; i < n; i++) {
        if (x->data && esz)
            read_value(x->data + static_cast<size_t>(i) * esz, c, *av + i, false);
        else
            atom_setlong(*av + i, 0);
    }
    systhread_mutex_unlock(x->mutex);
    return PLIX_ERR_NONE;
}

t_plixerr attribute_method_set(void *, t_attribute *x, long ac, atom *av)
{
    if (!x)
        return PLIX_ERR_INVALID_PTR;
    attr_epoch_advance();
    systhread_mutex_lock(x->mutex);
    if (ac <= 0 || !av) {
        sysmem_freeptr(x->data);
        x->data = nullptr;
        x->size = 0;
        systhread_mutex_unlock(x->mutex);
        return PLIX_ERR_NONE;
    }
    tcode c = code_of(x->a.type);
    t_plixerr r = PLIX_ERR_NONE;
    if (ac != x->size) {
        sysmem_freeptr(x->data);
        x->data = nullptr;
        size_t esz = static_cast<size_t>(attribute_sizeof(x->a.type));
        x->data = esz ? sysmem_newptr(static_cast<t_ptr_size>(ac) * esz) : nullptr;
        x->size = x->data ? ac : 0;
        if (!x->data)
            r = PLIX_ERR_OUT_OF_MEM;
    }
    size_t esz = size_of(c);
    if (x->data)
        for (long i = 0; i < x->size; i++)
            write_value(x->data + static_cast<size_t>(i) * esz, c, av + i, false);
    systhread_mutex_unlock(x->mutex);
    return r;
}

t_plixerr attribute_setsize(t_attribute *x, long size)
{
    if (!x || size < 0)
        return PLIX_ERR_INVALID_PTR;
    attr_epoch_advance();
    systhread_mutex_lock(x->mutex);
    t_plixerr r = PLIX_ERR_NONE;
    if (size != x->size) {
        size_t esz = static_cast<size_t>(attribute_sizeof(x->a.type));
        if (size == 0 || !esz) {
            sysmem_freeptr(x->data);
            x->data = nullptr;
            x->size = esz ? 0 : size;
        } else {
            char *d = x->data ? sysmem_resizeptrclear(x->data, static_cast<t_ptr_size>(size) * esz)
                              : sysmem_newptrclear(static_cast<t_ptr_size>(size) * esz);
            if (d) {
                x->data = d;
                x->size = size;
            } else {
                r = PLIX_ERR_OUT_OF_MEM;
            }
        }
    }
    systhread_mutex_unlock(x->mutex);
    return r;
}

/* ---------------------------------------------------------------- thread-specific accessors */

t_plixerr attribute_threadspecific_method_get(void *, t_attribute_threadspecific *x, long *ac, atom **av)
{
    if (!x)
        return PLIX_ERR_INVALID_PTR;
    t_atom_long v = (t_atom_long)(t_ptr_int)systhread_getspecific(x->key);
    atom_setformat(ac, av, "x", v);
    return PLIX_ERR_NONE;
}

t_plixerr attribute_threadspecific_method_set(void *, t_attribute_threadspecific *x, long ac, atom *av)
{
    if (!x)
        return PLIX_ERR_INVALID_PTR;
    t_atom_long v = (ac > 0 && av) ? atom_getlong(av) : 0;
    systhread_setspecific(x->key, (void *)(t_ptr_int)v);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- offset accessors */

t_plixerr attr_offset_get(void *owner, t_attr_offset *x, long *ac, atom **av)
{
    if (!x || !ac || !av || !owner)
        return PLIX_ERR_INVALID_PTR;
    if (*ac == 0 || !*av) {
        *ac = 0;
        *av = new_atoms(1);
        if (!*av)
            return PLIX_ERR_OUT_OF_MEM;
    }
    *ac = 1;
    read_value(static_cast<char *>(owner) + x->offset, code_of(x->a.type), *av, true);
    return PLIX_ERR_NONE;
}

t_plixerr attr_offset_set(void *owner, t_attr_offset *x, long ac, atom *av)
{
    if (!x || ac <= 0 || !av || !owner)
        return PLIX_ERR_INVALID_PTR;
    write_value(static_cast<char *>(owner) + x->offset, code_of(x->a.type), av, true);
    return PLIX_ERR_NONE;
}

t_plixerr attr_offset_array_get(void *owner, t_attr_offset_array *x, long *ac, atom **av)
{
    if (!x || !ac || !av || !owner)
        return PLIX_ERR_INVALID_PTR;
    char *base = static_cast<char *>(owner);
    t_atom_long count = x->size;
    if (x->countoffset)
        std::memcpy(&count, base + x->countoffset, sizeof count);
    count = std::max<t_atom_long>(0, std::min(count, x->size));
    long n = 0;
    if (!out_array(ac, av, static_cast<long>(count), &n)) {
        *ac = 0;
        return PLIX_ERR_OUT_OF_MEM;
    }
    *ac = n;
    tcode c = code_of(x->a.type);
    size_t esz = size_of(c);
    for (long i = 0; i < n; i++)
        read_value(base + x->offset + static_cast<size_t>(i) * esz, c, *av + i, false);
    return PLIX_ERR_NONE;
}

t_plixerr attr_offset_array_set(void *owner, t_attr_offset_array *x, long ac, atom *av)
{
    if (!x || !owner)
        return PLIX_ERR_INVALID_PTR;
    char *base = static_cast<char *>(owner);
    tcode c = code_of(x->a.type);
    size_t esz = size_of(c);
    long n = av ? static_cast<long>(std::max<t_atom_long>(0, std::min<t_atom_long>(ac, x->size))) : 0;
    for (long i = 0; i < n; i++)
        write_value(base + x->offset + static_cast<size_t>(i) * esz, c, av + i, false);
    if (x->countoffset) {
        t_atom_long v = n;
        std::memcpy(base + x->countoffset, &v, sizeof v);
    } else if (c != T_ATOM && c != T_FILEPATH && esz) {
        std::memset(base + x->offset + static_cast<size_t>(n) * esz, 0,
                    static_cast<size_t>(x->size - n) * esz);
    }
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- filters */

t_plixerr attr_filterget_wrap_method(void *owner, t_attr *x, long *ac, atom **av)
{
    if (!x || !x->filterget || !x->get)
        return PLIX_ERR_INVALID_PTR;
    t_plixerr r = ((attr_getfn)(void *)x->get)(owner, x, ac, av);
    if (ac && av)
        object_method(x->filterget, csym_filter, csym_filter, *ac, *av, owner, x);
    return r;
}

t_plixerr attr_filterset_wrap_method(void *owner, t_attr *x, long ac, atom *av)
{
    if (!x || !x->filterset || !x->set)
        return PLIX_ERR_INVALID_PTR;
    atom copy[256];
    long n = av ? std::min<long>(std::max<long>(ac, 0), 256) : 0;
    if (n)
        std::memcpy(copy, av, static_cast<size_t>(n) * sizeof(atom));
    object_method(x->filterset, csym_filter, csym_filter, n, copy, owner, x);
    return ((attr_setfn)(void *)x->set)(owner, x, n, copy);
}

t_plixerr attr_filterget_wrap(void *owner, t_attr *x, long *ac, atom **av)
{
    return attr_filterget_wrap_method(owner, x, ac, av);
}

t_plixerr attr_filterset_wrap(void *owner, t_attr *x, long ac, atom *av)
{
    return attr_filterset_wrap_method(owner, x, ac, av);
}

t_plixerr attr_filter_clip_filter(t_attr_filter_clip *x, symbol *, long ac, atom *av)
{
    if (!x)
        return PLIX_ERR_INVALID_PTR;
    tcode c = code_of(x->type);
    bool isint = c == T_CHAR || c == T_LONG || c == T_INT32 || c == T_ATOMLONG;
    bool isfloat = c == T_F32 || c == T_F64;
    if ((!isint && !isfloat) || !av)
        return PLIX_ERR_NONE;
    for (long i = 0; i < ac; i++) {
        double v = atom_getfloat(av + i);
        if (x->usescale)
            v *= x->scale;
        if (x->usemin && v < x->min)
            v = x->min;
        if (x->usemax && v > x->zod)
            v = x->zod;
        if (isfloat)
            atom_setfloat(av + i, v);
        else
            atom_setlong(av + i, plix_trunc_to_long(v));
    }
    return PLIX_ERR_NONE;
}

t_plixerr attr_filter_proc_filter(t_attr_filter_proc *x, symbol *, long ac, atom *av, void *owner, t_attr *attr)
{
    if (!x || !owner || !attr || !x->fn)
        return PLIX_ERR_INVALID_PTR;
    return ((attr_setfn)(void *)x->fn)(owner, attr, ac, av);
}

/* ---------------------------------------------------------------- queries */

symbol *attr_getname(t_attr *x)
{
    return static_cast<symbol *>(m_getname(x));
}

symbol *attr_gettype(t_attr *x)
{
    return static_cast<symbol *>(m_gettype(x));
}

method attr_getmethod(t_attr *x, symbol *which)
{
    if (!x)
        return nullptr;
    if (which == csym_get)
        return x->filterget ? PLIX_METHOD(attr_filterget_wrap) : x->get;
    if (which == csym_set)
        return x->filterset ? PLIX_METHOD(attr_filterset_wrap) : x->set;
    return nullptr;
}

long attr_getmethodtype(t_attr *x, symbol *which)
{
    if (!x)
        return A_GIMME;
    // The "set" bits sit 8 places above the "get" bits; bring the asked side down and test it once.
    static_assert(ATTRFLAG_SETTYPE65 == ATTRFLAG_GETTYPE65 << 8 && ATTRFLAG_SETTYPE68 == ATTRFLAG_GETTYPE68 << 8,
                  "set type bits mirror the get type bits");
    uint64_t f = which == csym_get ? x->flags : which == csym_set ? x->flags >> 8 : 0;
    if (f & ATTRFLAG_GETTYPE68) return 68;
    if (f & ATTRFLAG_GETTYPE66) return 66;
    if (f & ATTRFLAG_GETTYPE67) return 67;
    if (f & ATTRFLAG_GETTYPE65) return 65;
    return A_GIMME;
}

static bool has_filter_method(object *f)
{
    return object_getmethod(f, csym_filter) != PLIX_METHOD(method_false);
}

static t_plixerr install_filter(t_attr *x, object *t_attr::*slot, object *filter)
{
    if (!x)
        return PLIX_ERR_INVALID_PTR;
    if (filter && !has_filter_method(filter))
        return PLIX_ERR_GENERIC;
    // The replaced filter is owned by the attribute: free it, unless it is being installed again.
    if (x->*slot && x->*slot != filter)
        freeobject(x->*slot);
    x->*slot = filter;
    attr_epoch_advance();
    return PLIX_ERR_NONE;
}

t_plixerr attr_filterget(t_attr *x, object *filter)
{
    return install_filter(x, &t_attr::filterget, filter);
}

t_plixerr attr_filterset(t_attr *x, object *filter)
{
    return install_filter(x, &t_attr::filterset, filter);
}

t_plixerr attr_getformat(t_attr *x, void *owner, long *ac, atom **av)
{
    if (!x || !ac || !av)
        return PLIX_ERR_INVALID_PTR;
    long n = (long)(t_ptr_int)object_method(x, csym_getsize);
    if (n >= 5) {
        long vc = 0;
        atom *vv = nullptr;
        m_get(x, owner, &vc, &vv);
        if (vc > 0 && vv)
            n = vc;
        sysmem_freeptr(vv);
    }
    n = std::max(1L, std::min(9L, n));
    t_plixerr r = atom_alloc_array(n, ac, av, nullptr);
    if (r)
        return r;
    for (long i = 0; i < n; i++) {
        (*av)[i].a_type = A_DOLLAR;
        (*av)[i].a_w.w_long = i + 1;
    }
    return PLIX_ERR_NONE;
}

t_plixerr attr_gettext(t_attr *x, void *owner, long *size, char **text, long maxatoms, long maxchars, long flags)
{
    if (!x || !owner || !size || !text)
        return PLIX_ERR_GENERIC;
    symbol *type = x->type;
    long ac = 0;
    atom *av = nullptr;
    m_get(x, owner, &ac, &av);
    tcode c = code_of(type);
    bool texty = c == T_LONG || c == T_INT32 || c == T_ATOMLONG || c == T_CHAR || c == T_SYM || c == T_F32 ||
                 c == T_F64 || c == T_ATOM;
    if (ac <= 0 || !av || !texty) {
        sysmem_freeptr(av);
        return PLIX_ERR_NONE;
    }
    long n = ac;
    bool cut = false;
    if (type != csym_symbol && type != csym_atom && maxatoms > 0 && maxatoms < ac) {
        n = maxatoms;
        cut = true;
    }
    long tsize = 0;
    char *t = nullptr;
    atom_gettext(n, av, &tsize, &t, flags);
    size_t len = t ? std::strlen(t) : 0;
    if (maxchars > 0 && t) {
        // Count UTF-8 characters (lead bytes) and cut at the byte that starts character maxchars.
        long chars = 0;
        for (size_t i = 0; i < len; i++) {
            if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) {
                if (chars == maxchars) {
                    len = i;
                    t[i] = 0;
                    cut = true;
                    break;
                }
                chars++;
            }
        }
    }
    if (!*text || *size == 0) {
        long want = static_cast<long>(len) + 1 + (cut ? 4 : 0);
        *text = sysmem_newptr(static_cast<t_ptr_size>(want));
        if (!*text) {
            *size = 0;
            sysmem_freeptr(t);
            sysmem_freeptr(av);
            return PLIX_ERR_OUT_OF_MEM;
        }
        *size = want;
    }
    size_t room = static_cast<size_t>(*size);
    size_t k = std::min(len, room - 1);
    std::memcpy(*text, t ? t : "", k);
    (*text)[k] = 0;
    if (cut) {
        const char *more = " ...";
        size_t m = std::min(std::strlen(more), room - 1 - k);
        std::memcpy(*text + k, more, m);
        (*text)[k + m] = 0;
    }
    sysmem_freeptr(t);
    sysmem_freeptr(av);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- start-up */

long attr_init(void)
{
    if (s_attribute_class)
        return 0;
    plixclass *c;
    c = value_class("attribute", sizeof(t_attribute), PLIX_METHOD(attribute_new), PLIX_METHOD(attribute_free),
                    offsetof(t_attribute, obex), PLIX_METHOD(attribute_clone), PLIX_METHOD(attribute_get_default),
                    PLIX_METHOD(attribute_set_default));
    add(c, PLIX_METHOD(attribute_getsize), "getsize");
    add(c, PLIX_METHOD(attribute_setsize), "size");
    class_register(csym_nobox, c);
    s_attribute_class = c;

    c = value_class("attribute_threadspecific", sizeof(t_attribute_threadspecific),
                    PLIX_METHOD(attribute_threadspecific_new), PLIX_METHOD(attribute_threadspecific_free),
                    offsetof(t_attribute_threadspecific, obex), PLIX_METHOD(attribute_threadspecific_clone),
                    PLIX_METHOD(threadspecific_get_default), PLIX_METHOD(threadspecific_set_default));
    add(c, PLIX_METHOD(threadspecific_getsize), "getsize");
    add(c, PLIX_METHOD(threadspecific_size), "size");
    class_register(csym_nobox, c);
    s_threadspecific_class = c;

    c = value_class("attr_offset", sizeof(t_attr_offset), PLIX_METHOD(attr_offset_new), PLIX_METHOD(attr_offset_free),
                    offsetof(t_attr_offset, obex), PLIX_METHOD(attr_offset_clone), PLIX_METHOD(offset_get_default),
                    PLIX_METHOD(offset_set_default));
    add(c, PLIX_METHOD(offset_getsize), "getsize");
    add(c, PLIX_METHOD((field_set<t_attr_offset, &t_attr_offset::offset>)), "offset");
    add(c, PLIX_METHOD((field_get<t_attr_offset, &t_attr_offset::offset>)), "getoffset");
    class_register(csym_nobox, c);
    s_offset_class = c;

    c = value_class("attr_offset_array", sizeof(t_attr_offset_array), PLIX_METHOD(attr_offset_array_new),
                    PLIX_METHOD(attr_offset_free), offsetof(t_attr_offset_array, obex),
                    PLIX_METHOD(attr_offset_clone), PLIX_METHOD(array_get_default), PLIX_METHOD(array_set_default));
    add(c, PLIX_METHOD((field_set<t_attr_offset_array, &t_attr_offset_array::size>)), "size");
    add(c, PLIX_METHOD((field_get<t_attr_offset_array, &t_attr_offset_array::size>)), "getsize");
    add(c, PLIX_METHOD((field_set<t_attr_offset_array, &t_attr_offset_array::offset>)), "offset");
    add(c, PLIX_METHOD((field_get<t_attr_offset_array, &t_attr_offset_array::offset>)), "getoffset");
    add(c, PLIX_METHOD((field_set<t_attr_offset_array, &t_attr_offset_array::countoffset>)), "offsetcount");
    add(c, PLIX_METHOD((field_get<t_attr_offset_array, &t_attr_offset_array::countoffset>)), "getoffsetcount");
    class_register(csym_nobox, c);
    s_offset_array_class = c;

    c = make_class("attr_filter_clip", sizeof(t_attr_filter_clip), PLIX_METHOD(attr_filter_clip_new), nullptr, 0);
    add(c, PLIX_METHOD(attr_filter_clip_filter), "filter");
    add(c, PLIX_METHOD(object_clone_generic), "object_clone");
    class_addattr(c, attr_offset_new("type", csym_symbol, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, type)));
    class_addattr(c, attr_offset_new("scale", csym_float64, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, scale)));
    class_addattr(c, attr_offset_new("min", csym_float64, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, min)));
    class_addattr(c, attr_offset_new("zod", csym_float64, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, zod)));
    class_addattr(c, attr_offset_new("usescale", csym_char, 0, nullptr, nullptr,
                                     offsetof(t_attr_filter_clip, usescale)));
    class_addattr(c, attr_offset_new("usemin", csym_char, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, usemin)));
    class_addattr(c, attr_offset_new("usemax", csym_char, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, usemax)));
    class_register(csym_nobox, c);
    s_clip_class = c;

    c = make_class("attr_filter_proc", sizeof(t_attr_filter_proc), PLIX_METHOD(attr_filter_proc_new), nullptr, 0);
    add(c, PLIX_METHOD(attr_filter_proc_filter), "filter");
    add(c, PLIX_METHOD(proc_setproc), "setproc");
    add(c, PLIX_METHOD(proc_getproc), "getproc");
    add(c, PLIX_METHOD(object_clone_generic), "object_clone");
    class_register(csym_nobox, c);
    s_proc_class = c;

    return 0;
}

} // extern "C"
