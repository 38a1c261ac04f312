/*
** The Edit menu's commands on a canvas and the selection info that enables them. Each command goes to the
** first that claims it: the box whose text is edited in place, a focused box that handles edit commands
** itself, else the editing controller on the selection, as one undoable step. Invariant: the previous
** duplicate span is all zero unless the last change of the selection was a Duplicate. Main thread only.
*/
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/canvas_private.h"

#include "app/prefs/prefs.h"
#include "graphics/colour/jrgba.h"
#include "kernel/attributes/objattr.h"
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
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/editmenu/BoxScalingComponent.h"
#include "ui/patcherview/editmenu/PatcherSelectionInfo.h"
#include "ui/patcherview/keys/BoxTextEditing.h"

#include <cassert>
#include <vector>

namespace {

using canvas_private::controllerOf;

bool mapping(PatcherComponent &c) { return (int)c.getHost().getViewAttribute("ismappingenabled") != 0; }

std::vector<atom> selectedBoxAtoms(PatcherComponent &c)
{
    std::vector<atom> out;
    for (void *b : c.getSelectedBoxes().getObjects()) {
        atom a;
        atom_setobj(&a, (object *)b);
        out.push_back(a);
    }
    return out;
}

using canvas_private::receiverOf;

/* Whether the object has a colour: a "color" attribute, or another attribute its style map names for it. */
bool hasColour(void *o)
{
    if (object_attr_get((object *)o, csym_color))
        return true;
    symbol *mapped = object_attr_attrname_forstylemap((object *)o, csym_color);
    return mapped && mapped != csym_color;
}

/* The focused box that takes the command itself, or null. */
BoxComponent *focusedBoxHandlingEdits(PatcherComponent &c)
{
    BoxComponent *f = c.getFocusedChildBoxComponent();
    if (!f)
        return nullptr;
    if (c.getLocked())
        return f;
    object *o = receiverOf(f->getBox());
    method m = zgetfn(o, psym_unlockedinteraction_continuousfocus);
    return m && object_method(o, psym_unlockedinteraction_continuousfocus) ? f : nullptr;
}

/* Steps 1 and 2 of every Edit command; true when the edit box or a focused box took it. */
bool routedToBox(PatcherComponent &c, symbol *editorCommand, symbol *boxMessage)
{
    if (BoxComponent *e = c.getCurrentEditBox()) {
        boxtextediting().editCommand(*e, editorCommand);
        return true;
    }
    if (BoxComponent *f = focusedBoxHandlingEdits(c)) {
        object_method(receiverOf(f->getBox()), boxMessage, c.getHost().getViewForEditing());
        return true;
    }
    return false;
}

} // namespace

BoxComponent *PatcherComponent::getFocusedChildBoxComponent() const
{
    for (auto *f = juce::Component::getCurrentlyFocusedComponent(); f; f = f->getParentComponent())
        if (auto *b = dynamic_cast<BoxComponent *>(f))
            return &b->getCanvas() == this ? b : nullptr;
    return nullptr;
}

void PatcherComponent::menu_cut()
{
    if (mapping(*this) || routedToBox(*this, csym_cut, csym_bcut))
        return;
    auto boxes = selectedBoxAtoms(*this);
    if (auto *ctl = controllerOf(*this); ctl && !boxes.empty())
        jpatchercontroller_cutboxes_imp(ctl, csym_cut, (long)boxes.size(), boxes.data());
}

void PatcherComponent::menu_copy(bool compressed)
{
    if (mapping(*this) || routedToBox(*this, csym_copy, csym_bcopy))
        return;
    auto boxes = selectedBoxAtoms(*this);
    if (auto *ctl = controllerOf(*this); ctl && !boxes.empty())
        jpatchercontroller_copyboxes_imp(ctl, compressed ? psym_copycompressed : csym_copy, (long)boxes.size(),
                                         boxes.data());
}

void PatcherComponent::menu_paste(bool atMouse)
{
    if (mapping(*this) || routedToBox(*this, csym_paste, csym_bpaste))
        return;
    auto *ctl = controllerOf(*this);
    if (!ctl)
        return;
    selectedCords.deselectAll();
    jpatchercontroller_setpatcherview(ctl, host.getViewForEditing());
    atom av[3];
    long n = 0;
    if (atMouse) {
        double x = 0, y = 0;
        worldToCanvas(mouseState.downPosition.x, mouseState.downPosition.y, x, y);
        // Pasting at a point: the patcher's offset is the point, and the paste moves the boxes onto it.
        jpatcher_setoffset(ctl->c_patcher, x, y);
        const long was = jpatchercontroller_disableoffset(ctl, 1);
        atom_setlong(av, 23);
        jpatchercontroller_paste_imp(ctl, csym_paste, 1, av);
        jpatchercontroller_disableoffset(ctl, was);
        jpatcher_setoffset(ctl->c_patcher, 0, 0);
    } else {
        atom_setlong(av, 83);
        n = 1;
        jpatchercontroller_paste_imp(ctl, csym_paste, n, av);
    }
    jpatchercontroller_setpatcherview(ctl, nullptr);
}

void PatcherComponent::menu_pastereplace()
{
    if (mapping(*this) || getLocked() || getCurrentEditBox() != nullptr)
        return;
    auto boxes = selectedBoxAtoms(*this);
    auto *ctl = controllerOf(*this);
    if (!ctl || boxes.empty())
        return;
    selectedCords.deselectAll();
    jpatchercontroller_setpatcherview(ctl, host.getViewForEditing());
    jpatchercontroller_pastereplaceboxes_imp(ctl, csym_pastereplace, (long)boxes.size(), boxes.data());
    jpatchercontroller_setpatcherview(ctl, nullptr);
}

void PatcherComponent::menu_clear()
{
    if (mapping(*this) || routedToBox(*this, csym_clear, csym_bclear))
        return;
    deleteSelection();
}

void PatcherComponent::menu_dup()
{
    if (mapping(*this) || getLocked())
        return;
    if (getCurrentEditBox() != nullptr)
        if (BoxComponent *edited = endEditBox())
            selectedBoxes.addToSelection(edited);
    bool any = false;
    const auto span = selectedBoxSpan(any);
    auto *ctl = controllerOf(*this);
    if (!any || !ctl)
        return;
    jpatchercontroller_setpatcherview(ctl, host.getViewForEditing());
    // A repeated Duplicate continues the displacement of the previous copy from its original.
    const auto prev = previousDuplicateSpan;
    bool ownOffsetOff = false;
    if (prev.getWidth() != 0 || prev.getHeight() != 0) {
        const double dx = span.getX() - prev.getX(), dy = span.getY() - prev.getY();
        const auto visible = getVisibleCanvasRect();
        if (!g_plix_constrainduplicates || visible.contains(span.getX() + dx, span.getY() + dy)) {
            jpatcher_setoffset(ctl->c_patcher, dx, dy);
            jpatchercontroller_disableoffset(ctl, 1);
            ownOffsetOff = true;
        }
    }
    selectedCords.deselectAll();
    auto boxes = selectedBoxAtoms(*this);
    jpatchercontroller_duplicateboxes(ctl, (long)boxes.size(), boxes.data());
    jpatchercontroller_setpatcherview(ctl, nullptr);
    jpatchercontroller_disableoffset(ctl, 0);
    if (ownOffsetOff)
        jpatcher_setoffset(ctl->c_patcher, 0, 0);
    // The copies' selection cleared the span; the one kept is that of the boxes just duplicated.
    previousDuplicateSpan = span;
}

/* ------------------------------------------------------------------------------------------------ scaling */

void PatcherComponent::handle_scale_menu(int mode)
{
    assert(systhread_ismainthread());
    using M = BoxScalingComponent::Mode;
    if (mode < (int)M::objects || mode > (int)M::makeSpace) {
        object_error(host.getViewForEditing(), "scale: no such scaling mode %d", mode);
        return;
    }
    if (scalingOverlay && scalingOverlay->isMovingBegun())
        return;   // a drag of the overlay runs: the command waits for its release
    if (scalingOverlay && (int)scalingOverlay->getScaleMode() == mode) {
        scalingOverlay.reset();
    } else {
        // Made first: in make-space mode it selects what it takes, which takes the old overlay away.
        auto fresh = std::make_unique<BoxScalingComponent>(*this, (M)mode, 0, nullptr, true);
        scalingOverlay = std::move(fresh);
    }
    updateSelectedBoxesForView();
}

bool PatcherComponent::isScaleActive() const noexcept
{
    return scalingOverlay && scalingOverlay->getScaleMode() == BoxScalingComponent::Mode::objects;
}

bool PatcherComponent::isScaleSpaceActive() const noexcept
{
    return scalingOverlay && scalingOverlay->getScaleMode() == BoxScalingComponent::Mode::spacing;
}

void PatcherComponent::menu_reference()
{
    if (selectedBoxes.getNumSelected() > 0) {
        // The box answers "reference" (its sidebar opens on its object's class); a text box's object does not.
        for (void *b : selectedBoxes.getObjects())
            object_method_typed(b, csym_reference, 0, nullptr, nullptr);
        return;
    }
    auto *app = static_cast<object *>(csym_plix->s_thing);
    if (BoxComponent *e = getCurrentEditBox()) {
        // The reference pages are not built yet: the request is refused aloud.
        const juce::String name = boxtextediting().getText(*e);
        object_error(host.getViewForEditing(), "reference %s: not available yet", name.toRawUTF8());
        return;
    }
    if (app)
        object_method(app, psym_showunibrowser);
}

long PatcherComponent::boxselectcount() const { return (long)selectedBoxes.getNumSelected(); }

long PatcherComponent::lineselectcount() const { return (long)selectedCords.getNumSelected(); }

int PatcherComponent::getColorOfSelection(t_jrgba *colour)
{
    object *o = nullptr;
    if (selectedCords.getNumSelected() > 0)
        o = (object *)selectedCords.getSelectedObject(0);
    else if (selectedBoxes.getNumSelected() > 0)
        o = (object *)selectedBoxes.getSelectedObject(0);
    if (!o)
        return 0;
    if (!colour)
        return 1;
    symbol *name = csym_color;
    if (object_attr_get(o, psym_colorattrname))
        if (symbol *s = object_attr_getsym(o, psym_colorattrname); s && s != csym_emptyname)
            name = s;
    t_jrgba c;
    if (object_attr_get(o, name) && object_attr_getjrgba(o, name, &c) == 0) {
        *colour = c;
        return 1;
    }
    // The class may keep its colour under another name, which its style map gives for "color".
    if (symbol *mapped = object_attr_attrname_forstylemap(o, csym_color); mapped && mapped != name)
        if (object_attr_get(o, mapped) && object_attr_getjrgba(o, mapped, &c) == 0)
            *colour = c;
    return 1;
}

void PatcherComponent::menu_selectioninfo(t_pvselinfo *info)
{
    assert(systhread_ismainthread());
    if (!info)
        return;
    const int64_t keep9 = info->unused9;
    *info = t_pvselinfo{};
    info->unused9 = keep9;
    // Read from the model: a big selection has few components.
    for (void *lc : selectedCords.getObjects()) {
        auto *l = (t_jpatchline *)lc;
        info->cords++;
        info->hiddenCords += l->l_hidden ? 1 : 0;
        if (l->l_wiretap) {
            info->watchedCords++;
            info->watchFlag0 += (l->l_wiretapflags & 1) ? 1 : 0;
            info->watchFlag1 += (l->l_wiretapflags & 2) ? 1 : 0;
            info->watchAnyFlag += l->l_wiretapflags ? 1 : 0;
        }
        info->cordsWithMidpoints += (l->l_midpoints && l->l_midpoints->count > 0) ? 1 : 0;
        info->disabledCords += l->l_disabled ? 1 : 0;
        info->signalCords += jpatchline_issignaltype(l) ? 1 : 0;
    }
    t_jpatcher *p = host.getPatcherForEditing();
    const bool boxNamespace = !p || !p->p_classnamespace || p->p_classnamespace == csym_emptyname ||
                              p->p_classnamespace == csym_box;
    symbol *firstClass = nullptr;
    bool same = true;
    for (void *bc : selectedBoxes.getObjects()) {
        auto *b = (t_jbox *)bc;
        object *o = receiverOf(b);
        symbol *cls = object_classname(o);
        info->boxes++;
        info->hiddenBoxes += b->b_hidden ? 1 : 0;
        if (!b->b_ignoreclick)
            info->clickableBoxes++;
        else if (object_attr_usercanset(b, csym_ignoreclick))
            info->settableIgnoring++;
        info->backgroundBoxes += b->b_background ? 1 : 0;
        info->colouredBoxes += hasColour(b) || (o != (object *)b && hasColour(o)) ? 1 : 0;
        info->infoBoxes += zgetfn(o, csym_info) ? 1 : 0;
        info->fixWidthBoxes += zgetfn((object *)b, csym_bfixwidth) ? 1 : 0;
        info->subpatcherBoxes += cls == (boxNamespace ? csym_jpatcher : psym_kolvo) ? 1 : 0;
        info->presentationBoxes += b->b_presentation ? 1 : 0;
        info->doubleClickBoxes += zgetfn(o, csym_dblclick) ? 1 : 0;
        if (!firstClass)
            firstClass = cls;
        else if (cls != firstClass)
            same = false;
    }
    info->sameClass = (info->boxes > 0 && same) || (info->boxes == 0 && info->cords > 0) ? 1 : 0;
    info->editing = getCurrentEditBox() != nullptr ? 1 : 0;
}
