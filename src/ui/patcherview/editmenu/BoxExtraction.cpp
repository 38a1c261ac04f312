/*
** Taking a box out of the cords that run through it (see BoxExtraction.h). Every change goes through the
** patcher's editing controller, inside the caller's transaction.
*/
#include "ui/patcherview/editmenu/BoxExtraction.h"
#include "ui/patcherview/canvas/canvas_private.h"

#include "graphics/colour/jrgba.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <vector>

namespace {

// Frees the atom array a cord query hands back on whichever path cordsOf leaves by. Keep it to one
// owner: a copied OwnedAtoms would free the same v twice.
struct OwnedAtoms {
    long n = 0;
    atom *v = nullptr;
    ~OwnedAtoms()
    {
        if (v)
            sysmem_freeptr(v);
    }
    std::vector<atom> list() const { return v && n > 0 ? std::vector<atom>(v, v + n) : std::vector<atom>{}; }
};

using canvas_private::objAtom;

// The cords at b's inlets when entering is true, at its outlets otherwise. A query that fails
// gives an empty list, which canBoxBeExtracted reads as no cords and so declines.
std::vector<t_jpatchline *> cordsOf(t_jpatcher *p, t_jbox *b, bool entering)
{
    atom a = objAtom(b);
    OwnedAtoms got;
    const t_plixerr err = entering ? jpatcher_getinletlines(p, 1, &a, &got.n, &got.v)
                                   : jpatcher_getoutletlines(p, 1, &a, &got.n, &got.v);
    std::vector<t_jpatchline *> out;
    if (err == 0)
        for (const atom &l : got.list())
            out.push_back((t_jpatchline *)atom_getobj(&l));
    return out;
}

// The midpoints as a flat x, y list; count is in points, so 2 points give 4 numbers. A cord
// without midpoints gives an empty list.
std::vector<double> storedMidpointsOf(t_jpatchline *l)
{
    std::vector<double> out;
    if (l->l_midpoints)
        out.assign(l->l_midpoints->xy, l->l_midpoints->xy + 2 * l->l_midpoints->count);
    return out;
}

using canvas_private::findCord;

} // namespace

bool canBoxBeExtracted(t_jpatcher *p, t_jbox *b)
{
    if (!p || !b || jbox_numinlets(b) < 1 || jbox_numoutlets(b) < 1)
        return false;
    const auto in = cordsOf(p, b, true), out = cordsOf(p, b, false);
    if (in.empty() || out.empty())
        return false;
    for (auto *l : in)
        if (l->l_inletnum != 0)
            return false;
    for (auto *l : out)
        if (l->l_outletnum != 0)
            return false;
    // Each source is tried against each destination, as extractBox will join them: 2 entering and
    // 3 leaving cords make 6 checks, and one refusal declines the whole extraction.
    for (auto *i : in)
        for (auto *o : out)
            if (!jbox_outletcanconnecttoinlet(o->l_box2, i->l_box1, (long)i->l_outletnum, (long)o->l_inletnum))
                return false;
    return true;
}

void extractBox(t_jpatcher *p, t_jbox *b)
{
    auto *ctl = p ? (t_jpatchercontroller *)p->p_controller : nullptr;
    if (!ctl || !b)
        return;
    // Both lists are taken before the first new cord is made. The old cords stay until the loops
    // end, because their ends, colour and midpoints are read on each pass.
    const auto in = cordsOf(p, b, true), out = cordsOf(p, b, false);
    for (auto *i : in) {
        t_jrgba colour = {0, 0, 0, 1};
        const bool hasColour = object_attr_getjrgba(i, psym_patchlinecolor, &colour) == 0;
        const long inherited = object_attr_getinherited((object *)i, psym_patchlinecolor);
        const auto before = storedMidpointsOf(i);
        for (auto *o : out) {
            jpatchercontroller_connectobjects(ctl, i->l_box1, (long)i->l_outletnum, o->l_box2, (long)o->l_inletnum,
                                              psym_extract);
            // The new cord is looked up by its two ends; a pair that yields none is skipped and
            // the others still go on.
            t_jpatchline *made = findCord(p, i->l_box1, i->l_outletnum, o->l_box2, o->l_inletnum);
            if (!made)
                continue;
            atom target = objAtom(made);
            if (hasColour)
                jpatchercontroller_setcolorattr(ctl, 1, &target, psym_patchlinecolor, inherited, &colour);
            const auto after = storedMidpointsOf(o);
            // The new cord bends first where the entering cord did, then where the leaving one
            // did: (10,20) followed by (30,40),(50,60) is written as 10 20 30 40 50 60. When both
            // were straight, nothing is set.
            if (!before.empty() || !after.empty()) {
                std::vector<atom> mid;
                for (double v : before) {
                    mid.emplace_back();
                    atom_setfloat(&mid.back(), v);
                }
                for (double v : after) {
                    mid.emplace_back();
                    atom_setfloat(&mid.back(), v);
                }
                jpatchercontroller_setattr(ctl, 1, &target, csym_midpoints, -1, (long)mid.size(), mid.data());
            }
        }
    }
    // The box's own cords go last, in one call, once nothing reads their records any more.
    std::vector<atom> gone;
    for (auto *l : in)
        gone.push_back(objAtom(l));
    for (auto *l : out)
        gone.push_back(objAtom(l));
    jpatchercontroller_removelines(ctl, (long)gone.size(), gone.data());
}

