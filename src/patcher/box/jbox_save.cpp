/*
** Box saving: the box's entry of the patcher file, written key by key in one fixed order (class, names, view
** keys, text and line counts, presentation rectangle, saved attributes, instance and placeholder attributes,
** frozen names, parameter value, saved attribute-attributes, painter, then the class's own keys). Attributes
** are visited in byte order of their names: the kernel's attribute tables are hash tables without an order of
** their own, and a saved file must come out byte for byte the same each time. What a class's attribute
** objects say about saving is read once per class and used while the kernel's attribute epoch is unchanged;
** a box with an attribute of its own under a name goes the long way for it. The entry goes into a dictionary,
** or (a file's text being written) straight to the JSON writer in the same order and the same bytes, without
** a dictionary per box; only values holding objects and the steps that fill dictionaries (instance and
** placeholder attributes, attribute-attributes, the embedded view, the object box's own keys) stand in a
** dictionary of their own. Other classes that write keys of their own are saved through the dictionary.
** Written straight to text, a box's attributes are also found and read through the plan (each attribute's
** own getter, called as the kernel would call it), checked against the kernel's answers in invariant builds;
** the dictionary path asks the kernel every time. Main thread only.
*/
#include "patcher/box/jbox_private.h"
#include "patcher/box/textfield.h"
#include "patcher/files/entrywriter.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/extratable.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/invariants.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classtable.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "kernel/text/atombuf.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_private.h"
#include "patcher/styles/stylegeneration.h"
#include "patcher/styles/stylequick.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

extern "C" {
}

namespace {

using patcher_entry::entry_sink;
using patcher_private::subdictionary;

struct save_symbols {
    symbol *save, *bogus, *instanceattr, *frozen, *autofrozen, *attributes, *attr_attr_save, *defaultname,
        *default_, *stylealias, *realclass, *dontsave, *imprint, *jsave, *valueof, *style, *parentstyle;
};

const save_symbols &save_syms()
{
    static const save_symbols y = {csym_save,         csym_bogus,          csym_instanceattr,
                                   csym_frozen,       psym_autofrozen,     csym_attributes,
                                   psym_attr_attr_save, csym_defaultname, csym_default,
                                   psym_stylealias,   csym_realclass,      csym_dontsave,
                                   csym_imprint,      csym_jsave,          psym_valueof,
                                   csym_style,        ksym_parentstyle};
    return y;
}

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
    if (object_obex_lookup(b, save_syms().attributes, &t) != PLIX_ERR_NONE)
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

bool inherits(object *o, symbol *k);

/* What saving reads of one attribute of a class: its attribute object and that object's attribute-attributes,
   the same for every instance without an attribute of its own under the name. Only plain stored values are
   kept (anything else may answer differently each time it is asked): an attribute with any other kind is
   not planned and always goes the long way. */
struct attr_plan {
    symbol *name = nullptr;
    object *attr = nullptr;
    bool planned = false;
    bool save = false, frozen = false, autofrozen = false, attr_attr_save = false;
    bool styleattr = false;          // a style attribute: at its default while the box inherits it
    bool hasalias = false;
    symbol *alias = nullptr;         // the "stylealias" value when it is one symbol
    bool hasdefaultname = false;
    bool hasdefault = false;
    bool defaultread = false;        // the "default" value could be read
    std::vector<atom> defaultvalue;
    long plainsize = 0;     // attribute_plainoffsetsize: the value is read from the box's memory
    bool arraykind = false; // an offset array: written as an array even with one element
    bool kernelgetter = false; // its "getmethod" is the kernel's: its getter is attr_getmethod's answer
};

/* Room for a value read from the box's memory; a longer one is read through its getter. */
constexpr long kPlainRoom = 16;

/* A class's attributes in byte order of their names, as read at one attribute epoch from one table. */
struct class_plan {
    uint64_t epoch = 0;
    t_hashtab *table = nullptr;
    std::vector<attr_plan> attrs;
    std::unordered_map<symbol *, size_t> index;
    std::vector<size_t> candidates;  // attrs the class pass may write, in order: the rest never are by the plan
    bool nonemarked = false;         // every attribute planned and none marked "attr_attr_save"
    int users = 0;                   // walks reading attrs now: a stale plan is then not read again under them

    bool fresh(const plixclass *c) const { return epoch == attr_epoch() && table == c->c_attributes; }
    const attr_plan *find(symbol *k) const
    {
        auto it = index.find(k);
        return it == index.end() ? nullptr : &attrs[it->second];
    }
};

/* An attribute-attribute whose value a plan may keep: absent, or a plain stored value. */
bool keepable(object *attr, symbol *name)
{
    object *aa = object_attr_get(attr, name);
    return !aa || attribute_isplainstored(aa);
}

attr_plan plan_attribute(symbol *k, object *a)
{
    const save_symbols &s = save_syms();
    attr_plan p;
    p.name = k;
    p.attr = a;
    if (!a)
        return p;
    for (symbol *n : {s.save, s.frozen, s.autofrozen, s.attr_attr_save, s.stylealias, s.defaultname, s.default_})
        if (!keepable(a, n))
            return p;
    p.save = object_attr_getlong(a, s.save) != 0;
    p.frozen = object_attr_getlong(a, s.frozen) != 0;
    p.autofrozen = object_attr_getlong(a, s.autofrozen) != 0;
    p.attr_attr_save = object_attr_getlong(a, s.attr_attr_save) != 0;
    p.styleattr = k != jbox_syms().emptysym && k != s.style && k != s.parentstyle && attribute_isstyleattr(a);
    p.hasalias = object_attr_get(a, s.stylealias) != nullptr;
    if (p.hasalias) {
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_getvalueof(a, s.stylealias, &ac, &av) == PLIX_ERR_NONE && ac > 0 && av &&
            atom_gettype(av) == A_SYM)
            p.alias = atom_getsym(av);
        sysmem_freeptr(av);
    }
    p.hasdefaultname = object_attr_get(a, s.defaultname) != nullptr;
    p.hasdefault = object_attr_get(a, s.default_) != nullptr;
    if (p.hasdefault) {
        long ac = 0;
        atom *av = nullptr;
        p.defaultread = object_attr_getvalueof(a, s.default_, &ac, &av) == PLIX_ERR_NONE && (ac == 0 || av);
        if (p.defaultread && ac > 0)
            p.defaultvalue.assign(av, av + ac);
        sysmem_freeptr(av);
    }
    p.plainsize = attribute_plainoffsetsize(a);
    p.arraykind = object_classname(a) == csym_attr_offset_array;
    p.kernelgetter = zgetfn(a, csym_getmethod) == PLIX_METHOD(attr_getmethod);
    p.planned = true;
    return p;
}

/* The plan of class c, read again when an attribute anywhere has changed since; null without attributes, and
   while a stale plan is being walked. */
class_plan *plan_of(plixclass *c)
{
    if (!c || !c->c_attributes)
        return nullptr;
    static std::unordered_map<plixclass *, class_plan> plans;
    class_plan &p = plans[c];
    if (p.fresh(c))
        return &p;
    if (p.users)
        return nullptr;
    p.epoch = attr_epoch();
    p.table = c->c_attributes;
    p.attrs.clear();
    p.index.clear();
    p.candidates.clear();
    p.nonemarked = true;
    for (symbol *k : table_names(c->c_attributes)) {
        p.index.emplace(k, p.attrs.size());
        p.attrs.push_back(plan_attribute(k, class_attr_get(c, k)));
        const attr_plan &a = p.attrs.back();
        p.nonemarked = p.nonemarked && a.planned && !a.attr_attr_save;
        if (!a.planned || (k != save_syms().valueof && (a.save || a.frozen)))
            p.candidates.push_back(p.attrs.size() - 1);
    }
    // Reading the attribute-attributes runs their getters; one that changed an attribute leaves a plan that is
    // already stale, to be read again by its next user.
    return &p;
}

/* Holds a plan for the length of a walk over it. */
struct plan_use {
    class_plan *plan;
    explicit plan_use(class_plan *p) : plan(p)
    {
        if (plan)
            plan->users++;
    }
    ~plan_use()
    {
        if (plan)
            plan->users--;
    }
    plan_use(const plan_use &) = delete;
    plan_use &operator=(const plan_use &) = delete;
};

/* The names under which o has attributes of its own (those answer the long way). */
std::vector<symbol *> own_names(object *o)
{
    object *t = nullptr;
    if (object_obex_lookup(o, save_syms().attributes, &t) != PLIX_ERR_NONE || !t)
        return {};
    long n = 0;
    symbol **keys = nullptr;
    if (hashtab_getkeys((t_hashtab *)t, &n, &keys) != PLIX_ERR_NONE)
        return {};
    std::vector<symbol *> v(keys, keys + n);
    sysmem_freeptr(keys);
    return v;
}

bool has_name(const std::vector<symbol *> &names, symbol *k)
{
    return std::find(names.begin(), names.end(), k) != names.end();
}

/* Whether o's attribute names are those of the fresh plan of its class and its own: the class is known to have no
   names hook of its own. */
bool plan_names_hold(object *o, class_plan *plan)
{
    plixclass *c = object_class(o);
    static const method none = (method)(t_ptr_int)-1;   // the class slot's mark for "looked up: none"
    return plan && c && plan->fresh(c) && c->c_attr_getnames == none && !(c->c_flags & CLASS_FLAG_NOATTRIBUTES);
}

/* attr_names(o), from a fresh plan of o's class when plan_names_hold: the class's names and then o's own, in
   byte order and each once. */
std::vector<symbol *> plan_names(object *o, class_plan *plan, const std::vector<symbol *> &own)
{
    if (!plan_names_hold(o, plan))
        return attr_names(o);
    std::vector<symbol *> v;
    v.reserve(plan->attrs.size() + own.size());
    for (const attr_plan &p : plan->attrs)
        v.push_back(p.name);
    bool extra = false;
    for (symbol *k : own)
        if (k && !plan->find(k)) {
            v.push_back(k);
            extra = true;
        }
    if (extra)
        v = sorted((long)v.size(), v.data());
#if PLIX_INVARIANTS
    assert(v == attr_names(o) && "a plan names the attributes as the object does");
#endif
    return v;
}

/* Whether reading an attribute of o through object_attr_getvalueof reads it of o itself: its class is known
   to have no target hook. */
bool targets_itself(object *o)
{
    plixclass *c = object_class(o);
    static const method none = (method)(t_ptr_int)-1; // the class slot's mark for "looked up: none"
    return c && c->c_attr_gettarget == none;
}

/* Reading a box's attributes for the entry written straight to a file's text, from the fresh plan of its
   class where the plan answers as the kernel would: a class attribute under a name the box has no attribute of
   its own under, read through the attribute's own getter when the box is its own target. Anything else, and
   any read once the plan has gone stale, goes the kernel's way. */
struct box_reader {
    object *o = nullptr;
    plixclass *c = nullptr;
    class_plan *plan = nullptr;
    std::vector<symbol *> own;   // the names of the box's own attributes, read when there is a plan
    bool itself = false;
    bool fast = false;           // reads go through the plan (else every read is the kernel's)

    box_reader(object *box, class_plan *p, bool direct) : o(box), c(object_class(box)), plan(p), fast(direct && p)
    {
        if (plan)
            own = own_names(o);
        itself = targets_itself(o);
    }

    /* The plan of the box's attribute k while it answers for it in a fast reader, else null. */
    const attr_plan *planned(symbol *k) const
    {
        if (!fast || !plan->fresh(c) || (!own.empty() && has_name(own, k)))
            return nullptr;
        const attr_plan *p = plan->find(k);
        return p && p->planned ? p : nullptr;
    }

    /* As object_attr_get(o, k). */
    object *attr(symbol *k) const
    {
        static const method none = (method)(t_ptr_int)-1;   // the class slot's mark for "looked up: none"
        object *a = nullptr;
        if (fast && plan->fresh(c) && (own.empty() || !has_name(own, k))) {
            if (const attr_plan *p = plan->find(k))
                a = p->attr;
            else if (c->c_attr_get != none)
                a = object_attr_get(o, k);   // a hook may answer for names the tables do not hold
        } else {
            a = object_attr_get(o, k);
        }
#if PLIX_INVARIANTS
        assert(a == object_attr_get(o, k) && "a plan finds the attribute the kernel finds");
#endif
        return a;
    }

    /* As object_attr_getvalueof(o, k, ac, av). */
    t_plixerr get(symbol *k, long *ac, atom **av) const { return get_planned(planned(k), k, ac, av); }

    /* As get, with what planned(k) answered. */
    t_plixerr get_planned(const attr_plan *p, symbol *k, long *ac, atom **av) const
    {
        if (!itself || !p || !p->attr || !p->kernelgetter)
            return object_attr_getvalueof(o, k, ac, av);
        method getter = attr_getmethod((t_attr *)p->attr, csym_get);
        return getter ? (t_plixerr)(t_ptr_int)getter(o, p->attr, ac, av) : (t_plixerr)PLIX_ERR_GENERIC;
    }

    /* As object_attr_getobj(o, k). */
    object *obj(symbol *k) const
    {
        long ac = 0;
        atom *av = nullptr;
        object *v = get(k, &ac, &av) == PLIX_ERR_NONE && ac > 0 && av ? (object *)atom_getobj(av) : nullptr;
        sysmem_freeptr(av);
#if PLIX_INVARIANTS
        assert(v == object_attr_getobj(o, k) && "a read through the plan is the kernel's");
#endif
        return v;
    }

    /* As object_attr_getsym(o, k). */
    symbol *sym(symbol *k) const
    {
        long ac = 0;
        atom *av = nullptr;
        symbol *v = get(k, &ac, &av) == PLIX_ERR_NONE && ac > 0 && av ? atom_getsym(av) : nullptr;
        sysmem_freeptr(av);
#if PLIX_INVARIANTS
        assert((v ? v : csym_emptyname) == object_attr_getsym(o, k) && "a read through the plan is the kernel's");
#endif
        return v ? v : csym_emptyname;
    }
};

/* Attribute name of o as a member under k: for a direct entry read through the reader (the value of an
   attribute the box holds, not frozen), else as entry_sink::attribute. */
void put_attribute(entry_sink &out, const box_reader &r, symbol *k, symbol *name, long frozen)
{
    const attr_plan *p = out.e && !frozen ? r.planned(name) : nullptr;
    if (!p || !p->attr) {
        out.attribute(k, name, r.o, frozen);
        return;
    }
    // Read into room of our own, as the getters' rule allows; a getter that needs more (it refuses the room)
    // is asked again to make its own.
    atom room[kPlainRoom];
    long ac = kPlainRoom;
    atom *av = room;
    t_plixerr err = r.get_planned(p, name, &ac, &av);
    if (err != PLIX_ERR_NONE && av == room) {
        ac = 0;
        av = nullptr;
        err = r.get_planned(p, name, &ac, &av);
    }
    if (err == PLIX_ERR_NONE)
        out.value(k, ac, av, p->arraykind);
    if (av != room)
        sysmem_freeptr(av);
}

#if PLIX_INVARIANTS
/* Whether the class pass writes attribute k of o, and frozen: the step of jbox_appendattributes_cb with the
   save selector, asking the attribute objects each time. */
bool written_long(object *o, symbol *k, long imprint, bool *frozen)
{
    const save_symbols &s = save_syms();
    *frozen = false;
    if (k == s.valueof || !object_attr_get(o, k))
        return false;
    *frozen = object_attr_frozen(o, k) != 0;
    const bool marked = object_attr_attr_getlong(o, k, s.save) != 0;
    if (!(marked || *frozen))
        return false;
    return *frozen || imprint || !jbox_isdefaultattribute(o, k);
}
#endif

/* What one box's walk reads of its style state once for all its attributes, while the style generation it
   was read at holds (a getter run by the walk may change a flag). */
struct box_style_state {
    long inheritsall = -1;     // style_inheritsall of the box; -1: not read
    uint64_t generation = 0;
};

/* A plain offset value of a box, read from the box's memory when first asked for (only the decisions that
   need it ask): the value, or -1 when it is to be read through the getter. */
struct plain_value {
    object *o;
    const attr_plan &p;
    bool readable;   // the entry goes straight to text and the box is its attributes' target
    atom room[kPlainRoom];
    long n = -1;
    bool read = false;

    plain_value(object *box, const attr_plan &plan, bool can) : o(box), p(plan), readable(can) {}
    long get()
    {
        if (read)
            return n;
        read = true;
        n = readable && p.plainsize > 0 ? attribute_readplainoffset(p.attr, o, kPlainRoom, room) : -1;
#if PLIX_INVARIANTS
        if (n >= 0) {
            long vc = 0;
            atom *vv = nullptr;
            const bool got = object_attr_getvalueof(o, p.name, &vc, &vv) == PLIX_ERR_NONE;
            bool same = got && vc == n;
            for (long i = 0; i < n && same; i++)
                same = atom_equal(room + i, vv + i) != 0;
            sysmem_freeptr(vv);
            assert(same && "a value read from the box's memory is the getter's");
        }
#endif
        return n;
    }
};

/* jbox_isdefaultattribute(o, p.name) for a box whose attribute under the name is p.attr; its value is the
   plain value's when that can be read (from the box's memory), else read through the getter here. */
bool planned_default(object *o, const attr_plan &p, box_style_state &st, plain_value &plain, const box_reader &reader)
{
    if (p.styleattr && (st.inheritsall < 0 || st.generation != style_generation())) {
        st.generation = style_generation();
        st.inheritsall = style_inheritsall(o);
    }
    if (p.styleattr && (st.inheritsall > 0 || object_attr_getinherited(o, p.name)))
        return true;
    if (p.hasalias && inherits(o, p.alias))
        return true;
    if (p.hasdefaultname) {
        // A value read from the box's memory is compared with the default in place; any other is asked for.
        if (const long n = plain.get(); n >= 0) {
            long dc = 0;
            const atom *dv = defaults_applying_value(o, p.name, &dc);
            bool same = dv && dc == n;
            for (long i = 0; i < n && same; i++)
                same = atom_equal(const_cast<atom *>(dv + i), plain.room + i) != 0;
#if PLIX_INVARIANTS
            assert(same == (defaults_comparevalue(o, p.name) != 0) && "the default in place is the one compared");
#endif
            return same;
        }
        return defaults_comparevalue(o, p.name) != 0;
    }
    if (!p.hasdefault || !p.defaultread)
        return false;
    if (const long n = plain.get(); n >= 0) {
        bool same = n == (long)p.defaultvalue.size();
        for (long i = 0; i < n && same; i++)
            same = atom_equal(const_cast<atom *>(&p.defaultvalue[(size_t)i]), plain.room + i) != 0;
        return same;
    }
    long vc = 0;
    atom *vv = nullptr;
    bool same = reader.get(p.name, &vc, &vv) == PLIX_ERR_NONE && vc == (long)p.defaultvalue.size() && (vc == 0 || vv);
    for (long i = 0; i < vc && same; i++)
        same = atom_equal(const_cast<atom *>(&p.defaultvalue[(size_t)i]), vv + i) != 0;
    sysmem_freeptr(vv);
    return same;
}

/* The same decision as written_long from the plan. */
bool written_planned(object *o, const attr_plan &p, long imprint, bool *frozen, box_style_state &st,
                     plain_value &plain, const box_reader &reader)
{
    *frozen = p.frozen;
    if (p.name == save_syms().valueof || !(p.save || p.frozen))
        return false;
    return p.frozen || imprint || !planned_default(o, p, st, plain, reader);
}

/* The class pass: every attribute of the class in byte order, from the plan where it holds. */
void walk_class(plixclass *c, t_jbox_appendattributes_record *r, entry_sink &out, const box_reader &reader)
{
    class_plan *plan = plan_of(c);
    if (!plan) {
        if (c && c->c_attributes && (r->r_dict = out.step_begin())) {
            walk(c->c_attributes, table_names(c->c_attributes), r);
            out.step_end();
        }
        return;
    }
    const plan_use use(plan);
    object *o = r->r_object;
    const std::vector<symbol *> own = reader.plan == plan ? reader.own : own_names(o);
    const uint64_t epoch = plan->epoch;
    box_style_state st;
    const bool itself = reader.itself;
    auto visit = [&](const attr_plan &p) {
        if (!p.planned || attr_epoch() != epoch || (!own.empty() && has_name(own, p.name))) {
            t_hashtab_entry *e = nullptr;
            if (hashtab_lookupentry(c->c_attributes, p.name, &e) == PLIX_ERR_NONE && e && (r->r_dict = out.step_begin())) {
                jbox_appendattributes_cb(e, r);
                out.step_end();
            }
            return;
        }
        // A plain offset value is read once from the box's memory, for the default and for the text alike, when
        // the entry goes straight to a file's text (a live box of a patcher being saved); a dictionary asked
        // for otherwise (a box still being made among them) reads through the getter. Only what decides or is
        // written reads it: a style attribute the box inherits is passed over unread.
        plain_value plain(o, p, out.e && itself);
        bool frozen = false;
        const bool write = written_planned(o, p, r->r_imprint, &frozen, st, plain, reader);
#if PLIX_INVARIANTS
        bool longfrozen = false;
        assert(write == written_long(o, p.name, r->r_imprint, &longfrozen) && "a plan decides as the long way");
        assert((!write || frozen == longfrozen) && "a plan freezes as the long way");
#endif
        if (!write)
            return;
        if (!frozen && out.e && plain.get() >= 0)
            out.value(p.name, plain.n, plain.room, p.arraykind);
        else
            put_attribute(out, reader, p.name, p.name, frozen ? 1 : 0);
        if (frozen && r->r_frozen) {
            // The getter that wrote the value may have changed an attribute: then the plan no longer answers.
            const bool autofrozen =
                attr_epoch() == epoch ? p.autofrozen : object_attr_attr_getlong(o, p.name, save_syms().autofrozen) != 0;
            if (!autofrozen)
                linklist_append(r->r_frozen, p.name);
        }
    };
    // Without attributes of its own the box is answered by the plan for every attribute it is not a candidate
    // for: only the candidates are visited while the plan holds. Once a getter has changed an attribute, every
    // attribute after the last one visited goes the long way, as the whole walk would.
    size_t from = 0;   // attributes before it are done
    if (own.empty()) {
        for (size_t i : plan->candidates) {
            if (attr_epoch() != epoch)
                break;
            // A style attribute of a box that inherits every style attribute is at its default unless frozen (or
            // the patcher imprints every value): passed over unvisited, as its visit would decide.
            const attr_plan &p = plan->attrs[i];
            if (p.styleattr && !p.frozen && !r->r_imprint && p.planned) {
                if (st.inheritsall < 0 || st.generation != style_generation()) {
                    st.generation = style_generation();
                    st.inheritsall = style_inheritsall(o);
                }
                if (st.inheritsall > 0) {
#if PLIX_INVARIANTS
                    bool longfrozen = false;
                    assert(!written_long(o, p.name, r->r_imprint, &longfrozen) && "an inherited style value is not written");
#endif
                    from = i + 1;
                    continue;
                }
            }
            visit(p);
            from = i + 1;
        }
        if (attr_epoch() == epoch) {
#if PLIX_INVARIANTS
            for (const attr_plan &p : plan->attrs) {
                bool longfrozen = false;
                assert((std::find(plan->candidates.begin(), plan->candidates.end(), plan->index.at(p.name)) !=
                            plan->candidates.end() ||
                        !written_long(o, p.name, r->r_imprint, &longfrozen)) &&
                       "an attribute the plan passes over is not written");
            }
#endif
            return;
        }
    }
    for (size_t i = from; i < plan->attrs.size(); i++)
        visit(plan->attrs[i]);
}

/* A style attribute that takes its value from the style chain now (a user-set value would be written). */
bool inherits(object *o, symbol *k)
{
    return k && k != jbox_syms().emptysym && object_attr_isstyleattr(o, k) && object_attr_getinherited(o, k);
}

/* The patcher's imprint setting: the "imprint" attribute, as the patcher's accessor reads it; read once for
   the walk of the patcher whose boxes are written straight to its text. */
long imprint_of(t_jbox *b)
{
    t_jpatcher *p = b->b_patcher;
    if (const patcher_entry::walk_context *w = patcher_entry::current_walk(); w && p && w->patcher == p)
        return w->imprint;
    return patcher_entry::imprint_of(p);
}

/* The box atoms as text, quoted as the box reads them back, into a handle kept from box to box: its bytes
   (not terminated, and empty when there are none) until the next box's are asked for. */
const char *atoms_text(t_jbox *b, size_t *length)
{
    static t_handle kept;
    *length = 0;
    t_handle h = kept ? kept : (kept = sysmem_newhandle(0));
    if (!h)
        return "";
    long size = 0;
    atombuf_totext_flags(b->b_binbuf, h, &size, b->b_objectboxtext ? 3 : 0);
    const t_ptr_size held = sysmem_handlesize(h);
    if (size <= 0 || !*h)
        return "";
    // The handle may hold a stray zero on exhaustion: the text ends at the first.
    const size_t n = std::min((size_t)size, (size_t)held);
    const void *zero = std::memchr(*h, 0, n);
    *length = zero ? (size_t)(static_cast<const char *>(zero) - *h) : n;
    return *h;
}

/* The text as the box was read before "#n" arguments replaced its words, or null. */
const char *frozen_text(const box_reader &reader)
{
    if (!reader.attr(jbox_syms().frozen_text))
        return nullptr;
    object *str = reader.obj(jbox_syms().frozen_text);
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
void append_text(t_jbox *b, entry_sink &out, const box_reader &reader)
{
    const jbox_symbols &y = jbox_syms();
    object *tf = b->b_textfield;
    const bool fieldsaves = tf && textfield_getdontsave(tf) == 0;
    const char *fieldtext = fieldsaves ? textfield_gettext(tf) : nullptr;
    const bool hasfieldtext = fieldtext && *fieldtext;
    if (b->b_binbuf) {
        // Box atoms are the box's object: written whatever the text field says, or the object is lost.
        const char *frozen = frozen_text(reader);
        if (frozen && b->b_patcher && b->b_patcher->p_save_frozen_text) {
            out.text(y.text, frozen);
        } else {
            size_t n = 0;
            const char *text = atoms_text(b, &n);
            if (n > 0)
                out.text(y.text, text, n);
        }
    } else if (hasfieldtext) {
        out.text(y.text, fieldtext);
    }
    if (!hasfieldtext)
        return;
    long lines = lines_in(tf, b->b_patching_rect.width, b->b_patching_rect.height);
    if (lines > 1)
        out.lng(y.linecount, lines);
    const t_rect &pr = b->b_presentation_rect;
    if (pr.width > 0. && pr.height > 0.) {
        lines = lines_in(tf, pr.width, pr.height);
        if (lines > 1)
            out.lng(y.presentation_linecount, lines);
    }
}

/* Row "plixclass": the class a placeholder stands for, else the box's own class. */
symbol *saved_class(t_jbox *b, const box_reader &reader)
{
    if (reader.attr(save_syms().realclass)) {
        symbol *rc = reader.sym(save_syms().realclass);
        if (rc && rc != jbox_syms().emptysym)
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

/* Stack one level of the merge may take before it goes on on a segment of its own. */
const t_ptr_size MERGE_STACK_NEED = 64 * 1024;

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
            t_dictionary *inner = nullptr;   // as deep as the dictionaries a file gave: on the stack it needs
            systhread_deeper(MERGE_STACK_NEED, [&] { inner = merged_by_name(ia, ib); });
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

/* Whether o has no attribute at all, so that no walk over its names has anything to visit: its class holds
   none, no hook names any (its slot says it was looked up and found none), and it has none of its own. */
bool holds_no_attributes(object *o)
{
    plixclass *c = object_class(o);
    static const method none = (method)(t_ptr_int)-1;   // the class slot's mark for "looked up: none"
    if (!c)
        return false;
    if (c->c_flags & CLASS_FLAG_NOATTRIBUTES)
        return true;
    if ((c->c_attributes && hashtab_getsize(c->c_attributes) > 0) || c->c_attr_getnames != none)
        return false;
    // The object box's save asks three times in a row of the same object: the answer holds while no attribute
    // anywhere is added or taken away (which advances the epoch).
    static struct {
        object *o;
        plixclass *c;
        uint64_t epoch;
    } last = {nullptr, nullptr, 0};
    const uint64_t epoch = attr_epoch();
    if (last.o == o && last.c == c && last.epoch == epoch)
        return true;
    object *t = nullptr;
    const bool none_own = object_obex_lookup(o, save_syms().attributes, &t) != PLIX_ERR_NONE || !t ||
                          hashtab_getsize((t_hashtab *)t) == 0;
#if PLIX_INVARIANTS
    assert((!none_own || attr_names(o).empty()) && "an object found to have no attributes names none");
#endif
    if (none_own)
        last = {o, c, epoch};
    return none_own;
}

/* Whether jbox_mergeattrattributes would find nothing to merge for o, answered from the fresh plan of its
   class and the names of its own attributes alone. */
bool nothing_to_merge(object *o, class_plan *plan, const std::vector<symbol *> &own)
{
    return own.empty() && plan && plan->fresh(object_class(o)) && plan->nonemarked && plan_names_hold(o, plan);
}

/* The body of jbox_appendparameters. */
void append_parameters(t_jbox *b, entry_sink &out, const box_reader &reader)
{
    const save_symbols &s = save_syms();
    const attr_plan *p = reader.planned(s.valueof);
    const bool saved =
        p ? p->attr && p->save : reader.attr(s.valueof) && object_attr_attr_getlong(b, s.valueof, s.save);
#if PLIX_INVARIANTS
    assert(saved == (object_attr_get(b, s.valueof) && object_attr_attr_getlong(b, s.valueof, s.save)) &&
           "a plan marks the parameter value as the attribute does");
#endif
    if (saved)
        put_attribute(out, reader, s.valueof, s.valueof, 0);
    if (reader.fast && nothing_to_merge((object *)b, reader.plan, reader.own))
        return;
    if (t_dictionary *d = out.step_begin()) {
        jbox_mergeattrattributes((object *)b, d);
        out.step_end();
    }
}

/* The list of the names a box's save finds frozen: empty, of symbols (never freed). One is kept from box to box;
   one asked for while it is in use (a save begun inside a box's save) is made for that use alone. */
t_linklist *s_spare_frozen;

t_linklist *take_frozen()
{
    t_linklist *l = s_spare_frozen;
    s_spare_frozen = nullptr;
    if (!l && (l = linklist_new()))
        linklist_flags(l, 1);
    assert(!l || linklist_getsize(l) == 0);
    return l;
}

void give_back_frozen(t_linklist *l)
{
    if (!l)
        return;
    linklist_clear(l);
    if (s_spare_frozen)
        object_free(l);
    else
        s_spare_frozen = l;
}

/* The body of jbox_appendattributes. */
void append_attributes(t_jbox *b, entry_sink &out, const box_reader &reader)
{
    const save_symbols &s = save_syms();
    t_linklist *frozen = take_frozen();
    t_jbox_appendattributes_record r = {(object *)b, nullptr, s.save, imprint_of(b), frozen};

    // 1. The class's attributes.
    plixclass *c = object_class(b);
    walk_class(c, &r, out, reader);

    // 2. Instance attributes, under "instance_attributes" when any is marked. A box the fresh plan has found no
    // attribute of its own in has none to write here.
    const bool noneown = reader.plan && reader.own.empty() && reader.plan->fresh(c);
    t_hashtab *it = noneown ? nullptr : instance_table(b);
    const std::vector<symbol *> own = it ? instance_only_names(b) : std::vector<symbol *>();
    bool marked = false;
    for (symbol *k : own)
        marked = marked || object_attr_attr_getlong(b, k, s.instanceattr) != 0;
    if (it && marked) {
        t_dictionary *d = out.step_begin();
        t_dictionary *ia = d ? dictionary_new() : nullptr;
        if (ia && dictionary_appenddictionary(d, jbox_syms().instance_attributes, (object *)ia) == PLIX_ERR_NONE) {
            dictionary_readonly(ia, 1);
            t_jbox_appendattributes_record ir = {(object *)b, ia, s.instanceattr, r.r_imprint, frozen};
            walk(it, own, &ir);
        } else if (ia) {
            object_free(ia);
        }
        out.step_end();
    }

    // 3. A placeholder's own attributes.
    if (it && b->b_bogus) {
        if (t_dictionary *d = out.step_begin()) {
            t_jbox_appendattributes_record pr = {(object *)b, d, s.bogus, r.r_imprint, frozen};
            walk(it, own, &pr);
            out.step_end();
        }
    }

    // 4. What the user froze.
    const long nfrozen = frozen ? (long)linklist_getsize(frozen) : 0;
    if (nfrozen > 0) {
        std::vector<atom> names((size_t)nfrozen);
        for (long i = 0; i < nfrozen; i++)
            atom_setsym(&names[(size_t)i], (symbol *)linklist_getindex(frozen, i));
        out.atoms(jbox_syms().frozen_box_attributes, nfrozen, names.data());
    }
    give_back_frozen(frozen);

    // 5. The parameter values.
    append_parameters(b, out, reader);
}

/* The body of jbox_appendtodictionary, and of a box's entry written straight to text; jsave, when given, is the
   box's "jsave" method as looked up already. */
void append_entry(t_jbox *b, entry_sink &out, const method *jsave = nullptr)
{
    const jbox_symbols &y = jbox_syms();
    assert(!b->b_patcher || (b->b_id && b->b_id != y.emptysym));   // jbox_new gives every box it keeps an id
    class_plan *plan = plan_of(object_class(b));
    const plan_use use(plan);
    const box_reader reader((object *)b, plan, out.e != nullptr);
    out.sym(y.plixclass, saved_class(b, reader));
    if (b->b_hint && *b->b_hint)
        put_attribute(out, reader, y.hint, y.hint, 0);
    if (b->b_annotation && *b->b_annotation)
        put_attribute(out, reader, y.annotation, y.annotation, 0);
    if (b->b_varname && b->b_varname != y.emptysym)
        out.sym(y.varname, b->b_varname);
    if (b->b_prototypename && b->b_prototypename != y.emptysym)
        out.sym(y.prototypename, b->b_prototypename);
    if (jbox_canshowboxview(b)) {
        if (t_dictionary *d = out.step_begin()) {
            jbox_append_boxview_attributes(b, d);
            out.step_end();
        }
    }
    append_text(b, out, reader);
    if (b->b_presentation)
        put_attribute(out, reader, y.presentation_rect, y.presentation_rect, 0);
    append_attributes(b, out, reader);
    if (reader.attr(y.jspainterfile)) {
        symbol *painter = reader.sym(y.jspainterfile);
        if (painter && painter != y.emptysym)
            out.sym(y.jspainterfile, painter);
    }
    if (method m = jsave ? *jsave : zgetfn((object *)b, save_syms().jsave)) {
        if (t_dictionary *d = out.step_begin()) {
            ((jsave_fn)(void (*)(void))m)(b, d);
            out.step_end();
        }
    }
}

/* Whether the box's entry can be written straight to text: its class makes it with jbox_appendtodictionary,
   and what the class adds of its own comes from the object box's save, for an object that adds no keys
   itself (the object box's steps only add to the dictionary they are given and read back only the
   dictionaries in it, which the direct entry holds in a dictionary as they are). */
bool writes_direct(t_jbox *b, method *jsave)
{
    // The class table registers the handler through its companion answering null: that is the method found.
    if (zgetfn((object *)b, csym_appendtodictionary) != CLASSTABLE_MESSAGE_FN(jbox_appendtodictionary))
        return false;
    method own = *jsave = zgetfn((object *)b, save_syms().jsave);
    if (!own)
        return true;
    if (own != PLIX_METHOD(jnewobj_jsave))
        return false;
    object *o = b->b_firstin && b->b_firstin != (object *)b ? b->b_firstin : nullptr;
    return !o || !zgetfn(o, csym_appendtodictionary);
}

} // namespace

void jbox_mergeattrattributes(object *o, t_dictionary *d)
{
    if (!o || !d)
        return;
    const save_symbols &s = save_syms();
    // Most classes mark no attribute "attr_attr_save": their plan answers for every attribute the object does
    // not have of its own, and nothing is collected.
    class_plan *plan = plan_of(object_class(o));
    const plan_use use(plan);
    if (!plan && holds_no_attributes(o))
        return;
    const std::vector<symbol *> own = plan ? own_names(o) : std::vector<symbol *>();
    // The usual case, answered from the plan alone: the loop below would mark no name.
    if (own.empty() && plan && plan->nonemarked && plan_names_hold(o, plan))
        return;
    t_dictionary *collector = nullptr;
    for (symbol *k : plan_names(o, plan, own)) {
        const attr_plan *p = plan ? plan->find(k) : nullptr;
        const bool planned = p && p->planned && plan->fresh(object_class(o)) && !has_name(own, k);
        const bool marked = planned ? p->attr_attr_save : object_attr_attr_getlong(o, k, s.attr_attr_save) != 0;
#if PLIX_INVARIANTS
        assert((!planned || marked == (object_attr_attr_getlong(o, k, s.attr_attr_save) != 0)) &&
               "a plan marks as the attribute does");
#endif
        if (!marked)
            continue;
        if (!collector && !(collector = dictionary_new()))
            return;
        if (object *attr = object_attr_get(o, k))
            jbox_appendobjectattributes(attr, collector, s.save, 0, k);
    }
    if (!collector)
        return;
    jbox_removedefaultattributes(o, collector);
    if (dictionary_getentrycount(collector) == 0) {
        object_free(collector);
        return;
    }
    symbol *key = jbox_syms().saved_attribute_attributes;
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
    entry_sink out{d, nullptr};
    append_entry(b, out);
}

void jbox_appendattributes(t_jbox *b, t_dictionary *d)
{
    if (!b || !d)
        return;
    entry_sink out{d, nullptr};
    class_plan *plan = plan_of(object_class(b));
    const plan_use use(plan);
    append_attributes(b, out, box_reader((object *)b, plan, false));
}

long jbox_appendattributes_cb(void *entry, void *record)
{
    auto *e = (t_hashtab_entry *)entry;
    auto *r = (t_jbox_appendattributes_record *)record;
    if (!e || !r || !e->key || !r->r_object || !r->r_dict || !r->r_selector)
        return 0;
    const save_symbols &s = save_syms();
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
    const save_symbols &s = save_syms();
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
    entry_sink out{d, nullptr};
    class_plan *plan = plan_of(object_class(b));
    const plan_use use(plan);
    append_parameters(b, out, box_reader((object *)b, plan, false));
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
    // Marked "save" or "frozen": answered from the plan of o's class for every attribute o has no attribute of
    // its own under.
    const save_symbols &s = save_syms();
    const bool byplan = selector == s.save || selector == s.frozen;
    class_plan *plan = byplan ? plan_of(object_class(o)) : nullptr;
    const plan_use use(plan);
    if (byplan && !plan && holds_no_attributes(o))
        return;
    const std::vector<symbol *> own = plan ? own_names(o) : std::vector<symbol *>();
    auto visit = [&](symbol *k, const attr_plan *p) {
        const bool planned = p && p->planned && plan->fresh(object_class(o)) && (own.empty() || !has_name(own, k));
        const bool marked = planned ? (selector == s.save ? p->save : p->frozen)
                                    : object_attr_attr_getlong(o, k, selector) != 0;
#if PLIX_INVARIANTS
        assert((!planned || marked == (object_attr_attr_getlong(o, k, selector) != 0)) &&
               "a plan marks as the attribute does");
#endif
        if (!marked)
            return true;
        if (!found && !(found = dictionary_new()))
            return false;
        dictionary_appendattribute_frozen(found, k, k, frozen, o);
        return true;
    };
    if (own.empty() && plan_names_hold(o, plan)) {
        // The object's names are the plan's, in its order (kept while this walk uses the plan).
        for (const attr_plan &p : plan->attrs)
            if (!visit(p.name, &p))
                return;
    } else {
        for (symbol *k : plan_names(o, plan, own))
            if (!visit(k, plan ? plan->find(k) : nullptr))
                return;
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
    if (b && d)
        jboxview_dictionary_appendattributes(b, d);
}

void jbox_prefetchentry(t_jbox *b, long step)
{
    if (!b)
        return;
    if (step <= 0) {
        for (size_t at = 0; at < sizeof(t_jbox); at += 64)
            __builtin_prefetch(reinterpret_cast<const char *>(b) + at);
        return;
    }
    // Once the table is near, the style inheritance record the attributes' walk asks of every box: its slot,
    // its entry, the record; and the first entry in the slot of the box's style name, which a first measure
    // of its text asks for.
    if (step >= 5) {
        static symbol *const inheritab = gensym("inheritab");
        object_obex_prefetchkey(b, inheritab, step - 5);
        if (step == 6)
            object_obex_prefetchkey(b, save_syms().style, 1);
        return;
    }
    // The box's extra table one step ahead of its text field's and its object's.
    object_obex_prefetch(b, step - 1);
    for (object *o : {b->b_textfield, b->b_firstin != (object *)b ? b->b_firstin : nullptr})
        if (o)
            object_obex_prefetch(o, step - 1);
    if (step == 1 && b->b_binbuf)
        __builtin_prefetch(b->b_binbuf);
    // The text field's own record, which the line counts read, once its header (and with it its class) is near;
    // the box's first inlet and outlet, whose lists the counts and types walk, and the next ones a step later.
    if (step == 2) {
        if (b->b_textfield)
            if (plixclass *c = object_class(b->b_textfield))
                for (t_ptr_size at = 64; at < c->c_size && at < 1024; at += 64)
                    __builtin_prefetch(reinterpret_cast<const char *>(b->b_textfield) + at);
        if (b->b_ob.o_inlet)
            __builtin_prefetch(b->b_ob.o_inlet);
        if (b->b_ob.o_outlet)
            __builtin_prefetch(b->b_ob.o_outlet);
    }
    if (step == 3) {
        if (b->b_ob.o_inlet && b->b_ob.o_inlet->i_next)
            __builtin_prefetch(b->b_ob.o_inlet->i_next);
        if (b->b_ob.o_outlet && b->b_ob.o_outlet->o_next)
            __builtin_prefetch(b->b_ob.o_outlet->o_next);
    }
}

long jbox_writeentry(t_jbox *b, symbol *itemkey, t_jsonwriter *w, const char *before)
{
    method jsave = nullptr;
    if (!b || !itemkey || !w || !writes_direct(b, &jsave))
        return 0;
    patcher_entry::direct_entry *e = patcher_entry::take_entry();
    if (!e)
        return -1;
    entry_sink out{nullptr, e};
    append_entry(b, out, &jsave);
    const long written = patcher_entry::write_element(*e, itemkey, w, before);
    patcher_entry::give_back(e);
    return written < 0 ? -1 : 1;
}

} // extern "C"
