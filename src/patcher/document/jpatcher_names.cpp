/*
** Finding boxes by scripting name, by object id and by paths of either through subpatchers, and the small
** look-ups by class, by text and by the object a box holds. Main thread only. Nothing here posts, and
** nothing outlives the call: every path is split, walked and freed within it. Paths are bounded (at most
** 255 pieces of at most 511 characters, instance bases of at most 255): longer input is refused, never cut.
** Unique names keep, per patcher and base name, the lowest number not known to be taken: every "base[k]"
** below it is named in the patcher (a name of that base freed below it moves it back), so a run of names of
** one base costs constant work per name.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atombuf.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using patcher_private::as_patcher;
using patcher_private::same_atom;

const size_t NAMEPATH_MAXELEMENTS = 255;
const size_t NAMEPATH_MAXELEMENT = 511; /* characters of one piece */
const size_t INSTANCE_MAXBASE = 255;    /* characters before an instance suffix */
const char NAMEPATH_SEPARATOR = ':';

/* Its "subpatcher" method asked for one index. A method declared with a variable list and a result takes
   the index as an atom; any other is called with the index and a null argument. */
void *object_subpatcher_at(object *o, long index)
{
    symbol *s = csym_subpatcher;
    messlist *m = o ? object_mess(o, s) : nullptr;
    if (!m || !m->m_fun || m->m_sym != s)
        return nullptr;
    if (m->m_type[0] == A_GIMMEBACK) {
        atom a, rv;
        atom_setlong(&a, index);
        atom_setobj(&rv, nullptr);
        if (object_method_typed(o, s, 1, &a, &rv) != 0 || atom_gettype(&rv) != A_OBJ)
            return nullptr;
        return atom_getobj(&rv);
    }
    return object_method(o, s, (void *)(t_ptr_int)index, nullptr);
}

/* The parent of a path step without the association of an instance patcher. */
t_jpatcher *plain_parent(t_jpatcher *x)
{
    if (x->p_box)
        return x->p_box->b_patcher;
    return x->p_association ? nullptr : x->p_creator;
}

/* "parent" inside a path: the plain parent, else, for a top-level instance patcher of a poly~, the patcher
   that holds the poly~. */
t_jpatcher *step_parent(t_jpatcher *x)
{
    if (t_jpatcher *q = plain_parent(x))
        return q;
    object *assoc = x->p_association;
    if (assoc && object_classname_compare(assoc, psym_poly_) && zgetfn(assoc, csym_parentpatcher))
        return as_patcher(object_method(assoc, csym_parentpatcher));
    return nullptr;
}

/* K of a trailing ".K" as atol reads it (leading blanks, a sign, then digits); 0 when it is not positive. */
t_atom_long suffix_value(const char *s)
{
    errno = 0;
    long long v = std::strtoll(s, nullptr, 10);
    if (errno == ERANGE || v <= 0)
        return 0;
    return (t_atom_long)v;
}

typedef t_jbox *(*t_exactfn)(t_jpatcher *x, symbol *name);

/* Instance suffixes: the whole name first, else the rightmost ".K" with a positive K past the first
   character. A poly~ box hands out its K-th instance; any other box ignores the suffix. */
t_jbox *lookup_with_instance(t_jpatcher *x, symbol *name, t_jpatcher **instance, t_exactfn exact)
{
    if (!instance)
        return nullptr;
    *instance = nullptr;
    if (!x || !name)
        return nullptr;
    if (t_jbox *b = exact(x, name))
        return b;
    const char *s = name->s_name;
    size_t len = std::strlen(s);
    for (size_t i = len; i-- > 1;) {
        if (s[i] != '.')
            continue;
        // A suffix that goes on into a path ("voices.2::gain") is a path, not the 2nd instance: read alone,
        // the number would make a path name the instance patcher.
        if (std::strchr(s + i + 1, NAMEPATH_SEPARATOR))
            continue;
        t_atom_long k = suffix_value(s + i + 1);
        if (k <= 0)
            continue;
        if (i > INSTANCE_MAXBASE)
            return nullptr;
        t_jbox *b = exact(x, gensym(std::string(s, i).c_str()));
        if (!b)
            return nullptr;
        object *o = jbox_getobject(b);
        if (o && object_classname_compare(o, psym_poly_))
            *instance = as_patcher(object_subpatcher_at(o, (long)(k - 1)));
        return b;
    }
    return nullptr;
}

t_jbox *exact_name(t_jpatcher *x, symbol *name)
{
    return jpatcher_getnamedbox(x, name);
}

t_jbox *exact_id(t_jpatcher *x, symbol *id)
{
    return jpatcher_getboxfromid(x, id);
}

/* A path made and freed within one call. */
struct namepath {
    symbol **v = nullptr;
    long n = 0;
    explicit namepath(symbol *name) { n = jpatcher_namepath_symarray_new(name, &v); }
    ~namepath()
    {
        if (v)
            sysmem_freeptr(v);
    }
    namepath(const namepath &) = delete;
    namepath &operator=(const namepath &) = delete;
};

symbol *box_classname(t_jbox *b)
{
    object *o = jbox_getobject(b);
    return o ? object_classname(o) : nullptr;
}

/* The items of a list in order, as they are now. */
template <typename T> std::vector<T *> items_of(t_linklist *l)
{
    std::vector<T *> v;
    t_atom_long n = l ? linklist_getsize(l) : 0;
    if (n <= 0)
        return v;
    std::vector<void *> items((size_t)n);
    t_atom_long got = linklist_makearray(l, items.data(), (long)n);
    for (t_atom_long i = 0; i < got; i++)
        v.push_back((T *)items[(size_t)i]);
    return v;
}

/* Name tables replaced by wider ones, per patcher, until the patcher is freed. */
std::mutex &namedboxes_retired_mutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<t_jpatcher *, std::vector<t_hashtab *>> &namedboxes_retired()
{
    static std::unordered_map<t_jpatcher *, std::vector<t_hashtab *>> retired;
    return retired;
}

/* The name table has a fixed number of slots: once a patcher holds several times more boxes than that, its
   entries move to a table four times as wide, so a look-up stays a few steps however many boxes are named.
   Only the table's record is replaced; whoever keeps the table reads it from the patcher each time. */
void namedboxes_widen(t_jpatcher *x)
{
    t_hashtab *old = x->p_namedboxes;
    t_hashtab *wider = hashtab_new(old->slotcount * 4 + 1);
    if (!wider)
        return;
    hashtab_flags(wider, hashtab_getflags(old));
    long n = 0;
    symbol **keys = nullptr;
    if (hashtab_getkeys(old, &n, &keys) != 0) {
        hashtab_chuck(wider);
        return;
    }
    for (long i = 0; i < n; i++) {
        object *v = nullptr;
        long flags = 0;
        if (hashtab_lookupflags(old, keys[i], &v, &flags) == 0)
            hashtab_storeflags(wider, keys[i], v, flags);
    }
    if (keys)
        sysmem_freeptr(keys);
    assert(hashtab_getsize(wider) == n);
    // A "script send" on another thread may still be reading the old table: it is kept until the patcher goes
    // (the widths grow fourfold, so what is kept stays below half of the table in use).
    {
        std::lock_guard<std::mutex> hold(namedboxes_retired_mutex());
        namedboxes_retired()[x].push_back(old);
    }
    __atomic_store_n(&x->p_namedboxes, wider, __ATOMIC_RELEASE);
}

/* Per patcher, per base name: the lowest bracket number that may be free. Main thread only. */
std::unordered_map<t_jpatcher *, std::unordered_map<symbol *, long>> &unique_hints()
{
    static std::unordered_map<t_jpatcher *, std::unordered_map<symbol *, long>> hints;
    return hints;
}

/* The base and number of a name "base[k]" as uniqueboxname writes it (k positive, no leading zero); false for
   any other name. */
bool split_numbered(const char *s, std::string *base, long *k)
{
    size_t len = std::strlen(s);
    if (len < 4 || s[len - 1] != ']')
        return false;
    size_t open = len - 1;
    while (open > 0 && s[open - 1] >= '0' && s[open - 1] <= '9')
        open--;
    size_t digits = len - 1 - open;
    if (open == 0 || s[open - 1] != '[' || digits == 0 || digits > 18 || s[open] == '0' || open < 2)
        return false;
    long v = 0;
    for (size_t i = open; i < len - 1; i++)
        v = v * 10 + (s[i] - '0');
    base->assign(s, open - 1);
    *k = v;
    return true;
}

} // namespace

symbol *jpatcher_firstfreenumbered(t_jpatcher *x, const std::string &base, t_jbox *self, bool *held)
{
    if (held)
        *held = false;
    // The scan starts at the hint (main thread only: the hints are main-thread data). The hint stays on the
    // answer, since the caller may not use the name.
    long *hint = nullptr;
    if (systhread_ismainthread())
        hint = &unique_hints()[x].emplace(gensym(base.c_str()), 1).first->second;
    // Every numbered name below the hint is taken: when self holds one of them, the scan would have met it.
    if (self && hint && self->b_varname && jpatcher_getnamedbox(x, self->b_varname) == self) {
        std::string own;
        long k = 0;
        if (split_numbered(self->b_varname->s_name, &own, &k) && own == base && k < *hint) {
            if (held)
                *held = true;
            return self->b_varname;
        }
    }
    // A growing string: the given name may be of any length.
    std::string candidate;
    for (long k = hint ? *hint : 1;; k++) {
        candidate.assign(base);
        candidate += '[';
        candidate += std::to_string(k);
        candidate += ']';
        symbol *s = gensym(candidate.c_str());
        t_jbox *holder = jpatcher_getnamedbox(x, s);
        if (holder && holder == self) {
            if (held)
                *held = true;
            return s;
        }
        if (!holder) {
            if (hint)
                *hint = k;
            return s;
        }
    }
}

extern "C" {

/* ---------------------------------------------------------------- the name table */

void jpatcher_namefreed(t_jpatcher *x, symbol *name)
{
    if (!x || !name || !systhread_ismainthread())
        return;
    auto per = unique_hints().find(x);
    if (per == unique_hints().end())
        return;
    std::string base;
    long k = 0;
    if (!split_numbered(name->s_name, &base, &k))
        return;
    auto hint = per->second.find(gensym(base.c_str()));
    if (hint != per->second.end() && k < hint->second)
        hint->second = k;
}

t_jbox *jpatcher_getnamedbox(t_jpatcher *x, symbol *name)
{
    object *b = nullptr;
    if (!x || !name)
        return nullptr;
    if (!systhread_ismainthread()) {
        t_hashtab *table = __atomic_load_n(&x->p_namedboxes, __ATOMIC_ACQUIRE);
        if (!table || hashtab_lookup(table, name, &b) != 0)
            return nullptr;
        return (t_jbox *)b;
    }
    if (!x->p_namedboxes)
        return nullptr;
    // Widening replaces the table, which only the main thread may do; a look-up from another thread ("script
    // send" from the scheduler) reads the table under its own lock.
    if (systhread_ismainthread() && linklist_getsize(x->p_boxes) > 4 * x->p_namedboxes->slotcount)
        namedboxes_widen(x);
    if (hashtab_lookup(x->p_namedboxes, name, &b) != 0)
        return nullptr;
    return (t_jbox *)b;
}

void jpatcher_namedboxes_free(t_jpatcher *x)
{
    std::vector<t_hashtab *> old;
    {
        std::lock_guard<std::mutex> hold(namedboxes_retired_mutex());
        auto it = namedboxes_retired().find(x);
        if (it != namedboxes_retired().end()) {
            old.swap(it->second);
            namedboxes_retired().erase(it);
        }
    }
    for (t_hashtab *t : old)
        hashtab_chuck(t);
    unique_hints().erase(x);
    if (x->p_namedboxes)
        hashtab_chuck(x->p_namedboxes);
    x->p_namedboxes = nullptr;
}

t_plixerr jpatcher_getboxnames(t_jpatcher *x, long *count, symbol ***names)
{
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    if (!x || !count || !names || !x->p_namedboxes)
        return PLIX_ERR_GENERIC;
    return hashtab_getkeys(x->p_namedboxes, count, names);
}

void jpatcher_forceboxname(t_jpatcher *x, t_jbox *b, symbol *name)
{
    if (!x || !b || !name)
        return;
    t_jbox *holder = jpatcher_getnamedbox(x, name);
    if (holder && holder != b)
        jbox_setname(holder, csym_emptyname);
    jbox_setname(b, name);
}

symbol *jpatcher_uniqueboxname(t_jpatcher *x, symbol *name)
{
    if (!name)
        return nullptr;
    if (!x || !jpatcher_getnamedbox(x, name))
        return name;
    return jpatcher_firstfreenumbered(x, name->s_name, nullptr, nullptr);
}

t_jbox *jpatcher_getnamedbox_ex(t_jpatcher *x, symbol *name, t_jpatcher **instance)
{
    return lookup_with_instance(x, name, instance, exact_name);
}

t_jbox *jpatcher_getboxfromid_ex(t_jpatcher *x, symbol *id, t_jpatcher **instance)
{
    return lookup_with_instance(x, id, instance, exact_id);
}

/* ---------------------------------------------------------------- paths */

long jpatcher_namepath_symarray_new(symbol *name, symbol ***path)
{
    if (path)
        *path = nullptr;
    if (!name || !path)
        return 0;
    const char *s = name->s_name;
    std::vector<symbol *> pieces;
    if (*s == NAMEPATH_SEPARATOR)
        pieces.push_back(csym_global);
    const char *p = s;
    while (*p) {
        while (*p == NAMEPATH_SEPARATOR)
            p++;
        if (!*p)
            break;
        const char *start = p;
        while (*p && *p != NAMEPATH_SEPARATOR)
            p++;
        size_t len = (size_t)(p - start);
        // Beyond the limits the path is refused whole: a cut piece could name another box.
        if (len > NAMEPATH_MAXELEMENT || pieces.size() >= NAMEPATH_MAXELEMENTS)
            return 0;
        pieces.push_back(gensym(std::string(start, len).c_str()));
    }
    if (pieces.empty())
        return 0;
    auto *v = (symbol **)sysmem_newptrclear((t_ptr_size)((pieces.size() + 1) * sizeof(symbol *)));
    if (!v)
        return 0;
    for (size_t i = 0; i < pieces.size(); i++) {
        assert(pieces[i]->s_name[0] && !std::strchr(pieces[i]->s_name, NAMEPATH_SEPARATOR));
        v[i] = pieces[i];
    }
    v[pieces.size()] = nullptr;
    *path = v;
    return (long)pieces.size();
}

t_jbox *jpatcher_resolvebox_symarray_ex(t_jpatcher *x, long pathc, symbol **pathv, symbol **attr, t_jpatcher **holder)
{
    if (holder)
        *holder = nullptr;
    if (attr)
        *attr = nullptr;
    if (!x || !pathv || pathc <= 0 || !pathv[0])
        return nullptr;
    t_jpatcher *p = x;
    long i = 0;
    while (i < pathc - 1) {
        symbol *e = pathv[i];
        if (!e)
            return nullptr;
        t_jpatcher *q = nullptr;
        if (e == csym_parent) {
            q = step_parent(p);
        } else if (e == csym_global && i == 0) {
            t_hashtab *marks = (t_hashtab *)object_findregistered(csym_nobox, psym___pattr_marker_tab);
            object *found = nullptr;
            if (marks && pathv[1] && hashtab_lookup(marks, pathv[1], &found) == 0)
                q = as_patcher(found);
            if (i + 1 == pathc - 1) {
                if (holder)
                    *holder = q;
                return nullptr;
            }
            i++; // the marker name goes with "global"
        } else {
            t_jpatcher *instance = nullptr;
            t_jbox *b = jpatcher_getnamedbox_ex(p, e, &instance);
            if (!b)
                return nullptr;
            if (instance) {
                q = instance;
            } else {
                t_jpatcher *sub = jpatcher_subpatcherfrombox_withindex(b, 0);
                bool ordinary = sub && sub->p_classnamespace == csym_box;
                symbol *last = pathv[pathc - 1];
                if (!ordinary && i == pathc - 2 && last && object_attr_get(jbox_getobject(b), last)) {
                    if (attr)
                        *attr = last;
                    if (holder)
                        *holder = p;
                    return b;
                }
                q = sub;
            }
        }
        if (!q)
            return nullptr;
        p = q;
        i++;
    }
    symbol *last = pathv[pathc - 1];
    if (!last)
        return nullptr;
    t_jpatcher *instance = nullptr;
    if (t_jbox *b = jpatcher_getnamedbox_ex(p, last, &instance)) {
        if (holder)
            *holder = instance ? instance : p;
        return b;
    }
    if (last == csym_parent && holder)
        *holder = plain_parent(p);
    return nullptr;
}

t_jbox *jpatcher_resolvebox_ex(t_jpatcher *x, symbol *name, symbol **attr, t_jpatcher **holder)
{
    if (holder)
        *holder = nullptr;
    if (attr)
        *attr = nullptr;
    if (!x || !name)
        return nullptr;
    if (t_jbox *b = jpatcher_getnamedbox(x, name)) {
        if (holder)
            *holder = x;
        return b;
    }
    namepath path(name);
    return jpatcher_resolvebox_symarray_ex(x, path.n, path.v, attr, holder);
}

t_jbox *jpatcher_resolvebox(t_jpatcher *x, symbol *name, symbol **attr)
{
    return jpatcher_resolvebox_ex(x, name, attr, nullptr);
}

object *jpatcher_resolveobj(t_jpatcher *x, symbol *name, symbol **attr)
{
    t_jbox *b = jpatcher_resolvebox(x, name, attr);
    return b ? jbox_getobject(b) : nullptr;
}

t_jpatcher *jpatcher_resolvepatcher(t_jpatcher *x, symbol *name)
{
    if (!x || !name)
        return nullptr;
    t_jpatcher *instance = nullptr;
    if (t_jbox *b = jpatcher_getnamedbox_ex(x, name, &instance))
        return instance ? instance : jpatcher_subpatcherfrombox_withindex(b, 0);
    namepath path(name);
    t_jpatcher *holder = nullptr;
    if (t_jbox *b = jpatcher_resolvebox_symarray_ex(x, path.n, path.v, nullptr, &holder))
        return jpatcher_subpatcherfrombox_withindex(b, 0);
    return holder;
}

t_jpatcher *jpatcher_subpatcherfrombox_withindex(t_jbox *b, long index)
{
    object *o = b ? jbox_getobject(b) : nullptr;
    if (!o || index < 0)
        return nullptr;
    if (t_jpatcher *p = as_patcher(o))
        return p;
    return as_patcher(object_subpatcher_at(o, index));
}

t_jbox *jpatcher_resolvebox_boxpath(t_jpatcher *x, symbol *idpath)
{
    if (!x || !idpath)
        return nullptr;
    if (t_jbox *b = jpatcher_getboxfromid(x, idpath))
        return b;
    namepath path(idpath);
    if (path.n <= 0)
        return nullptr;
    t_jpatcher *p = x;
    for (long i = 0; i < path.n - 1; i++) {
        t_jpatcher *instance = nullptr;
        t_jbox *b = jpatcher_getboxfromid_ex(p, path.v[i], &instance);
        if (!b)
            return nullptr;
        p = instance ? instance : jpatcher_subpatcherfrombox_withindex(b, 0);
        if (!p)
            return nullptr;
    }
    t_jpatcher *instance = nullptr;
    return jpatcher_getboxfromid_ex(p, path.v[path.n - 1], &instance);
}

object *jpatcher_resolveobj_boxpath(t_jpatcher *x, symbol *idpath)
{
    t_jbox *b = jpatcher_resolvebox_boxpath(x, idpath);
    return b ? jbox_getobject(b) : nullptr;
}

/* ---------------------------------------------------------------- small look-ups */

t_jbox *jpatcher_boxfromatom(t_jpatcher *x, atom *a)
{
    if (!x || !a)
        return nullptr;
    if (atom_gettype(a) == A_SYM)
        return jpatcher_getboxfromid(x, atom_getsym(a));
    if (atom_gettype(a) != A_OBJ)
        return nullptr;
    object *o = jpatcher_objectformoniker(x, (object *)atom_getobj(a));
    // A cord or patcher moniker, or an object that is not a box, is no box: callers read it as one. A class
    // registered in "box" is the class of an object box's object as well, which is no box and smaller than
    // one: only a box the patcher layer made and has not freed is one.
    plixclass *c = o ? object_class(o) : nullptr;
    return (c && (c->c_flags & CLASS_FLAG_BOX) && jbox_islive(o)) ? (t_jbox *)o : nullptr;
}

long jpatcher_atombuf_match(struct _atombuf *text, long argc, atom *argv)
{
    if (!text || argc < 0 || text->a_argc != argc || (argc > 0 && !argv))
        return 0;
    for (long i = 0; i < argc; i++)
        if (!same_atom(&text->a_argv[i], &argv[i]))
            return 0;
    return 1;
}

t_jbox *jpatcher_classintobox(t_jpatcher *x, long argc, atom *argv)
{
    if (!x || argc <= 0 || !argv || atom_gettype(argv) != A_SYM)
        return nullptr;
    symbol *classname = atom_getsym(argv);
    for (t_jbox *b : items_of<t_jbox>(x->p_boxes))
        if (box_classname(b) == classname && jpatcher_atombuf_match(b->b_binbuf, argc, argv))
            return b;
    return nullptr;
}

t_jbox *jpatcher_nthintobox(t_jpatcher *x, atom *argv)
{
    if (!x || !argv || atom_gettype(argv) != A_SYM)
        return nullptr;
    symbol *classname = atom_getsym(argv);
    t_atom_long n = atom_getlong(argv + 1);
    if (n < 1)
        return nullptr;
    for (t_jbox *b : items_of<t_jbox>(x->p_boxes))
        if (box_classname(b) == classname && --n == 0)
            return b;
    return nullptr;
}

void jpatcher_sendmessage(object *o, long argc, atom *argv)
{
    if (!o || argc <= 0 || !argv)
        return;
    atom rv;
    switch (atom_gettype(argv)) {
    case A_SYM:
        object_method_typed(o, atom_getsym(argv), argc - 1, argc > 1 ? argv + 1 : nullptr, &rv);
        break;
    case A_LONG:
    case A_FLOAT:
        if (argc == 1)
            object_method_typed(o, atom_gettype(argv) == A_LONG ? csym_int : csym_float, 1, argv, &rv);
        else
            object_method_typed(o, csym_list, argc, argv, &rv);
        break;
    default:
        break;
    }
}

t_jpatchline *jpatcher_linefromobjects(t_jpatcher *x, object *src, object *dst, long outletnum, long inletnum)
{
    if (!x || !x->p_lines || !src || !dst)
        return nullptr;
    // The inlet counts too: two cords between the same boxes from one outlet differ only there.
    auto joins = [&](t_jpatchline *l) {
        return l && l->l_box1 && l->l_box2 && jbox_getobject(l->l_box1) == src && jbox_getobject(l->l_box2) == dst &&
               l->l_outletnum == outletnum && l->l_inletnum == inletnum;
    };
    // The cord starts at the box that holds src: that box's own cords are all there is to look at (a walk of
    // every cord for each cord a patcher asks about cost its whole cord list each time).
    t_jbox *box = jpatcher_getjboxfromobj(src);
    if (box && jpatcher_hasbox(x, box) && jbox_getobject(box) == src) {
        t_jpatchline *found = nullptr;
        for (t_jpatchline *l : jpatcher_cordsof(x, box))
            if (joins(l)) {
                found = l;
                break;
            }
#if PLIX_INVARIANTS
        t_jpatchline *walked = nullptr;
        for (t_jpatchline *l : items_of<t_jpatchline>(x->p_lines))
            if (joins(l)) {
                walked = l;
                break;
            }
        assert(found == walked && "the source box's cords hold the cord the cord list holds");
#endif
        return found;
    }
    for (t_jpatchline *l : items_of<t_jpatchline>(x->p_lines))
        if (joins(l))
            return l;
    return nullptr;
}

} // extern "C"
