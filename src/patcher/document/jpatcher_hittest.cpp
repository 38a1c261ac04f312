/*
** Which box is nearest to a point and which box a click at a point reaches. The nearest box is the
** front-most one holding the point, else the one at the smallest squared gap, the first in the list on a tie.
** A hit test asks the candidates in that order until one reports a hit; only boxes within reach of the point
** can, so the grid beside the box list hands over just those, in the same order, and the answer is the one
** the plain loop over every box would give. Main thread.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "patcher/document/jpatcher_boxindex.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cmath>
#include <vector>

namespace {

using patcher_private::FAR_GAP2;
using patcher_private::presenting;
using patcher_private::rectname_for;

/* The list position of a box, -1 when it is not in the patcher's list. */
long place_of(t_jpatcher *x, t_jbox *b)
{
    return x && x->p_boxes ? static_cast<long>(linklist_objptr2index(x->p_boxes, b)) : -1;
}

/* The nearest of the boxes to the point, or null (see the file's opening). */
t_jbox *nearest_of(t_jpatcher *x, object *view, const std::vector<t_jbox *> &boxes, double px, double py)
{
    symbol *rectname = rectname_for(view);
    const t_pt pt = {px, py};
    t_jbox *front = nullptr;
    long frontplace = -2;
    for (t_jbox *b : boxes) {
        if (!jbox_intersectspt(b, rectname, &pt))
            continue;
        // A list position costs a walk of the list: asked for only when two boxes hold the point.
        if (!front) {
            front = b;
            continue;
        }
        if (frontplace == -2)
            frontplace = place_of(x, front);
        const long place = place_of(x, b);
        if (place > frontplace) {
            front = b;
            frontplace = place;
        }
    }
    if (front)
        return front;
    t_jbox *best = nullptr;
    double bestgap = FAR_GAP2;
    for (t_jbox *b : boxes) {
        t_rect r = {0., 0., 0., 0.};
        jbox_getrect(b, rectname, &r);   // the view's rectangle, its mode read once above
        const double d = jpatcher_boxgap2(&r, px, py);
        if (d < bestgap) {
            bestgap = d;
            best = b;
        }
    }
    return best;
}

/* Whether a click may reach the box at all: what the hit test's attribute filters keep. */
bool clickable(t_jpatcher *x, bool presentation, t_jbox *b)
{
    if (b->b_hidden || b->b_ignoreclick)
        return false;
    if (x->p_bglocked && b->b_background)
        return false;
    if (presentation && !b->b_presentation)
        return false;
    return true;
}

} // namespace

double jpatcher_boxreach(t_jpatcher *x)
{
    const double tw = std::fabs(x->p_inlettargetwidth), inset = std::fabs(x->p_inletinset);
    return 8. + 1.5 * (tw > 4. ? tw : 4.) + inset + 0.3 * std::fabs(x->p_cornersize) + std::fabs(x->p_inletheight) +
           std::fabs(x->p_inletvoffset) + std::fabs(x->p_outletheight) + std::fabs(x->p_outletvoffset) + 4.;
}

namespace {

bool ask(t_jbox *b, object *view, long *kind, t_jbox **box, long *part, double px, double py)
{
    long res = JBOX_HIT_NONE, index = 0;
    jbox_hittest(b, view, 0, &res, &index, px, py);
    if (res == JBOX_HIT_NONE)
        return false;
    if (kind)
        *kind = res;
    if (box)
        *box = b;
    if (part)
        *part = index;
    return true;
}

void miss(long *kind, t_jbox **box)
{
    if (kind)
        *kind = JBOX_HIT_NONE;
    if (box)
        *box = nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_plixerr jpatcher_nearestbox(t_jpatcher *x, object *view, long argc, atom *argv, t_jbox **out, double px, double py)
{
    if (!x || !argv || !out)
        return -1;
    *out = nullptr;
    std::vector<t_jbox *> boxes;
    for (long i = 0; i < argc; i++)
        if (auto *b = static_cast<t_jbox *>(atom_getobj(argv + i)))
            boxes.push_back(b);
    *out = nearest_of(x, view, boxes, px, py);
    return 0;
}

PLIX_EXTERN_C_END

t_plixerr jpatcher_hittest_plain(t_jpatcher *x, object *view, long *kind, t_jbox **box, long *part, double px,
                                 double py)
{
    if (!x || !view)
        return -1;
    miss(kind, box);
    long count = 0;
    atom *all = nullptr;
    const t_plixerr err = jpatcher_getboxes(x, &count, &all);
    const bool presentation = presenting(view);
    std::vector<t_jbox *> candidates;
    for (long i = 0; i < count; i++) {
        auto *b = static_cast<t_jbox *>(atom_getobj(all + i));
        if (b && clickable(x, presentation, b))
            candidates.push_back(b);
    }
    if (all)
        sysmem_freeptr(all);
    while (!candidates.empty()) {
        t_jbox *b = nearest_of(x, view, candidates, px, py);
        if (!b)
            break;
        if (ask(b, view, kind, box, part, px, py))
            break;
        for (size_t i = 0; i < candidates.size(); i++)
            if (candidates[i] == b) {
                candidates.erase(candidates.begin() + static_cast<long>(i));
                break;
            }
    }
    return err;
}

PLIX_EXTERN_C_BEGIN

t_plixerr jpatcher_hittest(t_jpatcher *x, object *view, long *kind, t_jbox **box, long *part, double px, double py)
{
    if (!x || !view)
        return -1;
    std::vector<t_jbox *> near;
    if (!jpatcher_boxindex_near(x, rectname_for(view), px, py, jpatcher_boxreach(x), near))
        return jpatcher_hittest_plain(x, view, kind, box, part, px, py);
    miss(kind, box);
    const bool presentation = presenting(view);
    for (t_jbox *b : near)
        if (clickable(x, presentation, b) && ask(b, view, kind, box, part, px, py))
            break;
    return 0;
}

PLIX_EXTERN_C_END
