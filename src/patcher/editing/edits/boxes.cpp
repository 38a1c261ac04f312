/*
** Making, removing and replacing boxes as edits of the controller. A set of new boxes is recorded as
** "newobjects" (each box's own dictionary plus its place in the box list, front-most first) and "newlines" (the
** cords touching them, each with its place in the cord list), so a box removed and made again comes back with
** the same id, dictionary, cords and stacking place; removal is recorded with monikers. A recorded dictionary
** also names the style attributes the box held as its own, which reading it back alone would not. Main thread only.
*/
#include "patcher/editing/edits/boxes.h"
#include "app/prefs/objectcollection.h"
#include "patcher/editing/edits/copypaste.h"
#include "patcher/cords/jpatchline_place.h"
#include "patcher/groups/jboxgroup.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>


namespace {

using patcher_private::manager;
using patcher_private::reading_log;
using patcher_private::replaying;

/* An atom array owned by the caller of a patcher query, freed on scope exit. */
struct owned_atoms {
    long n = 0;
    atom *v = nullptr;
    ~owned_atoms()
    {
        if (v)
            sysmem_freeptr(v);
    }
};

bool boxes_is_dictionary(const atom *a)
{
    return atom_gettype(a) == A_OBJ && atom_getobj(a) && object_classname_compare(atom_getobj(a), csym_dictionary);
}

/* The boxes the atoms name (boxes, monikers or ids) that still resolve, in order, without repeats. */
std::vector<t_jbox *> resolve_boxes(t_jpatchercontroller *c, long argc, atom *argv)
{
    std::vector<t_jbox *> out;
    std::unordered_set<t_jbox *> seen;   // a big selection is not searched again for each of its boxes
    for (long i = 0; argv && i < argc; i++) {
        t_jbox *b = jpatcher_boxfromatom(c->c_patcher, argv + i);
        if (b && jbox_get_patcher(b) == c->c_patcher && seen.insert(b).second)
            out.push_back(b);
    }
    return out;
}

std::vector<atom> box_atoms(const std::vector<t_jbox *> &boxes)
{
    std::vector<atom> v(boxes.size());
    for (size_t i = 0; i < boxes.size(); i++)
        atom_setobj(&v[i], boxes[i]);
    return v;
}

/* The cord an atom names (the cord or its moniker), or null. */
t_jpatchline *boxes_cord_of(t_jpatchercontroller *c, const atom *a)
{
    if (atom_gettype(a) != A_OBJ || !atom_getobj(a))
        return nullptr;
    auto *o = (object *)atom_getobj(a);
    if (object_classname(o) != csym_jpatchline)
        o = jpatcher_objectformoniker(c->c_patcher, o);
    return o && object_classname(o) == csym_jpatchline ? (t_jpatchline *)o : nullptr;
}

/* A moniker atom per box; each moniker is new and passes to the invocation that holds it. */
std::vector<atom> monikers(t_jpatchercontroller *c, const std::vector<t_jbox *> &boxes)
{
    std::vector<atom> v;
    for (t_jbox *b : boxes)
        if (t_dictionary *m = jpatcher_monikerforobject(c->c_patcher, (object *)b)) {
            atom a;
            atom_setobj(&a, m);
            v.push_back(a);
        }
    return v;
}

void free_atom_objects(std::vector<atom> &v)
{
    for (atom &a : v)
        if (atom_gettype(&a) == A_OBJ && atom_getobj(&a))
            object_free(atom_getobj(&a));
    v.clear();
}

t_invocation *invocation_of(t_jpatchercontroller *c, const char *selector, std::vector<atom> &args)
{
    t_invocation *inv = invocation_new(&c->c_ob, gensym(selector), (long)args.size(), args.data());
    if (!inv)
        free_atom_objects(args);   // nothing took them over
    return inv;
}

/* "removeobjects" [refresh] monikers... */
t_invocation *removeobjects_invocation(t_jpatchercontroller *c, const std::vector<t_jbox *> &boxes, long refresh)
{
    if (boxes.empty())
        return nullptr;
    std::vector<atom> args;
    if (refresh >= 0) {
        atom a;
        atom_setlong(&a, refresh);
        args.push_back(a);
    }
    std::vector<atom> m = monikers(c, boxes);
    args.insert(args.end(), m.begin(), m.end());
    return invocation_of(c, "removeobjects", args);
}

std::string localized(symbol *s)
{
    const char *t = g_jpatchercontroller_seams.transaction_text(s);
    return t ? t : "";
}

object *view_of(t_jpatchercontroller *c)
{
    return c->c_view;
}

bool view_bool(object *view, const char *attr)
{
    return view && object_attr_getlong(view, gensym(attr)) != 0;
}

symbol *rect_name(object *view)
{
    return view_bool(view, "presentation") ? csym_presentation_rect : csym_patching_rect;
}

void move_boxes(t_jpatchercontroller *c, const std::vector<t_jbox *> &boxes, symbol *rectname, double dx,
                double dy)
{
    if (boxes.empty() || (dx == 0 && dy == 0))
        return;
    std::vector<atom> av = box_atoms(boxes);
    jpatchercontroller_moveboxes(c, (long)av.size(), av.data(), rectname, dx, dy);
}

bool rects_meet(const t_rect &a, const t_rect &b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

void free_saved_selections(t_jpatchercontroller *c)
{
    if (c->c_savedboxes)
        sysmem_freeptr(c->c_savedboxes);
    if (c->c_savedlines)
        sysmem_freeptr(c->c_savedlines);
    c->c_savedboxes = c->c_savedlines = nullptr;
    c->c_savedboxcount = c->c_savedlinecount = 0;
}

/* Undo's own entry of a recorded box dictionary: the style attributes the box held as its own. */
symbol *own_styleattrs_key() { return psym_undo_own_styleattrs; }

/* Names under the undo entry the saved style attributes that b holds as its own. Reading the dictionary back
   makes a value its own only where it differs from its style's: one equal to it would follow the style again,
   and no longer be saved. */
void record_own_styleattrs(t_jbox *b, t_dictionary *d)
{
    dictionary_deleteentry(d, own_styleattrs_key());
    long n = 0;
    symbol **names = nullptr;
    object_attr_getstylenames(&b->b_ob, &n, &names);
    std::vector<atom> own;
    for (long i = 0; i < n; i++) {
        if (!object_attr_isstyleattr(&b->b_ob, names[i]) || object_attr_getinherited(&b->b_ob, names[i]) ||
            !dictionary_hasentry(d, names[i]))
            continue;
        atom a;
        atom_setsym(&a, names[i]);
        own.push_back(a);
    }
    if (names)
        sysmem_freeptr(names);
    if (!own.empty())
        dictionary_appendatoms(d, own_styleattrs_key(), (long)own.size(), own.data());
}

/* Takes the undo entry out of d, the copy a box is made from, and returns the names it held. */
std::vector<symbol *> take_own_styleattrs(t_dictionary *d)
{
    std::vector<symbol *> v;
    object *inner = nullptr;
    if (dictionary_getdictionary(d, csym_box, &inner) != 0 || !inner)
        return v;
    auto *box = (t_dictionary *)inner;
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(box, own_styleattrs_key(), &ac, &av) == 0 && av)
        for (long i = 0; i < ac; i++)
            if (atom_gettype(av + i) == A_SYM && atom_getsym(av + i))
                v.push_back(atom_getsym(av + i));
    dictionary_deleteentry(box, own_styleattrs_key());
    return v;
}

/* The box's own dictionary with its stacking entry, wrapped under "box"; null when it cannot be made. */
t_dictionary *recorded_box(t_jbox *b, t_jbox *after)
{
    t_dictionary *d = dictionary_new();
    t_dictionary *outer = dictionary_new();
    if (!d || !outer) {
        if (d)
            object_free(d);
        if (outer)
            object_free(outer);
        return nullptr;
    }
    object_method(b, csym_appendtodictionary, d);
    // A box outside presentation does not save its presentation rectangle, yet keeps one (its text is laid out
    // in it too), or has it cleared: the box made again must have it back as it was.
    if (!b->b_presentation) {
        const t_rect &r = b->b_presentation_rect;
        atom v[4];
        atom_setfloat(v, r.x);
        atom_setfloat(v + 1, r.y);
        atom_setfloat(v + 2, r.width);
        atom_setfloat(v + 3, r.height);
        dictionary_deleteentry(d, csym_presentation_rect);
        dictionary_appendatoms(d, csym_presentation_rect, 4, v);
    }
    dictionary_deleteentry(d, csym_orderbefore);
    dictionary_deleteentry(d, csym_orderfront);
    record_own_styleattrs(b, d);
    if (after)
        dictionary_appendsym(d, csym_orderbefore, jbox_get_id(after));
    else
        dictionary_appendlong(d, csym_orderfront, 1);
    dictionary_appenddictionary(outer, csym_box, (object *)d);
    return outer;
}

/* A box made outside presentation from a dictionary whose presentation rectangle has no size had it cleared
   when it was recorded: a new box would take its patching rectangle instead, and lay its text out in that. */
void clear_presentation_rect(t_jbox *b, t_dictionary *entry)
{
    object *inner = nullptr;
    long ac = 0;
    atom *av = nullptr;
    if (b->b_presentation || dictionary_getdictionary(entry, csym_box, &inner) != 0 || !inner ||
        dictionary_getatoms((t_dictionary *)inner, csym_presentation_rect, &ac, &av) != 0 || ac < 4 || !av)
        return;
    if (atom_getfloat(av + 2) == 0 && atom_getfloat(av + 3) == 0)
        jbox_setrect(b, csym_presentation_rect, 0, 0, 0, 0);
}

/* A box recorded as the front-most goes back to the very front. Bringing it to the front would stop a
   background box at the end of the background layer, where it need not have stood. */
void keep_front(t_jpatcher *p, t_jbox *b, t_dictionary *entry)
{
    object *inner = nullptr;
    t_atom_long front = 0;
    if (dictionary_getdictionary(entry, csym_box, &inner) != 0 || !inner ||
        dictionary_getlong((t_dictionary *)inner, csym_orderfront, &front) != 0 || !front)
        return;
    void *last = nullptr;
    if (linklist_last(p->p_boxes, &last) == 0 && last && last != b)
        object_method(b, psym_orderafter, last);
}

symbol *recorded_id(const atom *a)
{
    if (!boxes_is_dictionary(a))
        return nullptr;
    object *inner = nullptr;
    symbol *id = nullptr;
    if (dictionary_getdictionary((t_dictionary *)atom_getobj(a), csym_box, &inner) != 0 || !inner ||
        dictionary_getsym((t_dictionary *)inner, csym_id, &id) != 0)
        return nullptr;
    return id;
}

/* Puts the new box x into cord l: x goes halfway between the cord's ends, the cord gives way to two with its
   formatting, and the three boxes are lined up. The removal, line-up and distribution record themselves. */
void splice_into_cord(t_jpatchercontroller *c, t_jbox *x, t_jpatchline *l)
{
    t_jpatcher *p = c->c_patcher;
    t_jbox *src = l->l_box1, *dst = l->l_box2;
    long o = (long)l->l_outletnum, i = (long)l->l_inletnum;
    if (!src || !dst || src == x || dst == x)
        return;
    t_dictionary *format = jpatchline_getformatting(l);
    t_rect xr, sr, dr;
    jbox_getrect(x, csym_patching_rect, &xr);
    jbox_getrect(src, csym_patching_rect, &sr);
    jbox_getrect(dst, csym_patching_rect, &dr);
    jbox_setrect(x, csym_patching_rect, xr.x, (sr.y + dr.y) / 2., xr.width, xr.height);
    atom la;
    atom_setobj(&la, jpatcher_monikerforobject(p, (object *)l));
    if (atom_getobj(&la)) {
        jpatchercontroller_removelines_imp(c, csym_removelines, 1, &la);
        object_free(atom_getobj(&la));
    }
    jpatcher_connectobj_withlineformat(p, src, o, x, 0, format);
    jpatcher_connectobj_withlineformat(p, x, 0, dst, i, format);
    if (format)
        object_free(format);
    atom pair[2];
    atom_setobj(pair, src);
    atom_setobj(pair + 1, x);
    jpatchercontroller_alignconnections_imp(c, 2, pair);
    atom three[3];
    atom_setobj(three, src);
    atom_setobj(three + 1, x);
    atom_setobj(three + 2, dst);
    jpatchercontroller_distribute(c, csym_patching_rect, psym_vertical, 3, three);
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- making */

t_plixerr jpatchercontroller_newobjects(t_jpatchercontroller *c, long flags, long argc, atom *argv)
{
    if (!c)
        return -1;
    std::vector<atom> args(1);
    atom_setlong(&args[0], flags);
    for (long i = 0; argv && i < argc; i++)
        args.push_back(argv[i]);
    return jpatchercontroller_newobjects_imp(c, csym_newobjects, (long)args.size(), args.data());
}

t_plixerr jpatchercontroller_newobjects_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 1 || !argv)
        return -1;
    long flags = atom_gettype(argv) == A_LONG ? (long)atom_getlong(argv) : 0;
    long first = atom_gettype(argv) == A_LONG ? 1 : 0;
    t_jpatcher *p = c->c_patcher;
    const bool replay = replaying(c);
    // 1. Keep the selection that auto-connection starts from.
    if (flags & NEWOBJ_AUTOCONNECT)
        jpatchercontroller_saveselections(c);
    // 2. Open a transaction named for one box or several.
    if (!replay)
        jpatchercontroller_begintransaction_localized(c, argc - first <= 1 ? psym_insertobject : psym_insertobjects);
    // 3. A replay makes the boxes where they were recorded: a paste offset in force must not move them.
    jpatcher_beginlognewobjects(p);
    const t_pt offset = p->p_newboxoffset;
    if (replay)
        p->p_newboxoffset = t_pt{0, 0};
    for (long i = first; i < argc; i++) {
        if (!boxes_is_dictionary(argv + i))
            continue;
        // A copy: making a box may add entries to the dictionary it reads, and a recorded one is made again.
        t_dictionary *d = dictionary_clone((t_dictionary *)atom_getobj(argv + i));
        if (!d)
            continue;
        const std::vector<symbol *> own = take_own_styleattrs(d);
        atom a, rv;
        atom_setobj(&a, d);
        atom_setobj(&rv, nullptr);
        jpatcher_newobject(p, csym_newobject, 1, &a, &rv);
        if (auto *made = (t_jbox *)atom_getobj(&rv)) {
            clear_presentation_rect(made, d);
            // Its value is already the recorded one: only whether it is the box's own comes back.
            for (symbol *k : own)
                if (object_attr_isstyleattr(&made->b_ob, k))
                    object_attr_setinherited(&made->b_ob, k, 0, 0);
            if (replay)
                keep_front(p, made, d);
        }
        object_free(d);
    }
    if (replay)
        p->p_newboxoffset = offset;
    // 4. Finish the new boxes.
    jpatchercontroller_processnewobjects(c, view_of(c), flags);
    // 5. Drop the saved selections.
    free_saved_selections(c);
    long kept = c->c_keepnewobjects;
    if (!kept)
        jpatcher_endlognewobjects(p);
    // 6. Close the transaction.
    if (!replay)
        return jpatchercontroller_endtransaction(c);
    return kept ? -1 : 0;
}

t_jbox *jpatchercontroller_createobject(t_jpatchercontroller *c, t_dictionary *d, long flags)
{
    if (!c || !d)
        return nullptr;
    t_dictionary *outer = dictionary_new();
    if (!outer) {
        object_free(d);
        return nullptr;
    }
    dictionary_appenddictionary(outer, csym_box, (object *)d);
    jpatchercontroller_setkeepnewobjects(c, 1);
    atom a;
    atom_setobj(&a, outer);
    jpatchercontroller_newobjects(c, flags, 1, &a);
    owned_atoms made;
    jpatcher_getnewobjects(c->c_patcher, &made.n, &made.v);
    t_jbox *b = made.n > 0 ? (t_jbox *)atom_getobj(made.v) : nullptr;
    jpatchercontroller_setkeepnewobjects(c, 0);
    jpatcher_endlognewobjects(c->c_patcher);
    object_free(outer);
    return b;
}

void jpatchercontroller_saveselections(t_jpatchercontroller *c)
{
    if (!c)
        return;
    free_saved_selections(c);
    object *v = view_of(c);
    if (!v)
        return;
    long n = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(v, csym_selectedboxes, &n, &av) == 0 && n > 0) {
        c->c_savedboxes = av;
        c->c_savedboxcount = n;
    } else if (av) {
        sysmem_freeptr(av);
    }
    n = 0;
    av = nullptr;
    if (object_attr_getvalueof(v, csym_selectedlines, &n, &av) == 0 && n > 0) {
        c->c_savedlines = av;
        c->c_savedlinecount = n;
    } else if (av) {
        sysmem_freeptr(av);
    }
}

void jpatchercontroller_processnewobjects(t_jpatchercontroller *c, object *view, long flags)
{
    if (!c)
        return;
    t_jpatcher *p = c->c_patcher;
    owned_atoms logged;
    if (jpatcher_getnewobjects(p, &logged.n, &logged.v) != 0 || logged.n <= 0) {
        c->c_autoeditnextbox = 0;
        return;
    }
    std::vector<t_jbox *> boxes;
    for (long i = 0; i < logged.n; i++)
        boxes.push_back((t_jbox *)atom_getobj(logged.v + i));
    std::vector<atom> av = box_atoms(boxes);
    const long n = (long)av.size();
    const bool replay = replaying(c), readback = reading_log(c);
    // 1. The step that records the boxes, unless asked not to.
    t_undoable_command *target = (flags & NEWOBJ_NORECORD) ? nullptr : c->c_opencommand;
    // 2. A single new text box may be opened for typing.
    symbol *cls = boxes.size() == 1 ? object_classname(boxes[0]) : nullptr;
    const bool autoedit = c->c_autoeditnextbox && boxes.size() == 1 &&
                          (cls == csym_newobj || cls == csym_message || cls == csym_comment);
    // 3. Boxes made in presentation go into it.
    if (view) {
        if (view_bool(view, "presentation") && !replay) {
            atom on;
            atom_setlong(&on, 1);
            jpatchercontroller_setattr(c, n, av.data(), csym_presentation, -1, 1, &on);
        }
        if ((flags & NEWOBJ_SELECT) && !readback && !autoedit && !view_bool(view, "locked"))
            object_attr_setvalueof(view, csym_selectedboxes, n, av.data());
    }
    // 4. Bring to the front.
    if ((flags & NEWOBJ_FRONT) && !replay)
        jpatcher_bringtofront(p, csym_bringtofront, n, av.data());
    // 5. Fix the width of text boxes.
    if (flags & NEWOBJ_FIXWIDTH)
        for (t_jbox *b : boxes)
            jpatchercontroller_dofixwidth(b, nullptr);
    // 6. Add the boxes to the "recent" object collection of the patcher's class namespace.
    if (flags & NEWOBJ_RECENT)
        for (t_jbox *b : boxes)
            objectcollection_addobject(p->p_classnamespace, psym_recent, jbox_get_object(reinterpret_cast<object *>(b)));
    // 7. Place the boxes in the view.
    if (view) {
        symbol *rn = rect_name(view);
        t_rect span;
        jpatcher_boxspan(p, view, n, av.data(), &span);
        if ((flags & NEWOBJ_VISIBLE) && !readback) {
            t_rect w = {0, 0, 0, 0};
            atom rv;
            atom_setobj(&rv, nullptr);
            object_method(view, csym_getvisiblecanvasrect, &w);
            if (c->c_pasteoffset.x > w.x + w.width - 50 || c->c_pasteoffset.y > w.y + w.height - 50)
                c->c_pasteoffset = t_pt{15, 15};
            if (!rects_meet(span, w)) {
                double dx = w.x + c->c_pasteoffset.x - span.x, dy = w.y + c->c_pasteoffset.y - span.y;
                move_boxes(c, boxes, rn, dx, dy);
                span.x += dx;
                span.y += dy;
            }
        }
        if (flags & NEWOBJ_ATOFFSET) {
            t_pt off;
            jpatcher_getoffset(p, &off);
            move_boxes(c, boxes, rn, off.x - span.x, off.y - span.y);
            span.x = off.x;
            span.y = off.y;
        }
        if (((flags & NEWOBJ_SCROLL) || replay) && !readback)
            object_method(view, csym_scrollviewtoshow, &span, (void *)(t_ptr_int)1);
    } else if (flags & NEWOBJ_ATOFFSET) {
        // A patcher without a view (scripting, a drop into a hidden patcher) still puts them at the point.
        t_rect span;
        jpatcher_boxspan(p, nullptr, n, av.data(), &span);
        t_pt off;
        jpatcher_getoffset(p, &off);
        move_boxes(c, boxes, csym_patching_rect, off.x - span.x, off.y - span.y);
    }
    // 8. Move out of the way of other boxes.
    if (flags & NEWOBJ_AVOID)
        jpatchercontroller_movetoavoidcollision(c, n, av.data(), view);
    // 9. Connect to the saved selection.
    if (flags & NEWOBJ_AUTOCONNECT)
        jpatchercontroller_autoconnectnewobjects(c);
    // 10. Recorded as they are now, after every move and connection above.
    if (target) {
        undoable_command_add_undo_invocation(target, removeobjects_invocation(c, boxes, -1), nullptr, nullptr);
        jpatchercontroller_saveboxes(c, target, target->c_do, flags & ~(long)NEWOBJ_ATOFFSET, n, av.data());
    }
    // 11. Open the single text box for typing.
    if (view && autoedit)
        jpatcher_view_begineditbox(view, boxes[0]);
    // 12. The next box is not opened for typing unless asked again.
    c->c_autoeditnextbox = 0;
}

/* ---------------------------------------------------------------- recording */

t_invocation *jpatchercontroller_create_newobjects_invocation(t_jpatchercontroller *c, long flags, long argc,
                                                              atom *argv, t_invocation **lines)
{
    if (lines)
        *lines = nullptr;
    if (!c || argc <= 0 || !argv)
        return nullptr;
    t_jpatcher *p = c->c_patcher;
    std::vector<t_jbox *> chosen = resolve_boxes(c, argc, argv);
    if (chosen.empty())
        return nullptr;
    const std::unordered_set<t_jbox *> isChosen(chosen.begin(), chosen.end());
    // 1.-2. Front-most first: a box made again finds the box it stood behind already made.
    std::vector<t_jbox *> order;
    for (t_llelem *e = p->p_boxes->l_head; e; e = e->next)
        if (e->thing && !e->marked)
            order.push_back((t_jbox *)e->thing);
    std::vector<atom> args(1);
    atom_setlong(&args[0], flags);
    for (size_t k = order.size(); k-- > 0;) {
        t_jbox *b = order[k];
        if (!isChosen.count(b))
            continue;
        t_dictionary *d = recorded_box(b, k + 1 < order.size() ? order[k + 1] : nullptr);
        if (!d)
            continue;
        atom a;
        atom_setobj(&a, d);
        args.push_back(a);
    }
    // 3. The invocation that makes the boxes again, with their cords.
    t_invocation *inv = invocation_of(c, "newobjects", args);
    if (inv && lines) {
        owned_atoms cords;
        std::vector<atom> bav = box_atoms(chosen);
        if (jpatcher_getsemiconnectedlines(p, (long)bav.size(), bav.data(), &cords.n, &cords.v) == 0 &&
            cords.n > 0)
            *lines = jpatchercontroller_create_newlines_invocation(c, cords.n, cords.v);
    }
    return inv;
}

t_invocation *jpatchercontroller_create_newlines_invocation(t_jpatchercontroller *c, long argc, atom *argv)
{
    if (!c || argc <= 0 || !argv)
        return nullptr;
    t_dictionary **dicts = nullptr;
    if (jpatcher_linestodictionaries(c->c_patcher, argc, argv, &dicts) != 0 || !dicts)
        return nullptr;
    // Each dictionary with the cord's place in the cord list, lowest place first: cords made again in this
    // order, each moved to its place, give back the list as it was when they were recorded. The places are
    // read in one walk of the list, not one walk for each cord.
    std::unordered_map<t_jpatchline *, t_atom_long> places;
    if (c->c_patcher->p_lines) {
        t_atom_long at = 0;   // counted as jpatchline_getplace counts: every element, the first of each cord
        for (t_llelem *e = c->c_patcher->p_lines->l_head; e; e = e->next, at++)
            if (e->thing)
                places.emplace((t_jpatchline *)e->thing, at);
    }
    std::vector<std::pair<t_atom_long, t_dictionary *>> placed;
    for (long i = 0; i < argc; i++) {
        if (!dicts[i])
            continue;
        // The recorded copy is ours to own and to change; what the patcher answered stays read-only.
        t_dictionary *d = dictionary_clone(dicts[i]);
        object_free(dicts[i]);
        t_jpatchline *l = boxes_cord_of(c, argv + i);
        auto it = l && l->l_patcher == c->c_patcher ? places.find(l) : places.end();
        const t_atom_long place = it != places.end() ? it->second : jpatchline_getplace(l);
#if PLIX_INVARIANTS
        assert(place == jpatchline_getplace(l) && "a cord's place is its index in the cord list");
#endif
        if (d)
            placed.push_back({place, d});
    }
    sysmem_freeptr(dicts);
    std::stable_sort(placed.begin(), placed.end(),
                     [](const std::pair<t_atom_long, t_dictionary *> &x,
                        const std::pair<t_atom_long, t_dictionary *> &y) { return x.first < y.first; });
    std::vector<atom> args;
    for (const auto &[place, d] : placed) {
        atom a;
        atom_setobj(&a, d);
        args.push_back(a);
        if (place >= 0) {
            atom_setlong(&a, place);
            args.push_back(a);
        }
    }
    if (args.empty())
        return nullptr;
    return invocation_of(c, "newlines", args);
}

t_invocation *jpatchercontroller_create_removeobjects_invocation(t_jpatchercontroller *c, long argc, atom *argv)
{
    if (!c || argc <= 0)
        return nullptr;
    return removeobjects_invocation(c, resolve_boxes(c, argc, argv), -1);
}

t_plixerr jpatchercontroller_saveboxes(t_jpatchercontroller *c, t_undoable_command *cmd, t_linklist *list,
                                       long flags, long argc, atom *argv)
{
    if (!c || !cmd || !list)
        return -1;
    assert((list == cmd->c_do || list == cmd->c_undo) && "boxes are recorded on a list of their command");
    t_invocation *lines = nullptr;
    t_invocation *boxes = jpatchercontroller_create_newobjects_invocation(c, flags, argc, argv, &lines);
    if (!boxes)
        return -1;
    // The boxes are made before their cords whichever way the list runs.
    if (list == cmd->c_do) {
        undoable_command_add_invocation(cmd, list, 1, boxes, nullptr, nullptr);
        if (lines)
            undoable_command_add_invocation(cmd, list, 1, lines, nullptr, nullptr);
    } else {
        if (lines)
            undoable_command_add_invocation(cmd, list, 1, lines, nullptr, nullptr);
        undoable_command_add_invocation(cmd, list, 1, boxes, nullptr, nullptr);
    }
    return 0;
}

t_plixerr jpatchercontroller_refreshboxes(t_jpatchercontroller *c, t_undoable_command *cmd, t_linklist *list,
                                          long flags, long argc, atom *argv)
{
    if (!c || !cmd || !list)
        return -1;
    t_invocation *boxes = jpatchercontroller_create_newobjects_invocation(c, flags, argc, argv, nullptr);
    if (!boxes)
        return -1;
    return undoable_command_add_invocation(cmd, list, 1, boxes, jpatchercontroller_match_newobjects, nullptr);
}

long jpatchercontroller_match_newobjects(t_invocation *existing, t_invocation *candidate)
{
    if (!existing || !candidate || existing->i_selector != csym_newobjects ||
        candidate->i_selector != csym_newobjects || existing->i_argc != candidate->i_argc)
        return 0;
    for (t_atom_long i = 0; i < existing->i_argc; i++) {
        atom *a = existing->i_argv + i, *b = candidate->i_argv + i;
        if (!boxes_is_dictionary(a) || !boxes_is_dictionary(b))
            continue;
        symbol *ia = recorded_id(a), *ib = recorded_id(b);
        if (!ia || !ib || ia != ib)
            return 0;
    }
    return 1;
}

/* ---------------------------------------------------------------- removing */

t_plixerr jpatchercontroller_removeobjects(t_jpatchercontroller *c, long argc, atom *argv)
{
    if (!c)
        return -1;
    return jpatchercontroller_removeobjects_imp(c, csym_removeobjects, argc, argv);
}

t_plixerr jpatchercontroller_checkdebugstack(t_jpatchercontroller *c, long argc, atom *argv, const char *name)
{
    if (!c)
        return 0;
    for (t_jbox *b : resolve_boxes(c, argc, argv)) {
        object *o = jbox_getobject(b);
        if (o && g_jpatchercontroller_boxes_seams.debugger_holds(o)) {
            object_error(o, "%s: object in use by debugger", name ? name : "");
            return -1;
        }
    }
    return 0;
}

t_plixerr jpatchercontroller_removeobjects_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 1 || !argv)
        return -1;
    long refresh = 1, first = 0;
    if (atom_gettype(argv) == A_LONG) {
        refresh = (long)atom_getlong(argv);
        first = 1;
    }
    std::vector<t_jbox *> boxes = resolve_boxes(c, argc - first, argv + first);
    // 1. Nothing to remove.
    if (boxes.empty())
        return -1;
    std::string name = localized(boxes.size() == 1 ? psym_removeobject : csym_removeobjects);
    std::vector<atom> av = box_atoms(boxes);
    const long n = (long)av.size();
    // 2. Boxes the debugger is stopped in stay.
    if (jpatchercontroller_checkdebugstack(c, n, av.data(), name.c_str()) != 0)
        return 0;
    const bool replay = replaying(c);
    // 3. Open a transaction.
    if (!replay) {
        jpatchercontroller_begintransaction(c, name.c_str());
        if (!c->c_opencommand)
            return -1;
    }
    // 4. The group edits record themselves (a patcher with no view open has its groups too).
    jboxgroup_freegroup_withboxes(c->c_patcher, jpatcher_get_firstview(c->c_patcher), n, av.data());
    if (!replay) {
        // 5.-6. Record the removal and the boxes as they are.
        undoable_command_add_do_invocation(c->c_opencommand, removeobjects_invocation(c, boxes, -1), nullptr,
                                           nullptr);
        t_plixerr e = jpatchercontroller_saveboxes(c, c->c_opencommand, c->c_opencommand->c_undo, NEWOBJ_SELECT, n,
                                                   av.data());
        if (e != 0) {
            jpatchercontroller_endtransaction(c);
            return e;
        }
    } else if (refresh) {
        // 6. A later redo makes the boxes again as the undo found them.
        t_undoable_command *cmd = undomanager_currentcommand(manager(c));
        if (cmd)
            jpatchercontroller_refreshboxes(c, cmd, undomanager_insideundo(manager(c)) ? cmd->c_do : cmd->c_undo,
                                            NEWOBJ_SELECT, n, av.data());
    }
    // 7. Remove and close the transaction.
    t_plixerr result = jpatcher_remove(c->c_patcher, csym_remove, n, av.data());
    if (!replay)
        jpatchercontroller_endtransaction(c);
    return result;
}

/* ---------------------------------------------------------------- replacing */

t_plixerr jpatchercontroller_replaceboxes(t_jpatchercontroller *c, t_dictionary *d, long argc, atom *argv, long flags)
{
    if (!c || !d)
        return -1;
    std::vector<atom> args(2);
    atom_setlong(&args[0], flags);
    atom_setobj(&args[1], d);
    for (long i = 0; argv && i < argc; i++)
        args.push_back(argv[i]);
    return jpatchercontroller_replaceboxes_imp(c, csym_replace, (long)args.size(), args.data());
}

t_plixerr jpatchercontroller_replaceboxes_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    // 1. Check the arguments.
    if (!c || argc < 1 || !argv)
        return -1;
    long flags = 0, at = 0;
    if (atom_gettype(argv) == A_LONG) {
        flags = (long)atom_getlong(argv);
        at = 1;
    }
    if (at >= argc || !boxes_is_dictionary(argv + at))
        return -1;
    auto *d = (t_dictionary *)atom_getobj(argv + at);
    std::vector<t_jbox *> boxes = resolve_boxes(c, argc - at - 1, argv + at + 1);
    std::vector<atom> av = box_atoms(boxes);
    const long n = (long)av.size();
    std::vector<std::vector<symbol *>> groups;
    // 2. Record each box's groups and the removal's undo.
    if (!replaying(c) && c->c_opencommand && !boxes.empty()) {
        for (t_jbox *b : boxes) {
            owned_atoms members;
            if (jboxgroup_boxes_forbox(b, &members.n, &members.v) != 0 || members.n <= 0)
                continue;
            std::vector<symbol *> ids;
            for (long i = 0; i < members.n; i++)
                if (auto *m = (t_jbox *)atom_getobj(members.v + i))
                    ids.push_back(jbox_get_id(m));
            groups.push_back(ids);
            std::vector<atom> gav(members.v, members.v + members.n);
            jpatchercontroller_jboxgroup_delete_imp(c, psym_boxgroup_delete, members.n, gav.data());
        }
        std::vector<atom> args(2);
        atom_setlong(&args[0], flags);
        atom_setobj(&args[1], dictionary_clone(d));
        std::vector<atom> m = monikers(c, boxes);
        args.insert(args.end(), m.begin(), m.end());
        undoable_command_add_do_invocation(c->c_opencommand, invocation_of(c, "replace", args), nullptr, nullptr);
        jpatchercontroller_saveboxes(c, c->c_opencommand, c->c_opencommand->c_undo, flags, n, av.data());
        undoable_command_add_undo_invocation(c->c_opencommand, removeobjects_invocation(c, boxes, 0), nullptr,
                                             nullptr);
    }
    // 3. Make the replacements, logging the boxes made.
    t_jpatcher *p = c->c_patcher;
    jpatcher_beginlognewobjects(p);
    std::vector<atom> rargs(1);
    atom_setobj(&rargs[0], d);
    rargs.insert(rargs.end(), av.begin(), av.end());
    t_plixerr result = boxes.empty() ? 0 : jpatcher_replace(p, csym_replace, (long)rargs.size(), rargs.data());
    for (std::vector<symbol *> &ids : groups) {
        std::vector<atom> gav(ids.size());
        for (size_t i = 0; i < ids.size(); i++)
            atom_setsym(&gav[i], ids[i]);
        jpatchercontroller_jboxgroup_create_imp(c, psym_boxgroup_create, (long)gav.size(), gav.data());
    }
    jpatchercontroller_processnewobjects(c, view_of(c), flags | NEWOBJ_NORECORD);
    jpatcher_endlognewobjects(p);
    return result;
}

t_plixerr jpatchercontroller_applyboxprototype(t_jpatchercontroller *c, t_jbox *b, symbol *name, long flags)
{
    if (!c || !b || !name)
        return -1;
    symbol *cls = object_classname(jbox_getobject(b));
    if (!cls || !cls->s_name[0])
        cls = object_classname(b);
    const jpatchercontroller_boxes_seams &s = g_jpatchercontroller_boxes_seams;
    // 1. The prototype's dictionary.
    t_dictionary *proto = nullptr;
    t_plixerr e = s.prototype_dictionary(cls, name, &proto);
    if (e != 0 || !proto) {
        proto = nullptr;
        struct _binbuf *text = nullptr;
        e = s.prototype_text(cls, name, &text);
        if (e == 0 && text) {
            // A patcher of its own that never shows, holding what the text makes; the text may only build.
            auto *scratch = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
            if (scratch) {
                owned_atoms made;
                if (jpatcher_pastetext_checked(scratch, text, 0, "apply prototype") == 0 &&
                    jpatcher_getboxes(scratch, &made.n, &made.v) == 0 && made.n > 0) {
                    proto = dictionary_new();
                    if (proto)
                        jpatcher_appendboxestodictionary(scratch, proto, 1, made.v);
                }
                object_free(scratch);
            }
            object_free(text);
        }
    }
    if (!proto)
        return -1;
    // 2. Open a transaction named for the prototype.
    char title[2048];
    std::snprintf(title, sizeof title, "%s (%s)", localized(psym_applyprototype).c_str(), name->s_name);
    jpatchercontroller_begintransaction(c, title);
    atom a;
    atom_setobj(&a, b);
    t_plixerr result = jpatchercontroller_replaceboxes(c, proto, 1, &a, flags);
    jpatchercontroller_endtransaction(c);
    object_free(proto);
    return result;
}

/* ---------------------------------------------------------------- placing and connecting */

t_plixerr jpatchercontroller_movetoavoidcollision(t_jpatchercontroller *c, long argc, atom *argv, object *view)
{
    if (!c || argc <= 0 || !argv)
        return 0;
    t_jpatcher *p = c->c_patcher;
    std::vector<t_jbox *> boxes = resolve_boxes(c, argc, argv);
    if (boxes.empty())
        return 0;
    // 1. The boxes' joint rectangle.
    symbol *rn = rect_name(view);
    std::vector<atom> bav = box_atoms(boxes);
    t_rect s;
    jpatcher_boxspan(p, view, (long)bav.size(), bav.data(), &s);
    s.x -= 3;
    s.y -= 3;
    s.width += 6;
    s.height += 6;
    // 2. The other boxes of the patcher.
    owned_atoms all;
    if (jpatcher_getboxes(p, &all.n, &all.v) != 0 || all.n <= 0)
        return 0;
    std::vector<atom> others;
    for (long i = 0; i < all.n; i++)
        if (std::find(boxes.begin(), boxes.end(), (t_jbox *)atom_getobj(all.v + i)) == boxes.end())
            others.push_back(all.v[i]);
    if (others.empty())
        return 0;
    // 3. Step right past every box in the way, at most 500 pixels.
    t_rect t = s;
    t_plixerr result = 0;
    double shift = 0;
    for (;;) {
        std::vector<atom> hit = others;
        long count = (long)hit.size();
        result = jpatcher_rectintersectsboxrect(p, &t, rn, &count, hit.data());
        if (count <= 0)
            break;
        double right = -1e300;
        for (long i = 0; i < count; i++) {
            t_rect r;
            jbox_getrect((t_jbox *)atom_getobj(hit.data() + i), rn, &r);
            right = std::max(right, r.x + r.width);
        }
        if (right <= t.x)   // nothing to the right to get past: a shift would never end
            break;
        t.x = right;
        shift = t.x - s.x;
        if (shift > 500) {
            shift = 0;
            break;
        }
    }
    // 4. Move the boxes by the shift found.
    if (shift != 0)
        move_boxes(c, boxes, rn, shift, 0);
    return result;
}

t_plixerr jpatchercontroller_doconnectobj(t_jpatcher *p, t_jbox *src, long outletnum, t_jbox *dst, long inletnum, long,
                                          long, long)
{
    return (t_plixerr)jpatcher_connectobj(p, src, outletnum, dst, inletnum, nullptr, 0, 0);
}

t_plixerr jpatchercontroller_autoconnectnewobjects(t_jpatchercontroller *c)
{
    if (!c)
        return -1;
    t_jpatcher *p = c->c_patcher;
    owned_atoms made;
    if (jpatcher_getnewobjects(p, &made.n, &made.v) != 0 || made.n <= 0)
        return -1;
    auto *x = (t_jbox *)atom_getobj(made.v);
    object *view = view_of(c);
    double gx = 0, gy = 0;
    jpatcher_get_gridsize(p, &gx, &gy);
    const double gap = std::min(gy, 10.);
    const jpatchercontroller_boxes_seams &s = g_jpatchercontroller_boxes_seams;
    if (c->c_savedboxcount == 1) {
        t_jbox *a = jpatcher_boxfromatom(p, c->c_savedboxes);
        if (!a)
            return -1;
        t_pt mouse;
        const bool usemouse = s.autoconnect_usesmouse() && view && s.mouse_position(view, &mouse) == 0;
        if (usemouse) {
            // 1. By the mouse: the upper box feeds the lower.
            t_rect ar, xr, io_a, io_x;
            jbox_getrect(a, csym_patching_rect, &ar);
            jbox_getrect(x, csym_patching_rect, &xr);
            if (xr.height == 0)
                xr.height = 25;
            double extra = 0;
            if (mouse.y < ar.y + ar.height / 2) {
                t_jbox *found = nullptr;
                long inlet = 0;
                atom aa;
                atom_setobj(&aa, a);
                jpatcher_nearestinlet(p, view, 1, &aa, &found, &inlet, mouse.x, mouse.y);
                jbox_ioplacement(a, nullptr, inlet, &io_a, &extra, 0);
                jbox_ioplacement(x, nullptr, 0, &io_x, &extra, 1);
                xr.y = ar.y - xr.height - gap;
                xr.x = ar.x + io_a.x - io_x.x;
                if (view_bool(view, "gridsnap"))
                    jpatcher_snappointtogrid(p, &xr.x, &xr.y);
                jbox_setrect(x, csym_patching_rect, xr.x, xr.y, xr.width, xr.height);
                return jpatchercontroller_doconnectobj(p, x, 0, a, inlet, 0, 0, 0);
            }
            t_jbox *found = nullptr;
            long outlet = 0;
            atom aa;
            atom_setobj(&aa, a);
            jpatcher_nearestoutlet(p, view, 1, &aa, &found, &outlet, mouse.x, mouse.y);
            jbox_ioplacement(a, nullptr, outlet, &io_a, &extra, 1);
            jbox_ioplacement(x, nullptr, 0, &io_x, &extra, 0);
            xr.y = ar.y + ar.height + gap;
            xr.x = ar.x + io_a.x - io_x.x;
            if (view_bool(view, "gridsnap"))
                jpatcher_snappointtogrid(p, &xr.x, &xr.y);
            jbox_setrect(x, csym_patching_rect, xr.x, xr.y, xr.width, xr.height);
            return jpatchercontroller_doconnectobj(p, a, outlet, x, 0, 0, 0, 0);
        }
        // 2. A box is never connected to itself.
        if (a == x)
            return 0;
        t_rect ar, xr;
        jbox_getrect(a, csym_patching_rect, &ar);
        jbox_getrect(x, csym_patching_rect, &xr);
        return xr.y < ar.y ? jpatchercontroller_doconnectobj(p, x, 0, a, 0, 0, 0, 0)
                           : jpatchercontroller_doconnectobj(p, a, 0, x, 0, 0, 0, 0);
    }
    // 3. From a single saved cord.
    if (c->c_savedboxcount == 0 && c->c_savedlinecount == 1) {
        object *o = atom_gettype(c->c_savedlines) == A_OBJ ? (object *)atom_getobj(c->c_savedlines) : nullptr;
        o = o ? jpatcher_objectformoniker(p, o) : nullptr;
        if (!o || object_classname(o) != csym_jpatchline)
            return -1;
        splice_into_cord(c, x, (t_jpatchline *)o);
        return 0;
    }
    return -1;
}

} // extern "C"
