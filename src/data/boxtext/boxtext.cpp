/*
** Dictionaries from box text and the attribute helpers (boxtext.h). Every formatting buffer holds
** BOXTEXT_BUFSIZE bytes and is terminated whatever the input; an object box's "text" entry is exactly the
** text given, whatever it holds. Arrays this module allocates are freed on every way out; the values a
** dictionary holds stay the dictionary's.
*/
#include "data/boxtext/boxtext.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"

#include <cassert>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>


namespace {

const char k_newobj_prefix[] = "@plixclass ";
const char k_boxtext_prefix[] = "@plixclass newobj";

bool is_at_name(const atom *a)
{
    return a->a_type == A_SYM && a->a_w.w_sym && a->a_w.w_sym->s_name[0] == '@';
}

/* Stores the atoms' attribute arguments in d. The kernel's grouping takes a 16-bit count, so the atoms are
   handed over one "@" group at a time; a single group too long for that count is stored as the kernel
   stores any group of two or more values. */
void store_groups(t_dictionary *d, long ac, atom *av)
{
    long i = 0;
    while (i < ac && !is_at_name(av + i))
        i++;
    while (i < ac) {
        long start = i++;
        while (i < ac && !is_at_name(av + i))
            i++;
        long n = i - start;
        if (n <= SHRT_MAX) {
            attr_args_dictionary(d, (short)n, av + start);
        } else {
            symbol *name = gensym(av[start].a_w.w_sym->s_name + 1);
            dictionary_appendatoms(d, name, n - 1, av + start + 1);
        }
    }
}

/* The text of one atom as it is compared and shown: a symbol's name, a string's text, else atom_string. */
std::string atom_text(const atom *a)
{
    if (a->a_type == A_SYM)
        return a->a_w.w_sym ? a->a_w.w_sym->s_name : "";
    if (atomisstring(a)) {
        const char *s = string_getptr((t_string *)a->a_w.w_obj);
        return s ? s : "";
    }
    return atom_string(a);
}

object *create_wrapped(object *patcher, t_dictionary *box)
{
    t_dictionary *wrapper = dictionary_new();
    if (!wrapper) {
        object_free(box);
        return nullptr;
    }
    if (dictionary_appenddictionary(wrapper, gensym("box"), (object *)box)) {
        object_free(box);
        object_free(wrapper);
        return nullptr;
    }
    object *result = newobject_fromdictionary(patcher, wrapper);
    object_free(wrapper);
    return result;
}

bool is_kind(const atom *a, const char *classname)
{
    return a->a_type == A_OBJ && a->a_w.w_obj && object_classname(a->a_w.w_obj) == gensym(classname);
}

} // namespace

// The calls keep the C linkage of their declarations in boxtext.h.

/* ---- Text to dictionary ---------------------------------------------------------------------------------- */

t_dictionary *dictionary_fromtext(const char *text)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    long ac = 0;
    atom *av = nullptr;
    if (atom_setparse(&ac, &av, text)) {
        object_free(d);
        return nullptr;
    }
    store_groups(d, ac, av);
    sysmem_freeptr(av);
    return d;
}

t_dictionary *dictionary_sprintf(const char *fmt, ...)
{
    char buf[BOXTEXT_BUFSIZE];
    buf[0] = 0;
    if (fmt) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
    }
    buf[sizeof buf - 1] = 0;
    return dictionary_fromtext(buf);
}

t_dictionary *dictionary_fromboxtext(const char *text)
{
    if (!text)
        text = "";
    if (std::strncmp(text, "newobj", 6) == 0) {
        char buf[BOXTEXT_BUFSIZE];
        std::snprintf(buf, sizeof buf, "%s%s", k_newobj_prefix, text);
        return dictionary_fromtext(buf);
    }
    // The text is stored as it is rather than quoted into attribute text and read back: read back, a text
    // that begins with "@" would start an entry of its own, and any text would need its quotes and
    // backslashes escaped and be cut to the buffer.
    t_dictionary *d = dictionary_fromtext(k_boxtext_prefix);
    if (!d)
        return nullptr;
    if (dictionary_appendsym(d, gensym("text"), gensym(text))) {
        object_free(d);
        return nullptr;
    }
    return d;
}

/* ---- Boxes from dictionaries ----------------------------------------------------------------------------- */

object *newobject_fromdictionary(object *patcher, t_dictionary *d)
{
    if (!patcher || !d)
        return nullptr;
    atom arg, rv;
    atom_setobj(&arg, d);
    atom_setobj(&rv, nullptr);
    if (object_method_typed(patcher, gensym("newobject"), 1, &arg, &rv))
        return nullptr;
    return rv.a_type == A_OBJ ? rv.a_w.w_obj : nullptr;
}

object *newobject_fromboxtext(object *patcher, const char *text)
{
    t_dictionary *box = dictionary_fromboxtext(text);
    if (!box)
        return nullptr;
    return create_wrapped(patcher, box);
}

object *newobject_sprintf(object *patcher, const char *fmt, ...)
{
    char buf[BOXTEXT_BUFSIZE];
    buf[0] = 0;
    if (fmt) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
    }
    buf[sizeof buf - 1] = 0;
    t_dictionary *box = dictionary_fromtext(buf);
    if (!box)
        return nullptr;
    return create_wrapped(patcher, box);
}

/* ---- Completing a box dictionary with its class's defaults ------------------------------------------------ */

namespace {

struct defaults_walk {
    t_dictionary *box;
    plixclass *c;
    bool legacy;
};

/* One prototype entry, read as stored (a text stays a string: the prototype is not converted). */
void copy_default(t_dictionary_entry *e, defaults_walk *w)
{
    symbol *key = dictionary_entry_getkey(e);
    if (!key || dictionary_hasentry(w->box, key))
        return;
    atom value;
    dictionary_entry_getvalue(e, &value);
    long fetchedc = 0;
    atom *fetchedv = nullptr;
    t_atomarray *temporary = nullptr;
    if (w->legacy && w->c &&
        class_attr_attr_getvalueof(w->c, key, gensym("legacydefault"), &fetchedc, &fetchedv) == PLIX_ERR_NONE &&
        fetchedc > 0 && fetchedv) {
        if (fetchedc == 1) {
            value = fetchedv[0];
        } else {
            temporary = atomarray_new(fetchedc, fetchedv);
            if (temporary)
                atom_setobj(&value, temporary);
        }
    }
    if (value.a_type == A_OBJ && value.a_w.w_obj) {
        object *clone = (object *)object_clone(value.a_w.w_obj);
        if (!clone)
            cpost("dictionary_copyunique_defaults_cb: non-clonable entity for key %s; class is %s\n", key->s_name,
                  w->c && w->c->c_sym ? w->c->c_sym->s_name : "<NULL>");
        atom_setobj(&value, clone);
    }
    dictionary_appendatom_flags(w->box, key, &value, 0);
    if (temporary)
        object_free(temporary);
    sysmem_freeptr(fetchedv);
}

} // namespace

t_plixerr dictionary_copyunique_defaults(t_dictionary *d, plixclass *c)
{
    if (!d)
        return PLIX_ERR_NONE;
    t_dictionary *proto = nullptr;
    object *building = gensym("#P")->s_thing;
    if (building && c) {
        // The patcher's own convention, shared with the object model: (patcher, class) -> dictionary or null.
        atom over;
        atom_setobj(&over, object_method(building, gensym("getoverriddenprototype"), c));
        if (is_kind(&over, "dictionary"))
            proto = (t_dictionary *)over.a_w.w_obj;
    }
    if (!proto)
        proto = dictionary_prototypefromclass(c);
    if (!proto || proto == d)
        return PLIX_ERR_NONE;
    defaults_walk w{d, c, false};
    w.legacy = (g_boxtext_patcherseams.dictionary_modernui(nullptr)) == 0;
    dictionary_funall(proto, PLIX_METHOD(copy_default), &w);
    return PLIX_ERR_NONE;
}

/* ---- Applying one copied attribute ------------------------------------------------------------------------ */

namespace {

bool is_number(const atom *a)
{
    return a->a_type == A_LONG || a->a_type == A_FLOAT;
}

/* Whether a stored value can stand for the attribute's current value. */
bool value_fits(long ac, const atom *av, long curc, const atom *curv, symbol *style)
{
    if (ac != curc || ac <= 0)
        return false;
    if (ac == 1 && style == gensym("onoff"))
        return av[0].a_type == A_LONG && av[0].a_w.w_long <= 1;
    if (ac == 4 && style == gensym("rgba")) {
        if (av[0].a_type != A_FLOAT)
            return false;
        for (long i = 0; i < 4; i++)
            if (!is_number(av + i) || atom_getfloat(av + i) > 1.0)
                return false;
        return true;
    }
    for (long i = 0; i < ac; i++) {
        if (is_number(av + i) && is_number(curv + i))
            continue;
        if (av[i].a_type != curv[i].a_type)
            return false;
    }
    return true;
}

} // namespace

t_plixerr dictionary_applyattributes(t_dictionary *d, object *obj, symbol *attrname)
{
    if (!d || !obj || !attrname)
        return PLIX_ERR_GENERIC;
    long nkeys = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys(d, &nkeys, &keys))
        return PLIX_ERR_GENERIC;
    const bool fill = object_attr_attr_getlong(obj, attrname, gensym("fill")) != 0;
    const size_t namelen = std::strlen(attrname->s_name);

    // The entry of the attribute's own name is applied last, after every part of a fill attribute, whatever
    // the hash order puts first: a fill's parts belong with it however the keys happen to be ordered.
    symbol *chosen = nullptr;
    for (long i = 0; i < nkeys; i++) {
        symbol *key = keys[i];
        if (key == attrname) {
            chosen = key;
            continue;
        }
        if (fill && std::strncmp(key->s_name, attrname->s_name, namelen) == 0) {
            long ac = 0;
            atom *av = nullptr;
            if (dictionary_getatoms(d, key, &ac, &av) == PLIX_ERR_NONE && ac > 0)
                object_attr_setvalueof(obj, key, ac, av);
        }
    }

    if (!chosen) {
        symbol *style = nullptr;
        long sc = 0;
        atom *sv = nullptr;
        if (object_attr_attr_getvalueof(obj, attrname, gensym("style"), &sc, &sv) == PLIX_ERR_NONE && sc > 0 &&
            sv[0].a_type == A_SYM)
            style = sv[0].a_w.w_sym;
        sysmem_freeptr(sv);
        long curc = 0;
        atom *curv = nullptr;
        if (object_attr_getvalueof(obj, attrname, &curc, &curv) != PLIX_ERR_NONE) {
            curc = 0;
            curv = nullptr;
        }
        for (long i = 0; i < nkeys && !chosen; i++) {
            long ac = 0;
            atom *av = nullptr;
            if (dictionary_getatoms(d, keys[i], &ac, &av) == PLIX_ERR_NONE && value_fits(ac, av, curc, curv, style))
                chosen = keys[i];
        }
        sysmem_freeptr(curv);
    }

    t_plixerr result = PLIX_ERR_GENERIC;
    long ac = 0;
    atom *av = nullptr;
    if (chosen && dictionary_getatoms(d, chosen, &ac, &av) == PLIX_ERR_NONE)
        result = object_attr_setvalueof(obj, attrname, ac, av);
    dictionary_freekeys(d, nkeys, keys);
    return result;
}

/* ---- Replacing argument placeholders ---------------------------------------------------------------------- */

long dictionary_replaceargs(t_dictionary *d, symbol *key, long argc, atom *argv, char marker, long keep,
                            long *outc, atom **outv)
{
    assert(outc && outv);
    if (!outc || !outv)
        return 0;
    *outc = 0;
    *outv = nullptr;
    long ac = 0;
    atom *av = nullptr;
    if (!d || !key || dictionary_getatoms_ext(d, key, 0, &ac, &av) || ac <= 0 || !av)
        return 0;
    long copyc = 0;
    atom *copyv = nullptr;
    if (copyatoms(ac, av, &copyc, &copyv) || copyc != ac)
        return 0;

    bool changed = false;
    for (long i = 0; i < ac; i++) {
        // The old string stays alive (nofree) until its text has moved into the copy as a symbol.
        if (!atom_replacearg(av + i, argc, argv, marker, keep, 1))
            continue;
        if (atomisstring(copyv + i)) {
            object *old = copyv[i].a_w.w_obj;
            atom_setsym(copyv + i, gensym(atom_text(copyv + i).c_str()));
            object_free(old);
        }
        if (atom_text(av + i) != atom_text(copyv + i))
            changed = true;
    }
    if (!changed) {
        sysmem_freeptr(copyv);
        return 0;
    }
    for (long i = 0; i < copyc; i++)
        if (atomisstring(copyv + i))
            atom_setsym(copyv + i, gensym(atom_text(copyv + i).c_str()));
    *outc = copyc;
    *outv = copyv;
    return 1;
}

/* ---- Dump ------------------------------------------------------------------------------------------------- */

namespace {

void dump_line(long syslog, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void dump_line(long syslog, const char *fmt, ...)
{
    char line[BOXTEXT_DUMP_VALUECHARS + 512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    if (syslog)
        cpost("%s\n", line);
    else
        post("%s", line);
}

/* The value's text form, at most BOXTEXT_DUMP_VALUECHARS characters. */
std::string value_text(const atom *a)
{
    std::string s = atom_text(a);
    if (s.size() > BOXTEXT_DUMP_VALUECHARS)
        s.resize(BOXTEXT_DUMP_VALUECHARS);
    return s;
}

void dump_entries(t_dictionary *d, long recurse, long syslog, int depth);

void dump_nested(const atom *a, long recurse, long syslog, int depth)
{
    // Dictionaries can hold each other only by reference; the depth bound keeps such a cycle from
    // recursing without end.
    if (depth > 64) {
        dump_line(syslog, "...");
        return;
    }
    if (is_kind(a, "dictionary")) {
        dump_line(syslog, "--begin--");
        dump_entries((t_dictionary *)a->a_w.w_obj, recurse, syslog, depth + 1);
        dump_line(syslog, "--end--");
    } else if (is_kind(a, "atomarray")) {
        long n = 0;
        atom *v = nullptr;
        atomarray_getatoms((t_atomarray *)a->a_w.w_obj, &n, &v);
        dump_line(syslog, "-> atomarray (%ld items)", n);
        for (long i = 0; i < n; i++) {
            dump_line(syslog, "%ld: %s", i, value_text(v + i).c_str());
            if (is_kind(v + i, "dictionary"))
                dump_nested(v + i, recurse, syslog, depth + 1);
        }
    }
}

struct dump_walk {
    long recurse;
    long syslog;
    int depth;
};

void dump_entry(t_dictionary_entry *e, dump_walk *w)
{
    atom value;
    dictionary_entry_getvalue(e, &value);
    symbol *key = dictionary_entry_getkey(e);
    dump_line(w->syslog, "key: %s, type %ld, value %s", key ? key->s_name : "", (long)value.a_type,
              value_text(&value).c_str());
    if (w->recurse)
        dump_nested(&value, w->recurse, w->syslog, w->depth);
}

void dump_entries(t_dictionary *d, long recurse, long syslog, int depth)
{
    dump_walk w{recurse, syslog, depth};
    dictionary_funall(d, PLIX_METHOD(dump_entry), &w);
}

} // namespace

t_plixerr dictionary_dump(t_dictionary *d, long recurse, long syslog)
{
    if (d)
        dump_entries(d, recurse, syslog, 0);
    return PLIX_ERR_NONE;
}

