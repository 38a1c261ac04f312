/*
** Dropping a box onto a cord: a lone unconnected box dragged with Shift so that its first inlet lies on a
** cord marks that cord; the release replaces the cord by two, source -> box -> destination, keeping the
** cord's colour and splitting its midpoints at the segment under the inlet, inside the move's transaction.
** Invariant: a target is kept only while exactly one box is selected; clearing takes every highlight back.
** Main thread only.
*/
#include "ui/patcherview/move/BoxMover.h"
#include "ui/patcherview/canvas/canvas_private.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"

#include <cassert>
#include <vector>

namespace {

// Null unless the selection holds exactly one item and that item is a BoxComponent, so callers
// need only a null test.
BoxComponent *loneSelectedBox(SelectedComponentSet<PatcherCanvasBox> &set)
{
    return set.getNumSelected() == 1 ? dynamic_cast<BoxComponent *>(set.getSelectedItem(0)) : nullptr;
}

using canvas_private::findCord;

} // namespace

// Undoes what the hit test switched on. Without a live target it returns at once, so both the hit
// test and the release call it unconditionally.
void BoxMover::clearDragBoxOverLineState()
{
    auto *line = dynamic_cast<PatchlineComponent *>(dragOverLine.getComponent());
    if (!line)
        return;
    if (BoxComponent *box = loneSelectedBox(canvas.getSelectedBoxes())) {
        // Index -1 takes back the index 0 that the hit test set, once for each value of the flag.
        box->setHilitedInletOutlet(-1, false);
        box->setHilitedInletOutlet(-1, true);
    }
    line->hiliteConnectedInletAndOutlet(false);
    line->setMouseIsOver(false);
    dragOverLine = nullptr;
    dragOverLineSegment = 0;
}

// Chooses the target afresh on each call: the old one is dropped first, so every early return
// below leaves no target and a release then changes nothing.
void BoxMover::handleDragBoxOverLineHitTest()
{
    assert(systhread_ismainthread());
    BoxComponent *box = loneSelectedBox(canvas.getSelectedBoxes());
    clearDragBoxOverLineState();
    if (!box)
        return;
    t_jpatcher *p = canvas.getHost().getPatcherForEditing();
    t_jbox *b = box->getBox();
    // The box needs an inlet and an outlet to sit between the two ends, and no cords of its own.
    if (!p || !canvas.getInputSource().getModifiers().isShiftDown() || canvas.getPresentation() ||
        jbox_numinlets(b) < 1 || jbox_numoutlets(b) < 1 || !jpatcher_cordsof(p, b).empty())
        return;
    t_rect io{}, r{};
    if (jbox_ioplacement(b, nullptr, 0, &io, nullptr, 0) != PLIX_ERR_NONE)
        return;
    jbox_get_patching_rect(b, &r);
    t_jpatchline *cord = nullptr;
    long segment = 0;
    // The inlet's rectangle is relative to the box, so the box's corner is added and the inlet's
    // centre is tested: a box at x 100 with an inlet at 4, 10 wide, tests x 109.
    jpatcher_hittest_line(p, box->getView(), &cord, &segment, r.x + io.x + io.width / 2, r.y + io.y + io.height / 2);
    if (!cord || !cord->l_box1 || !cord->l_box2)
        return;
    // Both halves must be acceptable before the cord is marked: source outlet into the box's first
    // inlet, then the box's first outlet into the destination's inlet.
    if (!jbox_outletcanconnecttoinlet(b, cord->l_box1, (long)cord->l_outletnum, 0) ||
        !jbox_outletcanconnecttoinlet(cord->l_box2, b, 0, (long)cord->l_inletnum))
        return;
    auto *line = dynamic_cast<PatchlineComponent *>(canvas.cordComponentFromCord(cord));
    if (!line)
        return;
    dragOverLine = line;
    dragOverLineSegment = (int)segment;
    line->hiliteConnectedInletAndOutlet(true);
    line->setMouseIsOver(true);
    box->setHilitedInletOutlet(0, false);
    box->setHilitedInletOutlet(0, true);
}

// Replaces the marked cord by two. It must run before the move's finish, which closes the
// transaction these edits are meant to join.
void BoxMover::handleDragBoxOverLineMouseUp()
{
    assert(systhread_ismainthread());
    // Target and segment are read before the clear, which resets both; clearing ahead of the
    // checks means that an abandoned drop also loses its highlights.
    auto *line = dynamic_cast<PatchlineComponent *>(dragOverLine.getComponent());
    BoxComponent *box = loneSelectedBox(canvas.getSelectedBoxes());
    const int k = dragOverLineSegment;
    clearDragBoxOverLineState();
    t_jpatcher *p = canvas.getHost().getPatcherForEditing();
    if (!line || !box || !p)
        return;
    auto *cord = (t_jpatchline *)line->getObject();
    auto *ctl = (t_jpatchercontroller *)p->p_controller;
    if (!cord || !ctl)
        return;
    // Ends, corners and colour are copied out now because the cord is removed before the new ones
    // are made.
    t_jbox *src = cord->l_box1, *dst = cord->l_box2, *b = box->getBox();
    const long outlet = (long)cord->l_outletnum, inlet = (long)cord->l_inletnum;
    std::vector<double> mid;
    // The points are stored flat as x, y pairs, hence two doubles for each midpoint.
    if (cord->l_midpoints)
        mid.assign(cord->l_midpoints->xy, cord->l_midpoints->xy + 2 * cord->l_midpoints->count);
    const t_jrgba colour = cord->l_color;
    const long inherited = object_attr_getinherited((object *)cord, psym_patchlinecolor);

    // The cord component goes with the cord: nothing of it is read after the removal.
    atom self;
    atom_setobj(&self, (object *)cord);
    jpatchercontroller_removelines(ctl, 1, &self);
    jpatchercontroller_connectobjects(ctl, src, outlet, b, 0, nullptr);
    jpatchercontroller_connectobjects(ctl, b, 0, dst, inlet, nullptr);
    // The new cords are looked up by their ends; one that is not found is null and is skipped
    // below.
    t_jpatchline *first = findCord(p, src, outlet, b, 0);
    t_jpatchline *second = findCord(p, b, 0, dst, inlet);
    for (t_jpatchline *l : {first, second})
        if (l) {
            atom a;
            atom_setobj(&a, (object *)l);
            jpatchercontroller_setcolorattr(ctl, 1, &a, psym_patchlinecolor, inherited, &colour);
        }
    if (mid.empty())
        return;
    // An index into the flat doubles, not a point number. With three midpoints (six doubles),
    // segment 1 gives 2: the first cord gets one point, the second two. Segment 0 gives all to the
    // second; a segment past the end is capped at 6 and gives all to the first.
    const size_t split = std::min(mid.size(), (size_t)(k > 0 ? 2 * k : 0));
    // Writes mid[from, to) to one cord as alternating x and y atoms; an empty range leaves that
    // cord's midpoints untouched.
    auto give = [&](t_jpatchline *l, size_t from, size_t to) {
        if (!l || to <= from)
            return;
        std::vector<atom> v(to - from);
        for (size_t i = from; i < to; i++)
            atom_setfloat(&v[i - from], mid[i]);
        atom a;
        atom_setobj(&a, (object *)l);
        jpatchercontroller_setattr(ctl, 1, &a, csym_midpoints, -1, (long)v.size(), v.data());
    };
    give(first, 0, split);
    give(second, split, mid.size());
}
