/*
** Classes and method tables: building a class before registration, its attributes, class data, sticky
** attributes, adornments, typed wrappers, prototypes and dumpout wrapping, and the method-object class.
** Invariants: entry 0 of every table made here holds the class address and 'obex'; the table always ends
** with a null selector and c_messcount counts marker and terminator.
*/
#include "kernel/objects/class.h"
#include "kernel/attributes/attr.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/attributes/attrattr.h"

#include "kernel/containers/dictionary.h"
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

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>

static_assert(offsetof(messlist, m_type) == 16, "entry 0 keeps its marker word in the type field");
static_assert(sizeof(((messlist *)nullptr)->m_type) == 8, "the marker is a 64-bit word");
static_assert(offsetof(method_object, mo_entry) == sizeof(object), "a method object's entry follows its header");

namespace {

plixclass *s_method_object_class = nullptr;

t_hashtab *class_table(plixclass *c, symbol *key, long slots, bool readonly)
{
    t_hashtab *t = static_cast<t_hashtab *>(class_extra_lookup(c, key));
    if (t)
        return t;
    t = hashtab_new(slots);
    if (!t)
        return nullptr;
    if (readonly)
        hashtab_readonly(t, 1);
    if (class_extra_storeflags(c, key, t, 0)) {
        object_free(t);
        return nullptr;
    }
    return t;
}

void apply_clone(t_hashtab_entry *e, void *x)
{
    if (!e || !e->value)
        return;
    object *clone = static_cast<object *>(object_method(e->value, ksym_object_clone));
    if (clone)
        object_addattr(x, clone);
}

symbol *attr_name(object *attr)
{
    using namespace obex_private;
    return valid(attr) ? static_cast<symbol *>(object_method(attr, csym_getname)) : nullptr;
}

} // namespace

int obex_private::make_entry(messlist *e, method m, const char *name, va_list ap)
{
    std::memset(e, 0, sizeof *e);
    e->m_sym = gensym(name);
    e->m_fun = m;
    int n = 0;
    for (int code = va_arg(ap, int); code && n < MSG_MAXARG;) {
        e->m_type[n++] = static_cast<char>(code);
        if (n < MSG_MAXARG)
            code = va_arg(ap, int);
    }
    return n;
}

extern "C" {

/* ---------------------------------------------------------------- making and freeing */

plixclass *class_new(const char *name, method mnew, method mfree, long size, method mmenu, long type, ...)
{
    plixclass *c = reinterpret_cast<plixclass *>(sysmem_newptrclear(sizeof(plixclass)));
    if (!c)
        return nullptr;
    c->c_sym = gensym(name);
    c->c_filename = c->c_sym;
    c->c_freefun = mfree;
    c->c_size = static_cast<t_ptr_size>(size);
    c->c_menufun = mmenu;

    messlist *ctor = reinterpret_cast<messlist *>(sysmem_newptrclear(sizeof(messlist)));
    if (!ctor) {
        sysmem_freeptr(c);
        return nullptr;
    }
    ctor->m_sym = c->c_sym;
    ctor->m_fun = mnew;
    va_list ap;
    va_start(ap, type);
    // The fixed code and at most six more; a variable-list or not-callable code ends the list.
    long code = type;
    for (int n = 0; code && n < MSG_MAXARG; n++) {
        ctor->m_type[n] = static_cast<char>(code);
        if (code == A_GIMME || code == A_CANT || code == A_GIMMEBACK || n + 1 == MSG_MAXARG)
            break;
        code = va_arg(ap, int);
    }
    va_end(ap);
    c->c_newmess = ctor;

    messlist *table = reinterpret_cast<messlist *>(sysmem_newptrclear(3 * sizeof(messlist)));
    if (!table) {
        post("class_new: could not allocate messlist handle");
        sysmem_freeptr(ctor);
        sysmem_freeptr(c);
        return nullptr;
    }
    table[0].m_sym = reinterpret_cast<symbol *>(c);
    const uint64_t marker = OBEX_MARKER;
    std::memcpy(table[0].m_type, &marker, sizeof marker);
    table[1].m_sym = csym_classname;
    table[1].m_fun = PLIX_METHOD(object_classname);
    table[1].m_type[0] = A_CANT;
    c->c_messlist = table;
    c->c_messcount = 3;
    return c;
}

namespace {

/* The method tables classes grew out of, which instances made before may still point into: kept for the life
   of the process (never freed, so that they stay reachable to the end). Made when first needed. */
std::vector<messlist *> *s_retired_tables = nullptr;

} // namespace

t_plixerr class_addmethod(plixclass *c, method m, const char *name, ...)
{
    using namespace obex_private;
    if (!c)
        return PLIX_ERR_INVALID_PTR;
    messlist entry;
    va_list ap;
    va_start(ap, name);
    int n = make_entry(&entry, m, name, ap);
    va_end(ap);
    if (n == MSG_MAXARG)
        bug("class_addmethod: too many args!");

    t_hashtab *methods = static_cast<t_hashtab *>(class_extra_lookup(c, csym_methods));
    object *previous = nullptr;
    if (methods)
        hashtab_lookup(methods, entry.m_sym, &previous);
    if (!(c->c_flags & CLASS_FLAG_METHODOBJECTSONLY)) {
        messlist *found = nullptr;
        if (previous)
            for (messlist *e = c->c_messlist + 1; e->m_sym; e++)
                if (e->m_sym == entry.m_sym) {
                    found = e;
                    break;
                }
        if (found) {
            found->m_fun = entry.m_fun;
            std::memcpy(found->m_type, entry.m_type, sizeof entry.m_type);
        } else {
            messlist *table = c->c_messlist;
            const t_ptr_size need = (t_ptr_size)((c->c_messcount + 1) * (long)sizeof(messlist));
            if (sysmem_ptrsize(reinterpret_cast<t_ptr>(table)) < need) {
                // A new table with twice the room. The old one is kept, never freed: the instances made so
                // far point into it (their o_messlist), and a table moved and freed under them was read after
                // its free. Doubling keeps what is kept within the size of the last table.
                const t_ptr_size room = std::max(need, 2 * sysmem_ptrsize(reinterpret_cast<t_ptr>(table)));
                auto *grown = reinterpret_cast<messlist *>(sysmem_newptrclear(room));
                if (!grown)
                    return PLIX_ERR_OUT_OF_MEM;
                std::memcpy(grown, table, (size_t)c->c_messcount * sizeof(messlist));
                if (!s_retired_tables)
                    s_retired_tables = new std::vector<messlist *>;
                s_retired_tables->push_back(table);
                c->c_messlist = table = grown;
            }
            table[c->c_messcount - 1] = entry;
            std::memset(&table[c->c_messcount], 0, sizeof(messlist));
            c->c_messcount++;
        }
    }

    method_object *mo = method_object_new_messlist(&entry);
    if (!mo)
        return PLIX_ERR_NONE;
    t_hashtab *sticky = static_cast<t_hashtab *>(class_extra_lookup(c, csym_sticky_method));
    if (sticky)
        object_attrhash_apply(mo, sticky);
    if (previous && c->c_superclass) {
        object *attrs = nullptr;
        if (!object_obex_lookup(previous, csym_attributes, &attrs) && attrs)
            object_attrhash_apply(mo, reinterpret_cast<t_hashtab *>(attrs));
        object_addattr_parse(&mo->ob, "overridden", csym_long, 0, "1");
    }
    if (!class_table(c, csym_methods, 101, false)) {
        object_free(mo);
        return PLIX_ERR_NONE;
    }
    class_sticky(c, csym_methods, entry.m_sym, &mo->ob);
    return PLIX_ERR_NONE;
}

t_plixerr class_free(plixclass *c)
{
    if (!c)
        return PLIX_ERR_INVALID_PTR;
    messlist *table = c->c_messlist;
    t_hashtab *attrs = c->c_attributes;
    t_hashtab *extra = c->c_extra;
    attr_epoch_advance();   // a class made later may be given this record's address
    sysmem_freeptr(table);
    if (attrs && attrs->ob.o_messlist)
        freeobject(&attrs->ob);
    if (extra && extra->ob.o_messlist)
        freeobject(&extra->ob);
    sysmem_freeptr(c);
    return PLIX_ERR_NONE;
}

symbol *class_nameget(plixclass *c)
{
    return c ? c->c_sym : nullptr;
}

long class_obexoffset_get(plixclass *c)
{
    return c ? c->c_obexoffset : 0;
}

void class_obexoffset_set(plixclass *c, long offset)
{
    if (c)
        c->c_obexoffset = offset;
}

/* ---------------------------------------------------------------- attributes */

t_plixerr class_addattr(plixclass *c, object *attr)
{
    if (!c || !attr)
        return PLIX_ERR_INVALID_PTR;
    symbol *name = attr_name(attr);
    if (!name)
        return PLIX_ERR_INVALID_PTR;
    if (!c->c_attributes) {
        c->c_attributes = hashtab_new(101);
        if (!c->c_attributes)
            return PLIX_ERR_GENERIC;
        hashtab_readonly(c->c_attributes, 1);
    }
    t_hashtab *sticky = static_cast<t_hashtab *>(class_extra_lookup(c, csym_sticky_attr));
    if (sticky)
        object_attrhash_apply(attr, sticky);
    hashtab_store(c->c_attributes, name, attr);
    attr_epoch_advance();
    return PLIX_ERR_NONE;
}

object *class_attr_get(plixclass *c, symbol *attrname)
{
    object *a = nullptr;
    if (c && c->c_attributes)
        hashtab_lookup(c->c_attributes, attrname, &a);
    return a;
}

t_plixerr object_addattr(void *x, object *attr)
{
    if (!x || !attr)
        return PLIX_ERR_INVALID_PTR;
    symbol *name = attr_name(attr);
    if (!name)
        return PLIX_ERR_INVALID_PTR;
    object *table = nullptr;
    object_obex_lookup(x, csym_attributes, &table);
    if (!table) {
        t_hashtab *t = hashtab_new(7);
        if (!t)
            return PLIX_ERR_GENERIC;
        if (object_obex_storeflags(x, csym_attributes, &t->ob, 0)) {
            object_free(t);
            return PLIX_ERR_GENERIC;
        }
        table = &t->ob;
    }
    hashtab_store(reinterpret_cast<t_hashtab *>(table), name, attr);
    attr_epoch_advance();
    object_notify(x, ksym_attr_added, attr);
    return PLIX_ERR_NONE;
}

t_plixerr object_attrhash_apply(void *x, t_hashtab *attrs)
{
    if (attrs && hashtab_getsize(attrs) > 0)
        hashtab_funall(attrs, PLIX_METHOD(apply_clone), x);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- class data */

t_plixerr class_extra_store(plixclass *c, symbol *key, void *value)
{
    return class_extra_storeflags(c, key, value, 0);
}

t_plixerr class_extra_storeflags(plixclass *c, symbol *key, void *value, long flags)
{
    if (!c || !key || !value)
        return PLIX_ERR_INVALID_PTR;
    if (!c->c_extra) {
        c->c_extra = hashtab_new(0);
        if (!c->c_extra)
            return PLIX_ERR_GENERIC;
    }
    hashtab_storeflags(c->c_extra, key, static_cast<object *>(value), flags);
    return PLIX_ERR_NONE;
}

void *class_extra_lookup(plixclass *c, symbol *key)
{
    object *v = nullptr;
    if (c && c->c_extra)
        hashtab_lookup(c->c_extra, key, &v);
    return v;
}

t_plixerr class_sticky(plixclass *c, symbol *category, symbol *name, object *value)
{
    if (!c || !category || !name || !value)
        return PLIX_ERR_INVALID_PTR;
    t_hashtab *t = class_table(c, category, 0, true);
    if (!t)
        return PLIX_ERR_GENERIC;
    hashtab_store(t, name, value);
    return PLIX_ERR_NONE;
}

t_plixerr class_sticky_clear(plixclass *c, symbol *category, symbol *name)
{
    if (!c || !category)
        return PLIX_ERR_INVALID_PTR;
    if (!name || name == csym_all)
        return c->c_extra ? hashtab_delete(c->c_extra, category) : (t_plixerr)PLIX_ERR_GENERIC;
    t_hashtab *t = static_cast<t_hashtab *>(class_extra_lookup(c, category));
    return t ? hashtab_delete(t, name) : (t_plixerr)PLIX_ERR_GENERIC;
}

t_plixerr class_addadornment(plixclass *c, object *adornment)
{
    if (!c || !adornment)
        return PLIX_ERR_INVALID_PTR;
    t_hashtab *t = class_table(c, csym_adornments, 0, false);
    if (!t)
        return PLIX_ERR_GENERIC;
    hashtab_store(t, object_classname(adornment), adornment);
    return PLIX_ERR_NONE;
}

void *class_adornment_get(plixclass *c, symbol *classname)
{
    t_hashtab *t = static_cast<t_hashtab *>(class_extra_lookup(c, csym_adornments));
    object *v = nullptr;
    if (t)
        hashtab_lookup(t, classname, &v);
    return v;
}

t_plixerr class_addtypedwrapper(plixclass *c, method m, const char *name, ...)
{
    using namespace obex_private;
    if (!c || !name)
        return PLIX_ERR_INVALID_PTR;
    messlist *entry = reinterpret_cast<messlist *>(sysmem_newptrclear(sizeof(messlist)));
    if (!entry)
        return PLIX_ERR_OUT_OF_MEM;
    va_list ap;
    va_start(ap, name);
    make_entry(entry, m, name, ap);
    va_end(ap);
    t_hashtab *t = class_table(c, csym_typedwrapper, 0, false);
    if (!t) {
        sysmem_freeptr(entry);
        return PLIX_ERR_GENERIC;
    }
    hashtab_storeflags(t, entry->m_sym, reinterpret_cast<object *>(entry), OBJ_FLAG_MEMORY);
    return PLIX_ERR_NONE;
}

messlist *class_typedwrapper_get(plixclass *c, symbol *s)
{
    t_hashtab *t = static_cast<t_hashtab *>(class_extra_lookup(c, csym_typedwrapper));
    object *v = nullptr;
    if (t)
        hashtab_lookup(t, s, &v);
    return reinterpret_cast<messlist *>(v);
}

messlist *object_typedwrapper_get(void *x, symbol *s)
{
    plixclass *c = object_class(x);
    if (c && (c->c_flags & CLASS_FLAG_OBJECT_METHOD)) {
        object *own = nullptr;
        if (!object_obex_lookup(x, csym_typedwrapper, &own) && own) {
            object *v = nullptr;
            hashtab_lookup(reinterpret_cast<t_hashtab *>(own), s, &v);
            if (v)
                return reinterpret_cast<messlist *>(v);
        }
    }
    return class_typedwrapper_get(c, s);
}

/* ---------------------------------------------------------------- prototypes and dumpout */

t_plixerr class_attr_prototype_cb(object *attr, plixclass *c)
{
    if (!attr || !c)
        return PLIX_ERR_NONE;
    object *attrattrs = nullptr;
    object_obex_lookup(attr, csym_attributes, &attrattrs);
    if (!attrattrs)
        return PLIX_ERR_NONE;
    t_hashtab *aa = reinterpret_cast<t_hashtab *>(attrattrs);
    object *found = nullptr;
    bool byname = false;
    if (hashtab_lookup(aa, csym_default, &found)) {
        if (hashtab_lookup(aa, csym_defaultname, &found))
            return PLIX_ERR_NONE;
        byname = true;
    }
    symbol *name = attr_name(attr);
    if (name) {
        // The value comes from the attribute-attribute that was found: "default", else "defaultname".
        t_dictionary *dict = dictionary_prototypefromclass(c);
        if (dict)
            dictionary_appendattribute(dict, name, byname ? csym_defaultname : csym_default, attr);
    }
    if (byname)
        g_obex_seams.defaults_register(c, attr);
    return PLIX_ERR_NONE;
}

t_plixerr class_buildprototype(plixclass *c)
{
    if (!c || !c->c_attributes)
        return PLIX_ERR_NONE;
    long n = 0;
    symbol **keys = nullptr;
    hashtab_getkeys(c->c_attributes, &n, &keys);
    for (long i = 0; i < n; i++)
        class_attr_prototype_cb(class_attr_get(c, keys[i]), c);
    if (keys)
        sysmem_freeptr(keys);
    return PLIX_ERR_NONE;
}

void *class_cloneprototype(plixclass *c)
{
    auto *proto = static_cast<t_dictionary *>(class_extra_lookup(c, csym_prototype));
    t_dictionary *d = proto ? dictionary_clone(proto) : dictionary_new();
    if (d)
        dictionary_readonly(d, 1);
    return d;
}

t_plixerr class_dumpout_wrap(plixclass *c)
{
    if (!c || !c->c_attributes)
        return PLIX_ERR_GENERIC;
    long n = 0;
    symbol **keys = nullptr;
    hashtab_getkeys(c->c_attributes, &n, &keys);
    for (long i = 0; i < n; i++) {
        object *attr = class_attr_get(c, keys[i]);
        symbol *name = attr_name(attr);
        if (!name || !object_method(attr, csym_usercanget))
            continue;
        char sel[256];
        std::snprintf(sel, sizeof sel, "get%s", name->s_name);
        class_addmethod(c, PLIX_METHOD(object_attr_dumpout), sel, A_GIMME, 0);
    }
    if (keys)
        sysmem_freeptr(keys);
    return PLIX_ERR_NONE;
}

t_plixerr object_attr_dumpout(void *x, symbol *s, long, atom *)
{
    if (!s || std::strlen(s->s_name) <= 3 || std::strncmp(s->s_name, "get", 3) != 0)
        return PLIX_ERR_GENERIC;
    symbol *name = gensym(s->s_name + 3);
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(x, name, &ac, &av))
        return PLIX_ERR_GENERIC;
    object_method(x, csym_dumpout, name, ac, av);
    if (av)
        sysmem_freeptr(av);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- fixed answers, method objects */

void *method_true(void *, ...)
{
    return (void *)1;
}

void *method_false(void *, ...)
{
    return nullptr;
}

method_object *method_object_new_messlist(messlist *m)
{
    if (!s_method_object_class)
        return nullptr;
    method_object *x = static_cast<method_object *>(object_alloc(s_method_object_class));
    if (!x)
        return nullptr;
    if (m)
        x->mo_entry = *m;
    else
        std::memset(&x->mo_entry, 0, sizeof x->mo_entry);
    return x;
}

symbol *method_object_getname(method_object *x)
{
    return x ? x->mo_entry.m_sym : nullptr;
}

void method_object_setname(method_object *x, symbol *name)
{
    if (x)
        x->mo_entry.m_sym = name;
}

messlist *method_object_getmesslist(method_object *x)
{
    return x ? &x->mo_entry : nullptr;
}

void method_object_setmesslist(method_object *x, messlist *m)
{
    if (x && m)
        x->mo_entry = *m;
}

long method_object_initclass(void)
{
    if (s_method_object_class)
        return 0;
    plixclass *c = class_new("method_object", PLIX_METHOD(method_object_new_messlist), nullptr,
                             sizeof(method_object), nullptr, A_CANT, 0);
    if (!c)
        return -1;
    // Set first: each class_addmethod below makes a method object of this very class.
    s_method_object_class = c;
    class_addmethod(c, PLIX_METHOD(object_clone_generic), "object_clone", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(method_object_getname), "getname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(method_object_setname), "setname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(method_object_getmesslist), "getmesslist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(method_object_setmesslist), "setmesslist", A_CANT, 0);
    return class_register(csym_nobox, c);
}

} // extern "C"
