/*
** Class registration and lookup by name within namespaces. Registration freezes a class's tables (read-only,
** no lock from then on), records its namespace and origin, and for box classes adds "sendbox". A name is
** stored once per namespace and never removed; lookups take no lock. Loading on demand goes through the
** loader's seam: without a loader an unknown name is simply not found.
*/
#include "kernel/objects/classreg.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/objects/classic.h"
#include "kernel/attributes/objattr.h"

#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <cstring>
#include <strings.h>

namespace {

thread_local int t_readonly_depth = 0;

t_hashtab *existing_namespace(symbol *ns)
{
    using namespace obex_private;
    object *t = nullptr;
    if (g_namespaces)
        hashtab_lookup(g_namespaces, ns ? ns : csym_nobox, &t);
    return reinterpret_cast<t_hashtab *>(t);
}

plixclass *lookup_exact(t_hashtab *t, symbol *name)
{
    object *c = nullptr;
    if (t && name)
        hashtab_lookup(t, name, &c);
    return reinterpret_cast<plixclass *>(c);
}

// Goes through the keys one by one, so it is tried after the exact lookup. Among names that differ
// only by case, the first key listed wins. The key array is freed here, the symbols in it are not.
plixclass *lookup_casefree(t_hashtab *t, symbol *name)
{
    if (!t || !name)
        return nullptr;
    long n = 0;
    symbol **keys = nullptr;
    hashtab_getkeys(t, &n, &keys);
    plixclass *found = nullptr;
    for (long i = 0; i < n && !found; i++)
        if (strcasecmp(keys[i]->s_name, name->s_name) == 0)
            found = lookup_exact(t, keys[i]);
    if (keys)
        sysmem_freeptr(keys);
    return found;
}

/* The name without a plug-in file suffix, or null when there is none to remove. */
symbol *without_suffix(symbol *name)
{
    if (!name)
        return nullptr;
    char buf[512];
    std::strncpy(buf, name->s_name, sizeof buf - 1);
    buf[sizeof buf - 1] = 0;
    // Answering null when nothing was removed, unlike strip in classic.cpp, lets the callers'
    // second lookup fail at once instead of repeating the first.
    if (!g_obex_seams.stripsuffix(buf))
        return nullptr;
    return gensym(buf);
}

/* A name the patcher makes itself: never loaded from a plug-in. */
bool made_by_patcher(symbol *ns, symbol *name)
{
    // A null namespace passes this test as "box" does, although the lookups take null as "nobox".
    if (ns && ns != csym_box)
        return false;
    if (name == csym_patcher || name == csym_p)
        return true;
    object *receiver = csym_pound_N->s_thing;
    if (!receiver || receiver->o_magic != OB_MAGIC)
        return false;
    method f = zgetfn(receiver, name);
    return f && f != PLIX_METHOD(nullfn);
}

void readonly_table(t_hashtab *t)
{
    // The table itself is marked even at the depth limit; just the walk into its values stops
    // there. That walk comes back here through obex_recursive_readonly_cb.
    hashtab_readonly(t, 1);
    if (t_readonly_depth < 32) { // tables may refer to one another; never walk a cycle forever
        t_readonly_depth++;
        hashtab_funall(t, PLIX_METHOD(obex_recursive_readonly_cb), nullptr);
        t_readonly_depth--;
    }
}

// Derives class data from the attributes' "style" texts: the names of style attributes go under
// ksym_stylenames, and one attribute whose style ends in "file" goes under csym_file. Finding that
// one ends the walk.
void walk_style_attributes(plixclass *c)
{
    if (!c->c_attributes)
        return;
    long n = 0;
    symbol **keys = nullptr;
    hashtab_getkeys(c->c_attributes, &n, &keys);
    for (long i = 0; i < n; i++) {
        object *attr = class_attr_get(c, keys[i]);
        symbol *style = attr ? object_attr_getsym(attr, csym_style) : nullptr;
        if (!style || style == csym_emptyname)
            continue;
        if (keys[i] != csym_style && keys[i] != ksym_parentstyle && g_obex_seams.attribute_isstyleattr(attr)) {
            t_hashtab *names = static_cast<t_hashtab *>(class_extra_lookup(c, ksym_stylenames));
            if (!names) {
                names = hashtab_new(0);
                if (names && class_extra_storeflags(c, ksym_stylenames, names, 0)) {
                    object_free(names);
                    names = nullptr;
                }
            }
            // The table serves as a set of names. The value 1 is no object, and OBJ_FLAG_DATA
            // keeps obex_recursive_readonly_cb from reading it as one.
            if (names)
                hashtab_storeflags(names, keys[i], (object *)(t_ptr_int)1, OBJ_FLAG_DATA);
        }
        const char *text = style->s_name;
        const char *first = std::strstr(text, "file");
        // strstr finds the first "file", which has to be the last four characters. "openfile" has
        // length 8 and matches at 8 - 4 = 4, so it counts; "filename" matches at 0, not 4, and
        // does not.
        if (first && first == text + std::strlen(text) - 4) {
            class_extra_storeflags(c, csym_file, keys[i], OBJ_FLAG_DATA);
            break;
        }
    }
    if (keys)
        sysmem_freeptr(keys);
}

} // namespace

extern "C" {

t_hashtab *class_namespace_fromsym(symbol *ns)
{
    using namespace obex_private;
    t_hashtab *t = existing_namespace(ns);
    if (t || !g_namespaces)
        return t;
    t = hashtab_new(0);
    if (!t)
        return nullptr;
    // Marked before it is stored, so a lookup cannot find the table unmarked. class_doregister
    // still adds classes to it later.
    hashtab_readonly(t, 1);
    hashtab_store(g_namespaces, ns ? ns : csym_nobox, &t->ob);
    return t;
}

void obex_recursive_readonly_cb(t_hashtab_entry *e, void *)
{
    // The flags test must stay ahead of the magic test: a flagged entry may hold a plain number,
    // such as the 1 in the style names, and reading o_magic through it would be an invalid access.
    if (!e || e->flags != 0 || !obex_finished())
        return;
    object *o = e->value;
    if (!o || o->o_magic != OB_MAGIC)
        return;
    t_hashtab *extra = object_obex_get(o);
    if (extra)
        readonly_table(extra);
    if (object_classname(o) == ksym_hashtab)
        readonly_table(reinterpret_cast<t_hashtab *>(o));
}

t_plixerr class_doregister(symbol *ns, plixclass *c)
{
    if (!ns)
        ns = csym_nobox;
    if (g_plix_debug) {
        post("registering class %s in %s", c->c_sym->s_name, ns->s_name);
        if (c->c_attributes)
            hashtab_print(c->c_attributes);
    }
    t_hashtab *t = class_namespace_fromsym(ns);
    if (!t)
        return PLIX_ERR_GENERIC;
    // Refused before the class is stored or changed, so the caller still owns the record and may
    // free it. After a success the namespace holds the bare pointer, and the record has to stay
    // allocated.
    if (lookup_exact(t, c->c_sym))
        return PLIX_ERR_DUPLICATE;
    hashtab_storeflags(t, c->c_sym, reinterpret_cast<object *>(c), OBJ_FLAG_DATA);
    // An alias shares the class data of the class it was copied from; recording its namespace
    // would overwrite that class's own.
    if (!(c->c_flags & CLASS_FLAG_ALIAS)) {
        // A class registered again moves: first in "nobox" and then in "box", it ends in "box"
        // alone. The old entry is removed only if it is this very record, since another class may
        // hold the name there.
        symbol *old = static_cast<symbol *>(class_extra_lookup(c, ksym_namespace));
        if (old) {
            post("warning duplicate class registration for %s (was %s, registering %s)", c->c_sym->s_name,
                 old->s_name, ns->s_name);
            t_hashtab *oldt = existing_namespace(old);
            if (oldt && lookup_exact(oldt, c->c_sym) == c)
                hashtab_chuckkey(oldt, c->c_sym);
        }
        class_extra_storeflags(c, ksym_namespace, ns, OBJ_FLAG_DATA);
        short path = install_loadingpath();
        if (path)
            class_setpath(c, path);
    }
    if (ns == csym_box)
        defer_low(nullptr, PLIX_METHOD(class_getclassinfo_private), c->c_sym, 0, nullptr);
    return PLIX_ERR_NONE;
}

// Completes the class before its name is stored: parameter support and constructor types come
// first, then the attribute table is frozen and the prototype built, then the class data is
// handled. The name goes in last, when lookups can find the class.
t_plixerr class_register(symbol *ns, plixclass *c)
{
    using namespace obex_private;
    if (!c)
        return PLIX_ERR_INVALID_PTR;
    if (!g_namespaces)
        return PLIX_ERR_GENERIC;
    if (!ns)
        ns = csym_nobox;
    const bool box = ns == csym_box;
    // class_method answers method_false for a missing method, so this picks box classes that have
    // both value methods and no parameter attribute yet. It runs before the attribute table is
    // frozen.
    if (box && class_method(c, csym_getvalueof) != PLIX_METHOD(method_false) &&
        class_method(c, csym_setvalueof) != PLIX_METHOD(method_false) && !class_attr_get(c, csym_parameter_enable)) {
        c->c_flags |= CLASS_FLAG_PARAMETER;
        g_obex_seams.class_parameter_init(c);
    }
    if (box && c->c_newmess) {
        object *receiver = csym_pound_N->s_thing;
        messlist *m = receiver && receiver->o_magic == OB_MAGIC ? getml(receiver, c->c_sym) : nullptr;
        if (m) {
            // Copies the codes together with the 0 that ends them: for A_LONG, 0 it copies two and
            // stops at i = 1. It takes six non-zero codes to bring i to 6.
            int i = 0;
            for (; i < 6; i++) {
                c->c_newmess->m_type[i] = m->m_type[i];
                if (!m->m_type[i])
                    break;
            }
            if (i == 6)
                c->c_newmess->m_type[6] = 0; // never keep a stale seventh code after six copied ones
        }
    }
    if (c->c_attributes) {
        readonly_table(c->c_attributes);
        class_buildprototype(c);
    }
    // Comes before the c_extra test because it may store the first class data.
    if (box)
        walk_style_attributes(c);
    if (c->c_extra) {
        hashtab_readonly(c->c_extra, 1);
        t_hashtab *methods = static_cast<t_hashtab *>(class_extra_lookup(c, csym_methods));
        if (methods) {
            c->c_methods = methods;
            readonly_table(methods);
            obex_private::method_tables_changed(); // look-ups go through the method objects from now on
        }
    }
    if (box) {
        c->c_flags |= CLASS_FLAG_BOX;
        class_addmethod(c, PLIX_METHOD(object_sendbox), "sendbox", A_GIMME, 0);
        if (!c->c_methods) {
            c->c_methods = static_cast<t_hashtab *>(class_extra_lookup(c, csym_methods));
            obex_private::method_tables_changed();
        }
        box_class_register(c);
        return PLIX_ERR_NONE;
    }
    return class_doregister(ns, c);
}

t_plixerr class_alias(plixclass *c, symbol *alias)
{
    if (!c || !alias)
        return PLIX_ERR_INVALID_PTR;
    plixclass *copy = reinterpret_cast<plixclass *>(sysmem_newptr(sizeof(plixclass)));
    if (!copy)
        return PLIX_ERR_GENERIC;
    // A shallow copy: the alias uses the source's method table, whose marker still names the
    // source class, so the table leads to the source record and not to this one.
    std::memcpy(copy, c, sizeof(plixclass));
    copy->c_sym = alias;
    copy->c_flags |= CLASS_FLAG_ALIAS;
    obex_private::method_tables_changed(); // a new record, perhaps at a freed one's address
    return class_doregister((c->c_flags & CLASS_FLAG_BOX) ? csym_box : csym_nobox, copy);
}

t_plixerr class_copy(symbol *src_ns, symbol *src_name, symbol *dst_ns, symbol *dst_name)
{
    plixclass *src = class_findbyname(src_ns, src_name);
    if (!src)
        return PLIX_ERR_GENERIC;
    plixclass *copy = reinterpret_cast<plixclass *>(sysmem_newptr(sizeof(plixclass)));
    // Registration may add "sendbox" and so move the method table: the copy gets a table of its own
    // (same entries, marker still naming the source class) so the source's table is never released.
    messlist *table = copy ? reinterpret_cast<messlist *>(sysmem_newptr(src->c_messcount * sizeof(messlist)))
                           : nullptr;
    if (!table) {
        sysmem_freeptr(copy);
        return PLIX_ERR_GENERIC;
    }
    std::memcpy(copy, src, sizeof(plixclass));
    std::memcpy(table, src->c_messlist, src->c_messcount * sizeof(messlist));
    copy->c_messlist = table;
    // ALIAS keeps class_doregister from rewriting the namespace in the shared class data. BOX is
    // cleared for the registration and put back afterwards if the source had it.
    copy->c_flags = (copy->c_flags & ~CLASS_FLAG_BOX) | CLASS_FLAG_ALIAS;
    obex_private::method_tables_changed();
    copy->c_sym = dst_name ? dst_name : src_name;
    t_plixerr r = class_register(dst_ns ? dst_ns : (src_ns ? src_ns : csym_nobox), copy);
    if (src->c_flags & CLASS_FLAG_BOX)
        copy->c_flags |= CLASS_FLAG_BOX;
    return r;
}

plixclass *class_getifloaded(symbol *ns, symbol *name)
{
    t_hashtab *t = existing_namespace(ns);
    plixclass *c = lookup_exact(t, name);
    if (!c)
        c = lookup_exact(t, without_suffix(name));
    return c;
}

plixclass *class_getifloaded_casefree(symbol *ns, symbol *name)
{
    // The full name is tried exactly and then without regard to case, before the name without its
    // suffix gets the same two tries. An exact match of the full name therefore wins.
    t_hashtab *t = existing_namespace(ns);
    plixclass *c = lookup_exact(t, name);
    if (!c)
        c = lookup_casefree(t, name);
    if (!c) {
        symbol *bare = without_suffix(name);
        c = lookup_exact(t, bare);
        if (!c)
            c = lookup_casefree(t, bare);
    }
    return c;
}

long class_symcompare_casefree(t_hashtab_entry *e, void *name)
{
    symbol *s = static_cast<symbol *>(name);
    return e && e->key && s && strcasecmp(e->key->s_name, s->s_name) == 0;
}

long class_load(symbol *name)
{
    if (!name)
        return -1;
    return g_obex_seams.class_load(name);
}

plixclass *class_findbyname(symbol *ns, symbol *name)
{
    if (!name)
        return nullptr;
    plixclass *c = class_getifloaded(ns, name);
    if (c || made_by_patcher(ns, name))
        return c;
    // The loader reports a status, not a class, so the name is looked up once more. The result is
    // still null if loading did not register that name.
    return class_load(name) == 0 ? class_getifloaded(ns, name) : nullptr;
}

plixclass *class_findbyname_casefree(symbol *ns, symbol *name)
{
    if (!name)
        return nullptr;
    plixclass *c = class_getifloaded_casefree(ns, name);
    if (c || made_by_patcher(ns, name))
        return c;
    return class_load(name) == 0 ? class_getifloaded_casefree(ns, name) : nullptr;
}

t_plixerr class_namespace_getclassnames(symbol *ns, long *count, symbol ***names)
{
    if (!count || !names)
        return PLIX_ERR_INVALID_PTR;
    *count = 0;
    *names = nullptr;
    // This creates a missing namespace, so an unknown name gives an empty list rather than an
    // error. The caller owns the returned array and frees it with sysmem_freeptr.
    t_hashtab *t = class_namespace_fromsym(ns ? ns : csym_nobox);
    return t ? hashtab_getkeys(t, count, names) : (t_plixerr)PLIX_ERR_GENERIC;
}

t_plixerr class_setpath(plixclass *c, short path)
{
    if (!c)
        return PLIX_ERR_GENERIC;
    if (!path)
        return PLIX_ERR_INVALID_PTR;
    // The path id is stored in the pointer itself, so it is marked as data. 0 is refused above
    // because class_getpath answers 0 for a class without a path.
    return class_extra_storeflags(c, ksym_filevolume, (void *)(t_ptr_int)path, OBJ_FLAG_DATA);
}

short class_getpath(plixclass *c)
{
    return c ? static_cast<short>((t_ptr_int)class_extra_lookup(c, ksym_filevolume)) : 0;
}

long class_isexternal(plixclass *c)
{
    return class_getpath(c) != 0;
}

long classname_isexternal(symbol *name)
{
    return class_isexternal(class_getifloaded(csym_box, name));
}

void class_getclassinfo_private(void *, symbol *name, long)
{
    g_obex_seams.refpage_classinfo(name);
}

t_plixerr object_sendbox(object *x, symbol *, long ac, atom *av)
{
    object *box = nullptr;
    object_obex_lookup(x, csym_pound_B, &box);
    if (!box || ac < 1 || !av || av[0].a_type != A_SYM || !av[0].a_w.w_sym || av[0].a_w.w_sym == csym_emptyname)
        return PLIX_ERR_GENERIC;
    // The first atom is the message and the rest are its arguments: "sendbox hidden 1" arrives
    // with ac = 2 and sends "hidden" with one argument to the box that the object keeps under
    // csym_pound_B.
    return object_method_typed(box, av[0].a_w.w_sym, ac - 1, av + 1, nullptr);
}

} // extern "C"
