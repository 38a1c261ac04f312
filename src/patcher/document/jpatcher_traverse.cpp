/*
** Walks of a patcher tree: the box walk (jpatcher_iterate) and the patcher walk (jpatcher_traverse_flags and
** its relatives), and the three users that belong to the patcher: find, the file listing and dumpboxes.
** Main thread. Invariants: a walk enters only live patchers, never one already on its own path (an object
** that answers one of its ancestors as its subpatcher cannot make it loop), and callbacks see boxes in
** box-list order, a subpatcher's boxes right after the box that holds it.
*/
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "patcher/box/textfield.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/document/jpatcher_table.h"
#include "patcher/document/seams.h"

#include "files/files.h"
#include "data/translate/translate.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/invariants.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using patcher_private::boxes_of;
using patcher_private::live_patcher;
using patcher_private::tr;

/* Characters of a find pattern that are kept. */
const size_t FIND_MAXPATTERN = 2047;
/* Width of the kind label of a file-listing line, and what the line adds to the longest name. */
const size_t LISTFILES_LABELWIDTH = 15;
const size_t LISTFILES_EXTRAWIDTH = 19;

/* The next patcher that object o holds, from *index on, or null when there are no more. A patcher held in a
   box is its own one subpatcher (the patcher's "subpatcher" answer for index 0) until the patcher class
   answers that message itself. Answers that are not patchers are passed over. */
t_jpatcher *next_subpatcher(object *o, long *index)
{
    if (!o)
        return nullptr;
    if (!zgetfn(o, csym_subpatcher)) {
        // o is a live box's own object: its class may be read before the live table is asked.
        t_jpatcher *self = patcher_private::as_patcher(o);
        if (!self || *index > 0 || !jpatcher_live_serial(self))
            return nullptr;
        (*index)++;
        return self;
    }
    // A broken method that never answers null must not hold the walk for ever.
    for (long guard = 0; guard < 65536; guard++) {
        long before = *index;
        void *s = object_subpatcher(o, index, nullptr);
        if (!s || *index == before)
            return nullptr;
        if (t_jpatcher *p = live_patcher(s))
            return p;
    }
    return nullptr;
}

bool on_path(const std::vector<t_jpatcher *> &path, t_jpatcher *p)
{
    return std::find(path.begin(), path.end(), p) != path.end();
}

/* The boxes of p as they are now, with the count of removals then: a box linked into p stays there, and
   stays live, until it is removed, so while the count is unchanged every box of the list is still there. */
struct traverse_snapshot {
    std::vector<t_jbox *> boxes;
    uint64_t removals;
    explicit traverse_snapshot(t_jpatcher *p) : removals(jpatcher_live_removals()) { boxes = boxes_of(p); }
};

bool still_there(t_jpatcher *x, t_jbox *b, const traverse_snapshot &taken)
{
    if (jpatcher_live_removals() == taken.removals && !x->p_freeing) {
#if PLIX_INVARIANTS
        assert(jpatcher_live_serial(b) != 0 && b->b_patcher == x && "a box of the list is there while nothing is removed");
#endif
        return true;
    }
    return jpatcher_live_serial(b) != 0 && b->b_patcher == x;
}

/* ---------------------------------------------------------------- box walk */

struct boxwalk {
    t_jpatcher_iterfn fn;
    void *data;
    long flags;
    std::vector<t_jpatcher *> path;
};

/* true when the walk was stopped */
bool iterate_boxes(boxwalk &w, t_jpatcher *p)
{
    w.path.push_back(p);
    bool stopped = false;
    const traverse_snapshot taken(p);
    for (t_jbox *b : taken.boxes) {
        if (!still_there(p, b, taken))
            continue;
        object *o = b->b_firstin;
        if ((w.flags & 2) && !(w.flags & 4) && !o)
            continue;
        void *item = (w.flags & 4) ? (void *)b : (void *)o;
        if (w.fn(w.data, item)) {
            stopped = true;
            break;
        }
        if (!(w.flags & 1) || !still_there(p, b, taken) || !(o = b->b_firstin))
            continue;
        long index = 0;
        while (t_jpatcher *s = next_subpatcher(o, &index)) {
            if (on_path(w.path, s))
                continue;
            if ((w.flags & 8) && s->p_classnamespace != csym_box)
                continue;
            if ((w.flags & 0x10) && w.fn(w.data, s))
                continue;   // skips only this subpatcher's boxes
            bool ended = false;   // subpatchers nest as deep as a file says: each level on the stack it is given
            systhread_deeper(PATCHER_STACK_NEED, [&] { ended = iterate_boxes(w, s); });
            if (ended) {
                stopped = true;
                break;
            }
        }
        if (stopped)
            break;
    }
    w.path.pop_back();
    return stopped;
}

/* ---------------------------------------------------------------- patcher walk */

struct patcherwalk {
    t_jpatcher_traversefn fn;
    void *data;
    long flags;
    t_hashtab *visited;
    std::vector<t_jpatcher *> path;
};

bool visited_enter(t_hashtab *t, t_jpatcher *p)
{
    // Patcher ids are never reused, so the id names the patcher for as long as the table lives.
    object *v = nullptr;
    if (hashtab_lookup(t, p->p_patcherid, &v) == 0)
        return false;
    hashtab_storeflags(t, p->p_patcherid, (object *)p, OBJ_FLAG_REF);
    return true;
}

/* true when the walk was ended inside the tree */
bool traverse_subtree(patcherwalk &w, t_jpatcher *p)
{
    w.path.push_back(p);
    bool ended = false;
    const traverse_snapshot taken(p);
    for (t_jbox *b : taken.boxes) {
        if (!still_there(p, b, taken) || !b->b_firstin)
            continue;
        long index = 0;
        while (t_jpatcher *s = next_subpatcher(b->b_firstin, &index)) {
            if (on_path(w.path, s))
                continue;
            if ((w.flags & 1) && s->p_path != 0)
                continue;   // an abstraction: a file of its own
            if (w.visited && s->p_patcherid && !visited_enter(w.visited, s))
                continue;
            if (!(w.flags & 2) && w.fn(s, w.data)) {
                if (w.flags & 4)
                    continue;
                ended = true;
                break;
            }
            bool below = false;   // subpatchers nest as deep as a file says: each level on the stack it is given
            systhread_deeper(PATCHER_STACK_NEED, [&] { below = traverse_subtree(w, s); });
            if (below || ((w.flags & 2) && w.fn(s, w.data))) {
                ended = true;
                break;
            }
            if (!still_there(p, b, taken) || !b->b_firstin)
                break;
        }
        if (ended)
            break;
    }
    w.path.pop_back();
    return ended;
}

long traverseclear_fn(t_jpatcher *p, void *)
{
    p->p_visited = 0;
    return 0;
}

/* ---------------------------------------------------------------- find */

std::string lowered(const char *s, bool keepcase)
{
    std::string out(s ? s : "");
    if (!keepcase)
        for (char &c : out)
            c = (char)std::tolower((unsigned char)c);
    return out;
}

struct findrecord {
    t_jpatcher *top;
    std::string pattern;
    long flags;
    std::vector<symbol *> ids;
    std::vector<std::pair<t_jpatcher *, t_atom_long>> others;
};

bool matches(const findrecord &r, const char *candidate)
{
    if (!candidate)
        return false;
    std::string c = lowered(candidate, (r.flags & 0x10000) != 0);
    if (r.flags & 0x20000)
        return c == r.pattern;
    return c.find(r.pattern) != std::string::npos;
}

long find_fn(void *data, void *item)
{
    auto *r = static_cast<findrecord *>(data);
    auto *b = static_cast<t_jbox *>(item);
    if (!b)
        return 0;
    bool hit = false;
    if ((r->flags & 1) && b->b_firstin)
        hit = matches(*r, object_classname(b->b_firstin)->s_name);
    if (!hit && (r->flags & 2) && b->b_textfield)
        hit = matches(*r, textfield_gettext(b->b_textfield));
    if (!hit && (r->flags & 4) && b->b_varname && b->b_varname->s_name[0])
        hit = matches(*r, b->b_varname->s_name);
    if (!hit)
        return 0;
    if (b->b_patcher == r->top) {
        r->ids.push_back(b->b_id);
        return 0;
    }
    for (auto &e : r->others)
        if (e.first == b->b_patcher) {
            e.second++;
            return 0;
        }
    r->others.emplace_back(b->b_patcher, 1);
    return 0;
}

atom *new_atoms(size_t n)
{
    return n ? (atom *)sysmem_newptr((t_ptr_size)(n * sizeof(atom))) : nullptr;
}

/* ---------------------------------------------------------------- file listing */

struct fileentry {
    t_jpatcher *patcher;   /* null for a plug-in class */
    plixclass *cls;
    std::string name;      /* shown */
    std::string sortkey;
};

bool jpatcher_traverse_has_name(symbol *s)
{
    return s && s->s_name[0];
}

std::string patcher_shownname(t_jpatcher *p)
{
    if (jpatcher_traverse_has_name(p->p_filename))
        return p->p_filename->s_name;
    if (jpatcher_traverse_has_name(p->p_title))
        return p->p_title->s_name;
    return jpatcher_traverse_has_name(p->p_openedfilename) ? p->p_openedfilename->s_name : "";
}

void offer_patcher(std::vector<fileentry> &list, t_jpatcher *p)
{
    if (!p->p_path || !jpatcher_traverse_has_name(p->p_name))
        return;
    for (const fileentry &e : list)
        if (e.patcher && e.patcher->p_name == p->p_name)
            return;
    list.push_back({p, nullptr, patcher_shownname(p), p->p_name->s_name});
}

long listfiles_fn(void *data, void *item)
{
    auto &list = *static_cast<std::vector<fileentry> *>(data);
    auto *o = static_cast<object *>(item);
    if (!o)
        return 0;
    if (t_jpatcher *p = live_patcher(o)) {
        offer_patcher(list, p);
    } else {
        plixclass *c = object_class(o);
        if (c && class_getpath(c)) {
            bool known = false;
            for (const fileentry &e : list)
                known = known || (!e.patcher && e.cls == c);
            if (!known) {
                std::string file = c->c_filename ? c->c_filename->s_name : c->c_sym->s_name;
                list.push_back({nullptr, c, file + ".qxo", c->c_sym->s_name});
            }
        }
    }
    long index = 0;
    while (t_jpatcher *s = next_subpatcher(o, &index))
        offer_patcher(list, s);
    return 0;
}

const char *kind_label(plixclass *c)
{
    if (class_fastmess(c, psym_dsp64))
        return tr("Qor64 Object");
    if (!class_fastmess(c, csym_dsp))
        return tr("Plix Object");
    return tr("Qor32 Object");
}

std::string padded(std::string s, size_t width)
{
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

/* The translated format with its one argument; a translation that takes other values is not used. */
std::string formatted_tr(const char *original, const char *arg)
{
    const char *format = translation_checkformat(original, tr(original));
    int n = std::snprintf(nullptr, 0, format, arg);
    if (n < 0)
        return {};
    std::string out((size_t)n + 1, '\0');
    std::snprintf(&out[0], out.size(), format, arg);
    out.resize((size_t)n);
    return out;
}

void insert_text(object *window, const std::string &text)
{
    object_method(window, psym_inserttext, text.c_str(), csym_utf_8);
}

long dumpboxes_fn(void *, void *item)
{
    object_method(item, csym_dump);
    return 0;
}

} // namespace

extern "C" {

t_jpatcher *jpatcher_iterate(t_jpatcher *x, t_jpatcher_iterfn fn, void *data, long flags, long *stopped)
{
    if (stopped)
        *stopped = 0;
    if (!x || !fn)
        return nullptr;
    if ((flags & 0x10) && fn(data, x)) {
        if (stopped)
            *stopped = 1;
        return x;
    }
    boxwalk w{fn, data, flags, {}};
    bool s = iterate_boxes(w, x);
    if (stopped)
        *stopped = s ? 1 : 0;
    return nullptr;
}

long jpatcher_traverse_flags(t_jpatcher *x, t_jpatcher_traversefn fn, void *data, long *result, long flags)
{
    long local = 0;
    long *r = result ? result : &local;
    if (!x || !fn)
        return 0;
    if (!(flags & 2)) {
        *r = fn(x, data);
        if (*r)
            return 0;
    }
    patcherwalk w{fn, data, flags, nullptr, {}};
    *r = traverse_subtree(w, x) ? 1 : 0;
    if ((flags & 2) && !*r)
        *r = fn(x, data);
    return 0;
}

void *jpatcher_traverse(t_jpatcher *x, t_jpatcher_traversefn fn, void *data, long *result)
{
    jpatcher_traverse_flags(x, fn, data, result, 0);
    return nullptr;
}

long jpatcher_traverseunique(t_jpatcher *x, t_jpatcher_traversefn fn, void *data, struct _hashtab *visited,
                             long *result)
{
    long local = 0;
    long *r = result ? result : &local;
    if (!x || !fn || !visited || !x->p_patcherid)
        return 0;
    if (!visited_enter(visited, x))
        return 0;
    *r = fn(x, data);
    if (*r)
        return 0;
    patcherwalk w{fn, data, 0, visited, {}};
    *r = traverse_subtree(w, x) ? 1 : 0;
    return 0;
}

long jpatcher_traverseclear(t_jpatcher *x)
{
    long r = 0;
    jpatcher_traverse_flags(x, traverseclear_fn, nullptr, &r, 0);
    return 0;
}

t_plixerr jpatcher_find(t_jpatcher *x, const char *text, long flags, long *count, atom **ids, long *count2,
                        atom **pairs)
{
    if (!x || !text || !count || !ids || !count2 || !pairs)
        return -1;
    *count = *count2 = 0;
    *ids = *pairs = nullptr;
    findrecord r{x, lowered(std::string(text, strnlen(text, FIND_MAXPATTERN)).c_str(), (flags & 0x10000) != 0),
                 flags, {}, {}};
    if (r.pattern.empty())
        return 0;
    long stopped = 0;
    jpatcher_iterate(x, find_fn, &r, 7, &stopped);
    if (!r.ids.empty()) {
        atom *a = new_atoms(r.ids.size());
        if (!a)
            return -1;
        for (size_t i = 0; i < r.ids.size(); i++)
            atom_setsym(&a[i], r.ids[i]);
        *ids = a;
        *count = (long)r.ids.size();
    }
    if (!r.others.empty()) {
        atom *a = new_atoms(r.others.size() * 2);
        if (!a) {
            sysmem_freeptr(*ids);
            *ids = nullptr;
            *count = 0;
            return -1;
        }
        for (size_t i = 0; i < r.others.size(); i++) {
            atom_setsym(&a[2 * i], r.others[i].first->p_patcherid);
            atom_setlong(&a[2 * i + 1], r.others[i].second);
        }
        *pairs = a;
        *count2 = (long)r.others.size();
    }
    return 0;
}

void jpatcher_listfiles(t_jpatcher *x)
{
    if (!x || !class_getifloaded(csym_nobox, csym_jed))
        return;
    object *window = (object *)object_new(csym_nobox, csym_jed, x, 0);
    if (!window)
        return;
    const char *name = x->p_name ? x->p_name->s_name : "";
    object_attr_setsym(window, csym_title, gensym(formatted_tr("File List (%s)", name).c_str()));
    insert_text(window, formatted_tr("Externals and subpatcher files for %s:\n", name));

    std::vector<fileentry> list;
    long stopped = 0;
    jpatcher_iterate(x, listfiles_fn, &list, 1, &stopped);
    std::stable_sort(list.begin(), list.end(), [](const fileentry &a, const fileentry &b) {
        if ((a.patcher != nullptr) != (b.patcher != nullptr))
            return a.patcher != nullptr;
        return std::strcmp(a.sortkey.c_str(), b.sortkey.c_str()) < 0;
    });
    size_t longest = 0;
    for (const fileentry &e : list)
        longest = std::max(longest, e.name.size());
    for (const fileentry &e : list) {
        std::string line, dir;
        char full[MAX_PATH_CHARS] = "";
        if (e.patcher) {
            line = padded(tr("Abstraction"), LISTFILES_LABELWIDTH) + e.name;
            if (path_topathname((short)e.patcher->p_path, e.patcher->p_filename->s_name, full) != 0)
                full[0] = '\0';
        } else {
            line = padded(kind_label(e.cls), LISTFILES_LABELWIDTH) + e.name;
            if (path_topathname(class_getpath(e.cls), "", full) != 0)
                full[0] = '\0';
        }
        insert_text(window, padded(line, longest + LISTFILES_EXTRAWIDTH) + full + "\n");
    }
    object_attr_setlong(window, csym_dirty, 0);
}

void jpatcher_dumpboxes(t_jpatcher *x)
{
    long stopped = 0;
    jpatcher_iterate(x, dumpboxes_fn, nullptr, 4, &stopped);
}

long jpatcher_find_title_cb(object *o, void *record)
{
    auto *r = static_cast<t_jpatcher_titlerecord *>(record);
    if (!o || !r || object_attr_getsym(o, csym_title) != r->tr_title)
        return 0;
    r->tr_patcher = object_attr_getobj(o, csym_patcher);
    return 1;
}

void *object_subpatcher(object *o, long *index, void *arg)
{
    symbol *s = csym_subpatcher;
    if (!o || !index)
        return nullptr;
    messlist *m = object_mess(o, s);
    if (!m || !m->m_fun || m->m_sym != s)
        return nullptr;
    void *found = nullptr;
    if (m->m_type[0] == A_GIMMEBACK) {
        atom a, rv;
        atom_setlong(&a, *index);
        atom_setobj(&rv, nullptr);
        if (object_method_typed(o, s, 1, &a, &rv) == 0 && atom_gettype(&rv) == A_OBJ)
            found = atom_getobj(&rv);
    } else {
        found = object_method(o, s, (void *)(t_ptr_int)*index, arg);
    }
    (*index)++;
    return found;
}

/* The walks as messages of the class: each passes its raw arguments on. */
void *jpatcher_msg_iterate(t_jpatcher *x, t_jpatcher_iterfn fn, void *data, long flags, long *stopped)
{
    return jpatcher_iterate(x, fn, data, flags, stopped);
}

void *jpatcher_msg_traverse(t_jpatcher *x, t_jpatcher_traversefn fn, void *data, long *result)
{
    return jpatcher_traverse(x, fn, data, result);
}

void *jpatcher_msg_traverseunique(t_jpatcher *x, t_jpatcher_traversefn fn, void *data, t_hashtab *visited,
                                  long *result)
{
    return (void *)(t_ptr_int)jpatcher_traverseunique(x, fn, data, visited, result);
}

void *jpatcher_msg_find(t_jpatcher *x, const char *text, long flags, long *count, atom **ids, long *count2,
                        atom **pairs)
{
    return (void *)(t_ptr_int)jpatcher_find(x, text, flags, count, ids, count2, pairs);
}

} // extern "C"
