/*
** Box saving: the box's entry of the patcher file, written key by key in one fixed order (class, names, view
** keys, text and line counts, presentation rectangle, saved attributes, instance and placeholder attributes,
** frozen names, parameter value, saved attribute-attributes, painter, then the class's own keys). Attributes
** are visited in byte order of their names: the kernel's attribute tables are hash tables without an order of
** their own, and a saved file must come out byte for byte the same each time. Main thread only.
*/
#include "patcher/box/jbox_private.h"
#include "patcher/box/textfield.h"

#include "data/dictionary.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atombuf.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <map>
#include <string>
#include <vector>

extern "C" {
jbox_save_seams g_jbox_save_seams = {};
}

namespace {

struct save_symbols {
    symbol *save, *bogus, *instanceattr, *frozen, *autofrozen, *attributes, *attr_attr_save, *defaultname,
        *default_, *stylealias, *realclass, *dontsave, *imprint, *jsave, *valueof;
};

const save_symbols &Y()
{
    static const save_symbols y = {csym_save,         csym_bogus,          csym_instanceattr,
                                   csym_frozen,       psym_autofrozen,     csym_attributes,
                                   psym_attr_attr_save, csym_defaultname, csym_default,
                                   psym_stylealias,   csym_realclass,      csym_dontsave,
                                   csym_imprint,      csym_jsave,          psym_valueof};
    return y;
}

const jbox_symbols &S() { return jbox_syms(); }

/* Symbols in byte order of their names: the one order every walk here uses. Saving a patcher asks this for
   every box with the same few lists of names (those of its class and of the class's attributes), each in
   the order its table gives: answers are kept by the names exactly as asked (symbols are never freed), up
   to a bound past which they are all dropped. */
std::vector<symbol *> sorted(long n, symbol **names)
{
    std::vector<symbol *> v;
    for (long i = 0; i < n; i++)
        if (names && names[i])
            v.push_back(names[i]);
    static std::map<std::vector<symbol *>, std::vector<symbol *>> kept;
    auto it = kept.find(v);
    if (it != kept.end())
        return it->second;
    if (kept.size() >= 1024)
        kept.clear();
    std::vector<symbol *> asked = v;
    std::sort(v.begin(), v.end(), [](symbol *x, symbol *y) { return std::strcmp(x->s_name, y->s_name) < 0; });
    v.erase(std::unique(v.begin(), v.end()), v.end());
    kept.emplace(std::move(asked), v);
    return v;
}

std::vector<symbol *> table_names(t_hashtab *t)
{
    long n = 0;
    symbol **keys = nullptr;
    if (!t || hashtab_getkeys(t, &n, &keys) != PLIX_ERR_NONE)
        return {};
    std::vector<symbol *> v = sorted(n, keys);
    sysmem_freeptr(keys);
    return v;
}

std::vector<symbol *> attr_names(object *o)
{
    long n = 0;
    symbol **names = nullptr;
    if (!o || object_attr_getnames(o, &n, &names) != PLIX_ERR_NONE)
        return {};
    std::vector<symbol *> v = sorted(n, names);
    sysmem_freeptr(names);
    return v;
}

/* The box's own attribute table (instance attributes and local copies of class attributes), or null. */
t_hashtab *instance_table(t_jbox *b)
{
    object *t = nullptr;
    if (object_obex_lookup(b, Y().attributes, &t) != PLIX_ERR_NONE)
        return nullptr;
    return (t_hashtab *)t;
}

/* Names of the instance table the class does not have: a class attribute made local to the box (by adding an
   attribute-attribute through it) belongs to the class pass and is not written twice. */
std::vector<symbol *> instance_only_names(t_jbox *b)
{
    std::vector<symbol *> v = table_names(instance_table(b));
    plixclass *c = object_class(b);
    v.erase(std::remove_if(v.begin(), v.end(), [c](symbol *k) { return c && class_attr_get(c, k); }), v.end());
    return v;
}

/* Applies the per-attribute step to the named entries of table t, in the given order. */
void walk(t_hashtab *t, const std::vector<symbol *> &names, t_jbox_appendattributes_record *r)
{
    for (symbol *k : names) {
        t_hashtab_entry *e = nullptr;
        if (hashtab_lookupentry(t, k, &e) == PLIX_ERR_NONE && e)
            jbox_appendattributes_cb(e, r);
    }
}

/* A style attribute that takes its value from the style chain now (a user-set value would be written). */
bool inherits(object *o, symbol *k)
{
    return k && k != S().emptysym && object_attr_isstyleattr(o, k) && object_attr_getinherited(o, k);
}

/* The patcher's imprint setting: the "imprint" attribute, as the patcher's accessor reads it. */
long imprint_of(t_jbox *b)
{
    t_jpatcher *p = b->b_patcher;
    return p && object_attr_get(p, Y().imprint) ? object_attr_getlong(p, Y().imprint) != 0 : 0;
}

/* The box atoms as text, quoted as the box reads them back; empty when there are none. */
std::string atoms_text(t_jbox *b)
{
    t_handle h = sysmem_newhandle(0);
    if (!h)
        return {};
    long size = 0;
    atombuf_totext_flags(b->b_binbuf, h, &size, b->b_objectboxtext ? 3 : 0);
    const t_ptr_size held = sysmem_handlesize(h);
    std::string text;
    if (size > 0 && *h)
        text.assign(*h, std::min((size_t)size, (size_t)held));
    sysmem_freehandle(h);
    // The handle is not terminated and may hold a stray zero on exhaustion: the text ends at the first.
    text.resize(std::strlen(text.c_str()));
    return text;
}

/* The text as the box was read before "#n" arguments replaced its words, or null. */
const char *frozen_text(t_jbox *b)
{
    if (!object_attr_get(b, S().frozen_text))
        return nullptr;
    object *str = object_attr_getobj(b, S().frozen_text);
    return str ? string_getptr((t_string *)str) : nullptr;
}

/* Lines of the text field's text laid out in width by height; 0 when there is no size to lay out in. */
long lines_in(object *tf, double width, double height)
{
    long lines = 0;
    textfield_getlayoutinfo(tf, 1, &width, &height, &lines, nullptr, nullptr);
    return lines;
}

/* Rows "text", "linecount" and "presentation_linecount". */
void append_text(t_jbox *b, t_dictionary *d)
{
    const jbox_symbols &y = S();
    object *tf = b->b_textfield;
    const bool fieldsaves = tf && object_attr_getlong(tf, Y().dontsave) == 0;
    const char *fieldtext = fieldsaves ? textfield_gettext(tf) : nullptr;
    const bool hasfieldtext = fieldtext && *fieldtext;
    if (b->b_binbuf) {
        // Box atoms are the box's object: written whatever the text field says, or the object is lost.
        const char *frozen = frozen_text(b);
        if (frozen && b->b_patcher && b->b_patcher->p_save_frozen_text) {
            dictionary_appendstring(d, y.text, frozen);
        } else {
            std::string text = atoms_text(b);
            if (!text.empty())
                dictionary_appendstring(d, y.text, text.c_str());
        }
    } else if (hasfieldtext) {
        dictionary_appendstring(d, y.text, fieldtext);
    }
    if (!hasfieldtext)
        return;
    long lines = lines_in(tf, b->b_patching_rect.width, b->b_patching_rect.height);
    if (lines > 1)
        dictionary_appendlong(d, y.linecount, lines);
    const t_rect &pr = b->b_presentation_rect;
    if (pr.width > 0. && pr.height > 0.) {
        lines = lines_in(tf, pr.width, pr.height);
        if (lines > 1)
            dictionary_appendlong(d, y.presentation_linecount, lines);
    }
}

/* Row "plixclass": the class a placeholder stands for, else the box's own class. */
symbol *saved_class(t_jbox *b)
{
    if (object_attr_get(b, Y().realclass)) {
        symbol *rc = object_attr_getsym(b, Y().realclass);
        if (rc && rc != S().emptysym)
            return rc;
    }
    return object_classname(b);
}

typedef void (*jsave_fn)(t_jbox *b, t_dictionary *d);

std::vector<symbol *> dictionary_names(t_dictionary *d)
{
    long n = 0;
    symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != PLIX_ERR_NONE)
        return {};
    std::vector<symbol *> v(keys, keys + n);
    dictionary_freekeys(d, n, keys);
    return v;
}

t_dictionary *subdictionary(t_dictionary *d, symbol *k)
{
    object *o = nullptr;
    if (!d || !dictionary_entryisdictionary(d, k) || dictionary_getdictionary(d, k, &o) != PLIX_ERR_NONE)
        return nullptr;
    return (t_dictionary *)o;
}

/* A new dictionary of the entries of a and b, keys in byte order and each once: a's value where both have
   one, two dictionaries under one key merged the same way. Null when out of memory. */
t_dictionary *merged_by_name(t_dictionary *a, t_dictionary *b)
{
    t_dictionary *out = dictionary_new();
    if (!out)
        return nullptr;
    std::vector<symbol *> names = dictionary_names(a);
    const std::vector<symbol *> more = dictionary_names(b);
    names.insert(names.end(), more.begin(), more.end());
    for (symbol *k : sorted((long)names.size(), names.data())) {
        t_dictionary *ia = subdictionary(a, k), *ib = subdictionary(b, k);
        if (ia && ib) {
            t_dictionary *inner = merged_by_name(ia, ib);
            if (inner && dictionary_appenddictionary(out, k, (object *)inner) == PLIX_ERR_NONE) {
                dictionary_readonly(inner, 1);
                continue;
            }
            if (inner)
                object_free(inner);
            object_free(out);
            return nullptr;
        }
        symbol *one[2] = {k, nullptr};
        dictionary_copyentries(a && dictionary_hasentry(a, k) ? a : b, out, one);
    }
    return out;
}

} // namespace

void jbox_mergeattrattributes(object *o, t_dictionary *d)
{
    if (!o || !d)
        return;
    const save_symbols &s = Y();
    t_dictionary *collector = dictionary_new();
    if (!collector)
        return;
    for (symbol *k : attr_names(o)) {
        if (!object_attr_attr_getlong(o, k, s.attr_attr_save))
            continue;
        if (object *attr = object_attr_get(o, k))
            jbox_appendobjectattributes(attr, collector, s.save, 0, k);
    }
    jbox_removedefaultattributes(o, collector);
    if (dictionary_getentrycount(collector) == 0) {
        object_free(collector);
        return;
    }
    symbol *key = S().saved_attribute_attributes;
    if (t_dictionary *there = subdictionary(d, key)) {
        t_dictionary *merged = merged_by_name(there, collector);
        object_free(collector);
        collector = merged;   // replaces the entry in its place
        if (!collector)
            return;
    }
    if (dictionary_appenddictionary(d, key, (object *)collector) != PLIX_ERR_NONE)
        object_free(collector);
}

extern "C" {

void jbox_appendtodictionary(t_jbox *b, t_dictionary *d)
{
    if (!b || !d)
        return;
    const jbox_symbols &y = S();
    assert(!b->b_patcher || (b->b_id && b->b_id != y.emptysym));   // jbox_new gives every box it keeps an id
    dictionary_appendsym(d, y.plixclass, saved_class(b));
    if (b->b_hint && *b->b_hint)
        dictionary_appendattribute(d, y.hint, y.hint, (object *)b);
    if (b->b_annotation && *b->b_annotation)
        dictionary_appendattribute(d, y.annotation, y.annotation, (object *)b);
    if (b->b_varname && b->b_varname != y.emptysym)
        dictionary_appendsym(d, y.varname, b->b_varname);
    if (b->b_prototypename && b->b_prototypename != y.emptysym)
        dictionary_appendsym(d, y.prototypename, b->b_prototypename);
    if (jbox_canshowboxview(b))
        jbox_append_boxview_attributes(b, d);
    append_text(b, d);
    if (b->b_presentation)
        dictionary_appendattribute(d, y.presentation_rect, y.presentation_rect, (object *)b);
    jbox_appendattributes(b, d);
    if (object_attr_get(b, y.jspainterfile)) {
        symbol *painter = object_attr_getsym(b, y.jspainterfile);
        if (painter && painter != y.emptysym)
            dictionary_appendsym(d, y.jspainterfile, painter);
    }
    if (method m = zgetfn((object *)b, Y().jsave))
        ((jsave_fn)(void (*)(void))m)(b, d);
}

void jbox_appendattributes(t_jbox *b, t_dictionary *d)
{
    if (!b || !d)
        return;
    const save_symbols &s = Y();
    t_linklist *frozen = linklist_new();
    if (frozen)
        linklist_flags(frozen, 1);   // symbols: never freed
    t_jbox_appendattributes_record r = {(object *)b, d, s.save, imprint_of(b), frozen};

    // 1. The class's attributes.
    plixclass *c = object_class(b);
    if (c && c->c_attributes)
        walk(c->c_attributes, table_names(c->c_attributes), &r);

    // 2. Instance attributes, under "instance_attributes" when any is marked.
    t_hashtab *it = instance_table(b);
    const std::vector<symbol *> own = instance_only_names(b);
    bool marked = false;
    for (symbol *k : own)
        marked = marked || object_attr_attr_getlong(b, k, s.instanceattr) != 0;
    if (it && marked) {
        t_dictionary *ia = dictionary_new();
        if (ia && dictionary_appenddictionary(d, S().instance_attributes, (object *)ia) == PLIX_ERR_NONE) {
            dictionary_readonly(ia, 1);
            t_jbox_appendattributes_record ir = {(object *)b, ia, s.instanceattr, r.r_imprint, frozen};
            walk(it, own, &ir);
        } else if (ia) {
            object_free(ia);
        }
    }

    // 3. A placeholder's own attributes.
    if (it && b->b_bogus) {
        t_jbox_appendattributes_record pr = {(object *)b, d, s.bogus, r.r_imprint, frozen};
        walk(it, own, &pr);
    }

    // 4. What the user froze.
    const long nfrozen = frozen ? (long)linklist_getsize(frozen) : 0;
    if (nfrozen > 0) {
        std::vector<atom> names((size_t)nfrozen);
        for (long i = 0; i < nfrozen; i++)
            atom_setsym(&names[(size_t)i], (symbol *)linklist_getindex(frozen, i));
        dictionary_appendatoms(d, S().frozen_box_attributes, nfrozen, names.data());
    }
    if (frozen)
        object_free(frozen);

    // 5. The parameter values.
    jbox_appendparameters(b, d);
}

long jbox_appendattributes_cb(void *entry, void *record)
{
    auto *e = (t_hashtab_entry *)entry;
    auto *r = (t_jbox_appendattributes_record *)record;
    if (!e || !r || !e->key || !r->r_object || !r->r_dict || !r->r_selector)
        return 0;
    const save_symbols &s = Y();
    object *o = r->r_object;
    symbol *k = e->key;
    // The parameter value has its own row after the attributes.
    if (k == s.valueof || !object_attr_get(o, k))
        return 0;
    const bool frozen = object_attr_frozen(o, k) != 0;
    const bool marked = object_attr_attr_getlong(o, k, r->r_selector) != 0;
    if (r->r_selector == s.instanceattr ? !marked : !(marked || frozen))
        return 0;
    if (!frozen && !r->r_imprint && jbox_isdefaultattribute(o, k))
        return 0;
    dictionary_appendattribute_frozen(r->r_dict, k, k, frozen ? 1 : 0, o);
    if (frozen && r->r_frozen && !object_attr_attr_getlong(o, k, s.autofrozen))
        linklist_append(r->r_frozen, k);
    return 0;
}

long jbox_isdefaultattribute(object *o, symbol *attrname)
{
    if (!o || !attrname || !object_attr_get(o, attrname))
        return 0;
    const save_symbols &s = Y();
    if (inherits(o, attrname))
        return 1;
    if (object_attr_attr_get(o, attrname, s.stylealias)) {
        long ac = 0;
        atom *av = nullptr;
        bool aliasinherits = false;
        if (object_attr_attr_getvalueof(o, attrname, s.stylealias, &ac, &av) == PLIX_ERR_NONE && ac > 0 && av &&
            atom_gettype(av) == A_SYM)
            aliasinherits = inherits(o, atom_getsym(av));
        sysmem_freeptr(av);
        if (aliasinherits)
            return 1;
    }
    if (object_attr_attr_get(o, attrname, s.defaultname))
        return defaults_comparevalue(o, attrname) ? 1 : 0;
    if (!object_attr_attr_get(o, attrname, s.default_))
        return 0;
    long dc = 0, vc = 0;
    atom *dv = nullptr, *vv = nullptr;
    long same = 0;
    if (object_attr_attr_getvalueof(o, attrname, s.default_, &dc, &dv) == PLIX_ERR_NONE &&
        object_attr_getvalueof(o, attrname, &vc, &vv) == PLIX_ERR_NONE && dc == vc && (dc == 0 || (dv && vv))) {
        same = 1;
        for (long i = 0; i < dc && same; i++)
            same = atom_equal(dv + i, vv + i) ? 1 : 0;
    }
    sysmem_freeptr(dv);
    sysmem_freeptr(vv);
    return same;
}

void jbox_appendparameters(t_jbox *b, t_dictionary *d)
{
    if (!b || !d)
        return;
    const save_symbols &s = Y();
    if (object_attr_get(b, s.valueof) && object_attr_attr_getlong(b, s.valueof, s.save))
        dictionary_appendattribute(d, s.valueof, s.valueof, (object *)b);
    jbox_appendattrattributes(b, d);
}

void jbox_appendattrattributes(t_jbox *b, t_dictionary *d)
{
    if (b && d)
        jbox_mergeattrattributes((object *)b, d);
}

void jbox_removedefaultattributes(object *o, t_dictionary *d)
{
    if (!o || !d)
        return;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) != PLIX_ERR_NONE)
        return;
    for (long i = 0; i < n; i++) {
        symbol *k = keys[i];
        if (!dictionary_entryisdictionary(d, k)) {
            if (jbox_isdefaultattribute(o, k))
                dictionary_deleteentry(d, k);
            continue;
        }
        object *inner = nullptr;
        dictionary_getdictionary(d, k, &inner);
        object *attr = object_attr_get(o, k);
        auto *id = (t_dictionary *)inner;
        if (id && attr) {
            long m = 0;
            symbol **ik = nullptr;
            if (dictionary_getkeys_ordered(id, &m, &ik) == PLIX_ERR_NONE) {
                for (long j = 0; j < m; j++)
                    if (jbox_isdefaultattribute(attr, ik[j]))
                        dictionary_deleteentry(id, ik[j]);
                dictionary_freekeys(id, m, ik);
            }
        }
        if (id && dictionary_getentrycount(id) == 0)
            dictionary_deleteentry(d, k);
    }
    dictionary_freekeys(d, n, keys);
}

void jbox_appendobjectattributes(object *o, t_dictionary *d, symbol *selector, long frozen, symbol *key)
{
    if (!o || !d || !selector || !key)
        return;
    t_dictionary *found = nullptr;
    for (symbol *k : attr_names(o)) {
        if (!object_attr_attr_getlong(o, k, selector))
            continue;
        if (!found && !(found = dictionary_new()))
            return;
        dictionary_appendattribute_frozen(found, k, k, frozen, o);
    }
    if (!found)
        return;
    dictionary_readonly(found, 1);
    if (dictionary_getentrycount(found) > 0 && dictionary_appenddictionary(d, key, (object *)found) == PLIX_ERR_NONE)
        return;
    object_free(found);
}

void jbox_append_boxview_attributes(t_jbox *b, t_dictionary *d)
{
    if (b && d && g_jbox_save_seams.boxview_appendattributes)
        g_jbox_save_seams.boxview_appendattributes(b, d);
}

} // extern "C"
