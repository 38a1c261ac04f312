/*
** Orders of boxes, cords and texts. Every sort is the list's stable merge sort, which takes from the left run
** whenever the comparison answers true: comparisons answering "a <= b" keep equal items in their given order,
** those answering "a > b" reverse them. A sort either rewrites the whole list or leaves it untouched.
** Main thread only.
*/
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

using patcher_private::is_cord;

/* The box an atom names: a box object, a moniker of a box of x, or an id of one. */
t_jbox *jpatcher_sort_box_of(t_jpatcher *x, atom *a)
{
    if (atom_gettype(a) == A_OBJ) {
        auto *o = (object *)atom_getobj(a);
        plixclass *c = o ? object_class(o) : nullptr;
        if (c && (c->c_flags & CLASS_FLAG_BOX))
            return (t_jbox *)o;
    }
    return jpatcher_boxfromatom(x, a);
}

/* The named boxes, or false (and nothing) when an atom names none: a sort must not drop items. */
bool boxes_of(t_jpatcher *x, long argc, atom *argv, std::vector<void *> &out)
{
    out.clear();
    out.reserve((size_t)argc);
    for (long i = 0; i < argc; i++) {
        t_jbox *b = jpatcher_sort_box_of(x, argv + i);
        if (!b)
            return false;
        out.push_back(b);
    }
    return true;
}

/* Sorts items through a list so that every sort here has the list's merge and its tie rule. */
bool merge_sort(std::vector<void *> &items, t_cmpfn cmp)
{
    t_linklist *l = linklist_new();
    if (!l)
        return false;
    linklist_flags(l, OBJ_FLAG_REF);
    for (void *item : items)
        linklist_append(l, item);
    linklist_sort(l, cmp);
    t_atom_long n = linklist_makearray(l, items.data(), (long)items.size());
    linklist_chuck(l);
    assert((size_t)n == items.size());
    return (size_t)n == items.size();
}

void write_back(const std::vector<void *> &items, atom *argv)
{
    for (size_t i = 0; i < items.size(); i++)
        atom_setobj(argv + i, items[i]);
}

double left_of(void *b, bool presentation)
{
    auto *box = (t_jbox *)b;
    return presentation ? box->b_presentation_rect.x : box->b_patching_rect.x;
}

double top_of(void *b, bool presentation)
{
    auto *box = (t_jbox *)b;
    return presentation ? box->b_presentation_rect.y : box->b_patching_rect.y;
}

double leftmost_x(void *cord)
{
    auto *l = (t_jpatchline *)cord;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    jpatchline_getstartpoint(l, &x1, &y1);
    jpatchline_getendpoint(l, &x2, &y2);
    return std::min(x1, x2);
}

long cord_cmp(void *a, void *b)
{
    return leftmost_x(b) > leftmost_x(a);
}

} // namespace

extern "C" {

long jbox_cmpfn_patching_rect_leftright(void *a, void *b)
{
    return left_of(a, false) <= left_of(b, false);
}

long jbox_cmpfn_patching_rect_rightleft(void *a, void *b)
{
    return left_of(a, false) > left_of(b, false);
}

long jbox_cmpfn_patching_rect_topbottom(void *a, void *b)
{
    return top_of(a, false) <= top_of(b, false);
}

long jbox_cmpfn_patching_rect_bottomtop(void *a, void *b)
{
    return top_of(a, false) > top_of(b, false);
}

long jbox_cmpfn_presentation_rect_leftright(void *a, void *b)
{
    return left_of(a, true) <= left_of(b, true);
}

long jbox_cmpfn_presentation_rect_rightleft(void *a, void *b)
{
    return left_of(a, true) > left_of(b, true);
}

long jbox_cmpfn_presentation_rect_topbottom(void *a, void *b)
{
    return top_of(a, true) <= top_of(b, true);
}

long jbox_cmpfn_presentation_rect_bottomtop(void *a, void *b)
{
    return top_of(a, true) > top_of(b, true);
}

t_plixerr jpatcher_sortboxes(t_jpatcher *x, long argc, atom *argv, t_jpatcher_cmpfn cmp)
{
    if (!x || !argv || !cmp)
        return -1;
    if (argc < 2)
        return 0;
    std::vector<void *> boxes;
    if (!boxes_of(x, argc, argv, boxes))
        return -1;
    if (!merge_sort(boxes, cmp))
        return -1;
    write_back(boxes, argv);
    return 0;
}

t_plixerr jpatcher_sortboxes_byxpos_sym(t_jpatcher *x, symbol *rectname, long ascending, long argc, atom *argv)
{
    const bool patching = rectname == csym_patching_rect;
    t_jpatcher_cmpfn cmp = patching ? (ascending ? jbox_cmpfn_patching_rect_leftright : jbox_cmpfn_patching_rect_rightleft)
                                    : (ascending ? jbox_cmpfn_presentation_rect_leftright
                                                 : jbox_cmpfn_presentation_rect_rightleft);
    return jpatcher_sortboxes(x, argc, argv, cmp);
}

t_plixerr jpatcher_sortboxes_byypos_sym(t_jpatcher *x, symbol *rectname, long ascending, long argc, atom *argv)
{
    const bool patching = rectname == csym_patching_rect;
    t_jpatcher_cmpfn cmp = patching ? (ascending ? jbox_cmpfn_patching_rect_topbottom : jbox_cmpfn_patching_rect_bottomtop)
                                    : (ascending ? jbox_cmpfn_presentation_rect_topbottom
                                                 : jbox_cmpfn_presentation_rect_bottomtop);
    return jpatcher_sortboxes(x, argc, argv, cmp);
}

t_plixerr jpatcher_sortboxes_byzorder(t_jpatcher *x, long reverse, long argc, atom *argv)
{
    if (!x || !argv)
        return -1;
    if (argc < 2)
        return 0;
    std::vector<void *> boxes;
    if (!boxes_of(x, argc, argv, boxes))
        return -1;
    std::unordered_map<void *, size_t> place;
    const t_atom_long n = x->p_boxes ? linklist_getsize(x->p_boxes) : 0;
    if (n > 0) {
        std::vector<void *> all((size_t)n);
        all.resize((size_t)std::max<t_atom_long>(0, linklist_makearray(x->p_boxes, all.data(), (long)n)));
        for (size_t i = 0; i < all.size(); i++)
            place.emplace(all[i], i);
    }
    // A box that is not in the patcher has no place in its order: it goes after those that have, as given.
    auto rank = [&](void *b) {
        auto it = place.find(b);
        return it == place.end() ? (size_t)-1 : it->second;
    };
    std::stable_sort(boxes.begin(), boxes.end(), [&](void *a, void *b) {
        size_t ra = rank(a), rb = rank(b);
        if (ra == (size_t)-1 || rb == (size_t)-1)
            return ra != (size_t)-1 && rb == (size_t)-1;
        return reverse ? ra > rb : ra < rb;
    });
    write_back(boxes, argv);
    return 0;
}

long jpatcher_sortlines(t_jpatcher *, long argc, atom *argv)
{
    if (!argv || argc < 2)
        return 0;
    std::vector<void *> cords;
    cords.reserve((size_t)argc);
    for (long i = 0; i < argc; i++) {
        void *o = atom_gettype(argv + i) == A_OBJ ? atom_getobj(argv + i) : nullptr;
        if (!is_cord(o))
            return 0;   // leaves a list it cannot order as it was
        cords.push_back(o);
    }
    if (merge_sort(cords, cord_cmp))
        write_back(cords, argv);
    return 0;
}

long jpatcher_string_cmpfn(void *a, void *b)
{
    const char *sa = a ? (const char *)a : "";
    const char *sb = b ? (const char *)b : "";
    const size_t la = strlen(sa), lb = strlen(sb);
    const size_t n = std::min(la, lb);
    for (size_t i = 0; i < n; i++) {
        const auto ca = (signed char)sa[i], cb = (signed char)sb[i];
        if (ca != cb)
            return ca < cb;
    }
    return la <= lb;
}

} // extern "C"
