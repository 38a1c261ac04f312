/*
** The canvas's smaller editing operations: starting and ending the in-place text edit of a box (one box per
** window edits at a time), selecting box groups as a unit or one member alone, adding to the selection,
** deleting the selection, and extracting a box from the cords that run through it. Invariants: a window's
** edit canvas, kept by its outermost canvas, is the only canvas of the window with an edit box; an
** extraction is tried only when every condition holds, so no cord is ever half rejoined. Main thread only.
*/
#include "ui/patcherview/canvas/PatcherComponent.h"

#include "graphics/colour/jrgba.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/editmenu/BoxExtraction.h"
#include "ui/patcherview/keys/BoxTextEditing.h"

#include <cassert>
#include <unordered_set>
#include <vector>

namespace {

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

atom objAtom(void *o)
{
    atom a;
    atom_setobj(&a, (object *)o);
    return a;
}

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

std::vector<double> midpointsOf(t_jpatchline *l)
{
    std::vector<double> out;
    if (l->l_midpoints)
        out.assign(l->l_midpoints->xy, l->l_midpoints->xy + 2 * l->l_midpoints->count);
    return out;
}

t_jpatchline *findCord(t_jpatcher *p, t_jbox *from, long outlet, t_jbox *to, long inlet)
{
    for (t_llelem *e = p->p_lines ? p->p_lines->l_head : nullptr; e; e = e->next) {
        auto *l = (t_jpatchline *)e->thing;
        if (l && l->l_box1 == from && l->l_outletnum == outlet && l->l_box2 == to && l->l_inletnum == inlet)
            return l;
    }
    return nullptr;
}

} // namespace

/* ------------------------------------------------------------------------------ extraction (module-private) */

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
    const auto in = cordsOf(p, b, true), out = cordsOf(p, b, false);
    for (auto *i : in) {
        t_jrgba colour = {0, 0, 0, 1};
        const bool hasColour = object_attr_getjrgba(i, psym_patchlinecolor, &colour) == 0;
        const long inherited = object_attr_getinherited((object *)i, psym_patchlinecolor);
        const auto before = midpointsOf(i);
        for (auto *o : out) {
            jpatchercontroller_connectobjects(ctl, i->l_box1, (long)i->l_outletnum, o->l_box2, (long)o->l_inletnum,
                                              psym_extract);
            t_jpatchline *made = findCord(p, i->l_box1, i->l_outletnum, o->l_box2, o->l_inletnum);
            if (!made)
                continue;
            atom target = objAtom(made);
            if (hasColour)
                jpatchercontroller_setcolorattr(ctl, 1, &target, psym_patchlinecolor, inherited, &colour);
            const auto after = midpointsOf(o);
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
    std::vector<atom> gone;
    for (auto *l : in)
        gone.push_back(objAtom(l));
    for (auto *l : out)
        gone.push_back(objAtom(l));
    jpatchercontroller_removelines(ctl, (long)gone.size(), gone.data());
}

/* ------------------------------------------------------------------------------------------ in-place editing */

void PatcherComponent::beginEditBox(t_jbox *box, const char *text)
{
    auto *bc = dynamic_cast<BoxComponent *>(boxComponentFromBox(box));
    // While the debugger holds execution no text is edited: the patcher must stay as it stopped.
    if (!bc || g_post_seams.msg_debug_canstep() != 0)
        return;
    selectedBoxes.deselectAll();
    forgetGroupIndividualSelection();
    selectedCords.deselectAll();
    boxtextediting().beginEdit(*bc, nullptr);
    if (text)
        boxtextediting().insertText(*bc, text);
}

BoxComponent *PatcherComponent::endEditBox()
{
    BoxComponent *e = getCurrentEditBox();
    t_jpatcher *p = host.getPatcherForEditing();
    if (!e || !p)
        return nullptr;
    // The patcher may replace the box when its text changes: its moniker finds what stands there after.
    t_dictionary *moniker = jpatcher_monikerforobject(p, (object *)e->getBox());
    boxtextediting().endEdit(*e);
    BoxComponent *after = nullptr;
    if (moniker) {
        object *o = jpatcher_objectformoniker(p, (object *)moniker);
        after = o && o != (object *)moniker ? dynamic_cast<BoxComponent *>(boxComponentFromBox(o)) : nullptr;
        object_free(moniker);
    }
    return after;
}

void PatcherComponent::setEditBoxHighlightedRegion(int start, int end)
{
    if (BoxComponent *e = getCurrentEditBox())
        boxtextediting().setHighlightedRegion(*e, start, end);
}

void PatcherComponent::setEditBoxCaretPosition(int position)
{
    if (BoxComponent *e = getCurrentEditBox())
        boxtextediting().setCaretPosition(*e, position);
}

BoxComponent *PatcherComponent::getCurrentEditBox() const
{
    return dynamic_cast<BoxComponent *>(editBox.getComponent());
}

void PatcherComponent::setCurrentEditBox(BoxComponent *box)
{
    PatcherComponent *top = this;
    while (auto *outer = top->findParentComponentOfClass<PatcherComponent>())
        top = outer;
    if (auto *other = dynamic_cast<PatcherComponent *>(top->windowEditCanvas.getComponent()); other && other != this)
        other->setCurrentEditBox(nullptr);
    if (BoxComponent *old = getCurrentEditBox(); old && old != box) {
        old->invalidateFrame();
        old->repaint();
    }
    editBox = box;
    if (box)
        top->windowEditCanvas = this;
    else
        top->windowEditCanvas = nullptr;
    host.viewAttributeModified("editbox");
}

void PatcherComponent::endWindowEdit(bool includingThis)
{
    auto *editing = dynamic_cast<PatcherComponent *>(getTopLevelPatcherComponent()->windowEditCanvas.getComponent());
    if (editing && (editing != this || includingThis) && editing->getCurrentEditBox() != nullptr)
        editing->endEditBox();
}

/* -------------------------------------------------------------------------------------------------- groups */

bool PatcherComponent::handleBoxGroup(BoxComponent *box, std::vector<PatcherCanvasBox *> *list)
{
    if (!box)
        return false;
    OwnedAtoms members;
    if (jboxgroup_boxes_forbox(box->getBox(), &members.n, &members.v) != 0 || members.n <= 0)
        return false;
    const auto all = members.list();
    auto *member = getGroupIndividualSelection();
    bool sameGroup = false;
    if (member)
        for (const atom &a : all)
            sameGroup = sameGroup || atom_getobj(&a) == (object *)member->getBox();
    if (sameGroup) {
        groupMember = box;
        if (list)
            list->push_back(box);
        else
            selectedBoxes.setSelectedComponents({box});
        groupMember = box;
        return true;
    }
    forgetGroupIndividualSelection();
    std::vector<PatcherCanvasBox *> comps;
    for (const atom &a : all)
        if (auto *c = boxComponentFromBox(atom_getobj(&a)))
            comps.push_back(c);
    if (list)
        list->insert(list->end(), comps.begin(), comps.end());
    else
        selectedBoxes.setSelectedComponents(comps);
    return true;
}

BoxComponent *PatcherComponent::getGroupIndividualSelection() const
{
    return dynamic_cast<BoxComponent *>(groupMember.getComponent());
}

void PatcherComponent::setGroupIndividualSelection(BoxComponent *box)
{
    groupMember = box;
    if (box)
        selectedBoxes.updateComponent(box);   // its handles show now that it stands alone
}

/* ----------------------------------------------------------------------------------------------- selection */

void PatcherComponent::addBoxesToSelection(long count, atom *boxes)
{
    const bool presentation = getPresentation();
    for (long i = 0; boxes && i < count; ++i)
        if (atom_gettype(boxes + i) == A_OBJ)
            if (auto *b = boxComponentFromBox(atom_getobj(boxes + i)); b && (!presentation || b->isInPresentation()))
                selectedBoxes.addToSelection(b);
}

void PatcherComponent::addLinesToSelection(long count, atom *cords)
{
    for (long i = 0; cords && i < count; ++i)
        if (atom_gettype(cords + i) == A_OBJ)
            if (auto *c = cordComponentFromCord(atom_getobj(cords + i)))
                selectedCords.addToSelection(c);
}

bool PatcherComponent::isBoxSelected(t_jbox *box) const
{
    return selectedBoxes.contains(boxComponentFromBox(box));
}

/* ------------------------------------------------------------------------------------------------ deletion */

void PatcherComponent::deleteSelection()
{
    assert(systhread_ismainthread());
    t_jpatcher *p = host.getPatcherForEditing();
    auto *ctl = p ? (t_jpatchercontroller *)p->p_controller : nullptr;
    if (!ctl)
        return;
    std::vector<atom> boxes, cords;
    for (auto *b : selectedBoxes)
        boxes.push_back(objAtom(b->getBoxObject()));
    std::unordered_set<void *> going;
    for (auto *b : selectedBoxes)
        going.insert(b->getBoxObject());
    // A cord of a deleted box goes with it: naming it again afterwards would name a freed cord.
    for (auto *c : selectedCords)
        if (!going.count(c->getBox1()) && !going.count(c->getBox2()))
            cords.push_back(objAtom(c->getCordObject()));
    bool open = false;
    if (!boxes.empty() && !cords.empty()) {
        jpatchercontroller_begintransaction_localized(ctl, csym_delete);
        open = true;
    }
    if (!boxes.empty()) {
        auto *lone = boxes.size() == 1 ? (t_jbox *)atom_getobj(&boxes[0]) : nullptr;
        // Only a box selected without any cord is extracted (a selected cord of its own counts too).
        if (lone && selectedCords.getNumSelected() == 0 && getInputSource().getModifiers().isShiftDown() &&
            canBoxBeExtracted(p, lone)) {
            jpatchercontroller_begintransaction_localized(ctl, psym_extract);
            open = true;
            extractBox(p, lone);
        }
        jpatchercontroller_removeobjects(ctl, (long)boxes.size(), boxes.data());
    }
    if (!cords.empty())
        jpatchercontroller_removelines(ctl, (long)cords.size(), cords.data());
    if (open)
        jpatchercontroller_endtransaction(ctl);
}
