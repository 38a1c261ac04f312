/*
** The canvas's smaller editing operations: starting and ending the in-place text edit of a box (one box per
** window edits at a time), selecting box groups as a unit or one member alone, adding to the selection and
** deleting it. Invariants: a window's edit canvas, kept by its outermost canvas, is the only canvas of the
** window with an edit box; an extraction is tried only when every condition holds, so no cord is ever half
** rejoined. Main thread only.
*/
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/canvas_private.h"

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

using canvas_private::objAtom;

} // namespace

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
    long n = 0;
    atom *v = nullptr;
    const bool grouped = jboxgroup_boxes_forbox(box->getBox(), &n, &v) == 0 && n > 0;
    const std::vector<atom> all = grouped && v ? std::vector<atom>(v, v + n) : std::vector<atom>{};
    if (v)
        sysmem_freeptr(v);
    if (!grouped)
        return false;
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
            if (void *b = atom_getobj(boxes + i); showsBox(b) && (!presentation || isBoxInPresentation(b)))
                selectedBoxes.addObject(b);
}

void PatcherComponent::addLinesToSelection(long count, atom *cords)
{
    for (long i = 0; cords && i < count; ++i)
        if (atom_gettype(cords + i) == A_OBJ)
            if (void *c = atom_getobj(cords + i); showsCord(c))
                selectedCords.addObject(c);
}

bool PatcherComponent::isBoxSelected(t_jbox *box) const
{
    return selectedBoxes.containsObject(box);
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
    for (void *b : selectedBoxes.getObjects())
        boxes.push_back(objAtom(b));
    std::unordered_set<void *> going;
    for (void *b : selectedBoxes.getObjects())
        going.insert(b);
    // A cord of a deleted box goes with it: naming it again afterwards would name a freed cord.
    for (void *c : selectedCords.getObjects())
        if (!going.count(getCordBox1(c)) && !going.count(getCordBox2(c)))
            cords.push_back(objAtom(c));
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
