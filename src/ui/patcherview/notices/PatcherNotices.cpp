/*
** Notices to the canvas: each handler looks the item's component up in the canvas's tables (never walking
** the components), changes it when there is one, tells the canvas where a box or cord now is, and asks for one
** later bounds update. A box or cord without a component (far from the view) is changed in the model only; the
** component made for it later reads what it needs there. Invariants: the canvas shows a box or cord exactly from
** its "newobject" to its "free" notice; a freed item never stays selected.
*/
#include "ui/patcherview/notices/PatcherNotices.h"

#include "ui/patcherview/snap/BoxEdgeIndex.h"

#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineObjectModel.h"
#include "ui/patcherview/mouse/BoxInputListeners.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListener.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/embedded/ViewHolderBoxComponent.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace {

bool is(symbol *s, const char *name)
{
    return s && std::strcmp(s->s_name, name) == 0;
}

} // namespace

PatcherNotices::PatcherNotices(PatcherComponent &c, object *v) : canvas(c), view(v)
{
    canvas.setComponentMakers([this](void *box) { return makeBoxComponent(static_cast<t_jbox *>(box)); },
                              [this](void *cord) { return makeCordComponent(static_cast<t_jpatchline *>(cord)); });
    // A box leaving the view without a component hears what its component would have told it going. (The view
    // object is all this needs: the canvas may outlive these notices.)
    object *viewObject = view;
    canvas.setBoxLeaving([viewObject](void *box) {
        if (viewObject && zgetfn((object *)box, csym_freepatcherview))
            object_method(box, csym_freepatcherview, viewObject);
    });
}

PatcherNotices::~PatcherNotices()
{
    // The canvas may outlive the notices: it makes no more components through them.
    canvas.setComponentMakers(nullptr, nullptr);
}

void PatcherNotices::armBoundsUpdate()
{
    ++boundsRequests;
    canvas.updateBoundsLater();
}

BoxComponent *PatcherNotices::componentOf(t_jbox *box) const
{
    return box ? dynamic_cast<BoxComponent *>(canvas.findBoxComponent(box)) : nullptr;
}

BoxComponent *PatcherNotices::componentFor(t_jbox *box) const
{
    return box ? dynamic_cast<BoxComponent *>(canvas.boxComponentFromBox(box)) : nullptr;
}

bool PatcherNotices::hiddenForView(t_jbox *box) const
{
    if (canvas.getPresentation())
        return !box->b_presentation;
    return canvas.getLocked() && box->b_hidden;
}

/* ---- dispatch ---- */

void PatcherNotices::patcherNotify(symbol *s)
{
    assert(systhread_ismainthread());
    if (is(s, "bgcolor") || is(s, "locked_bgcolor")) {
        if (auto *content = canvas.getContentComponent())
            content->repaint();
    } else if (is(s, "bglocked")) {
        const juce::var v = canvas.getHost().getPatcherAttribute("bglocked");
        const bool bglocked = !v.isVoid() && (bool)v;
        canvas.getBackgroundBoxLayer()->setInterceptsMouseClicks(false, canvas.getLocked() || !bglocked);
    }
}

void PatcherNotices::boxNotify(symbol *s, t_jbox *box)
{
    assert(systhread_ismainthread());
    if (!s || !box)
        return;
    // The snap index follows the boxes: a gesture's own moves are put right when it ends, any other change of
    // where boxes are, or of which there are, drops it.
    if (is(s, "patching_rect") || is(s, "presentation_rect")) {
        canvas.getBoxEdgeIndex().boxNotice(canvas.getGestureState().starts.count(box) != 0);
    } else if (is(s, "newobject") || is(s, "free") || is(s, "hidden") || is(s, "zorder") || is(s, "background") ||
               is(s, "presentation")) {
        canvas.getBoxEdgeIndex().boxNotice(false);
    }
    if (is(s, "newobject"))
        boxnotify_newobject(box);
    else if (is(s, "free"))
        boxnotify_free(box);
    else if (is(s, "patching_rect"))
        boxnotify_rect(box);
    else if (is(s, "presentation_rect"))
        boxnotify_presentation_rect(box);
    else if (is(s, "hidden"))
        boxnotify_hidden(box);
    else if (is(s, "canhilite")) {
        if (BoxComponent *c = componentOf(box))
            c->notify_canhilite(canvas.getLocked());
    } else if (is(s, "background")) {
        boxnotify_zorder(box);
        armBoundsUpdate();
    } else if (is(s, "zorder"))
        boxnotify_zorder(box);
    else if (is(s, "ignoreclick"))
        boxnotify_ignoreclick(box);
    else if (is(s, "presentation"))
        boxnotify_presentation(box);
    else if (is(s, "redraw") || is(s, "redrawcontents"))
        boxnotify_redraw(box);
    else if (is(s, "color")) {
        if (BoxComponent *c = componentOf(box))
            c->repaint();
    } else if (is(s, "outline"))
        jbox_redraw(box);
    else if (is(s, "inletoutlet"))
        boxnotify_inletoutlet(box);
    else if (is(s, "annotation"))
        boxnotify_annotation(box);
    else if (is(s, "grabfocus"))
        boxnotify_grabfocus(box);
    else if (is(s, "opaque"))
        boxnotify_opaque(box);
    else if (is(s, "useimagebuffer"))
        boxnotify_useimagebuffer(box);
    else if (is(s, "viewvisibilitychanged") || is(s, "rebuildcontainedview"))
        boxnotify_containedview(box, true);
    else if (is(s, "freecontainedview"))
        boxnotify_containedview(box, false);
    else {
        // The text notices go to the component's handler of the same name.
        static const std::pair<const char *, void (BoxComponent::*)()> text[] = {
            {"textchanged", &BoxComponent::notify_textchanged}, {"textcolor", &BoxComponent::notify_textcolor},
            {"readonly", &BoxComponent::notify_readonly}, {"wordwrap", &BoxComponent::notify_wordwrap},
            {"useellipsis", &BoxComponent::notify_useellipsis}, {"autoscroll", &BoxComponent::notify_autoscroll},
            {"wantsreturn", &BoxComponent::notify_wantsreturn}, {"wantstab", &BoxComponent::notify_wantstab},
            {"textmargins", &BoxComponent::notify_textmargins}, {"editonclick", &BoxComponent::notify_editonclick}};
        for (const auto &t : text)
            if (is(s, t.first)) {
                if (BoxComponent *c = componentOf(box))
                    (c->*t.second)();
                break;
            }
    }
}

void PatcherNotices::lineNotify(symbol *s, t_jpatchline *cord)
{
    assert(systhread_ismainthread());
    if (!s || !cord)
        return;
    if (is(s, "newobject"))
        linenotify_newobject(cord);
    else if (is(s, "free"))
        linenotify_free(cord);
    else if (is(s, "hidden"))
        linenotify_hidden(cord);
    else if (is(s, "linechanged"))
        linenotify_linechanged(cord);
    else if (is(s, "watchpoint_gotmessage")) {
        // The listeners hear of it even for a cord without a component (they are then given null).
        juce::Component *c = canvas.findCordComponent(cord);
        canvas.getListeners().call(
            [c](PatcherComponentListener &l, PatcherComponent *pc) { l.lineWatchpointGotMessage(pc, c); });
        // A listener may have freed the cord: it is looked up again.
        if (auto *line = dynamic_cast<PatchlineComponent *>(canvas.findCordComponent(cord)))
            line->watchpointGotMessage();
    } else if (is(s, "pulsate")) {
        if (auto *line = dynamic_cast<PatchlineComponent *>(canvas.cordComponentFromCord(cord)))
            line->updatePulsation();
    } else if (is(s, "addwiretap")) {
        // The badge needs the component, which it then holds.
        if (auto *line = dynamic_cast<PatchlineComponent *>(canvas.cordComponentFromCord(cord)))
            line->updateBadge();
    } else if (is(s, "removewiretap")) {
        if (auto *line = dynamic_cast<PatchlineComponent *>(canvas.findCordComponent(cord)))
            line->updateBadge();
    } else if (is(s, "color")) {
        if (auto *c = canvas.findCordComponent(cord))
            c->repaint();
    }
}

void PatcherNotices::patcherviewnotify_presentation()
{
    canvas.updateSelectedBoxesForView();
    canvas.getSelectedCords().updateSelectionForView();
    canvas.updateVisibilityOfContent(true, false);
}

void PatcherNotices::patcherviewnotify_locked()
{
    canvas.updateSelectedBoxesForView();
    canvas.getSelectedCords().updateSelectionForView();
    canvas.updateVisibilityOfContent(false, false);
}

/* ---- boxes ---- */

void PatcherNotices::boxnotify_newobject(t_jbox *box)
{
    // A press in progress keeps the selection it acts on: a box made meanwhile (by a script or a timer) must not
    // take from the user's drag the boxes it is about to move. Boxes the press makes itself (an Alt-drag's
    // copies) are selected by the edit that makes them.
    if (!canvas.getMouseState().down) {
        canvas.getSelectedBoxes().deselectAll();
        canvas.getSelectedCords().deselectAll();
    }
    showBox(box, jbox_get_prevobject(box), jbox_get_nextobject(box));
}

void PatcherNotices::addExisting(const std::vector<t_jbox *> &boxes, const std::vector<t_jpatchline *> &cords)
{
    canvas.getSelectedBoxes().deselectAll();
    canvas.getSelectedCords().deselectAll();
    // The neighbours are known here: asking the patcher would search its list once per box.
    for (size_t i = 0; i < boxes.size(); ++i)
        showBox(boxes[i], i > 0 ? boxes[i - 1] : nullptr, i + 1 < boxes.size() ? boxes[i + 1] : nullptr);
    for (t_jpatchline *l : cords)
        linenotify_newobject(l);
}

bool PatcherNotices::keepsComponent(t_jbox *box)
{
    // An object that makes something of its own for each view (it frees it with the component) or follows where
    // its component is on the screen keeps its component while the view shows it.
    return zgetfn((object *)box, csym_newpatcherview) ||
           (zgetfn((object *)box, psym_internalnewpatcherview) && jboxview_display_containingview(box)) ||
           BoxMovementWatcher::isWanted(box);
}

void PatcherNotices::showBox(t_jbox *box, t_jbox *prev, t_jbox *next)
{
    if (canvas.showsBox(box))
        return;
    if (!canvas.addBox(box, prev, next, keepsComponent(box)))
        return;
    armBoundsUpdate();
    // Told once, as the box comes into the view, whether its component is made now or later.
    if (view && zgetfn((object *)box, csym_patcherview_notify_presentation))
        object_method(box, csym_patcherview_notify_presentation, view);
    if (view) {
        if (zgetfn((object *)box, csym_newpatcherview))
            object_method(box, csym_newpatcherview, view);
        else if (zgetfn((object *)box, psym_internalnewpatcherview) && jboxview_display_containingview(box))
            // Only a box whose class shows a patcher inside it, with its view to be shown, makes one.
            object_method(box, psym_internalnewpatcherview, view);
        if (zgetfn((object *)box, csym_patcherview_vis))
            object_method(box, csym_patcherview_vis, view);
    }
    armBoundsUpdate();
}

std::unique_ptr<PatcherCanvasBox> PatcherNotices::makeBoxComponent(t_jbox *box)
{
    std::unique_ptr<BoxComponent> made = ViewHolderBoxComponent::makeFor(canvas, box, view);
    BoxComponent &c = *made;
    const bool locked = canvas.getLocked();
    c.notify_canhilite(locked);
    if (locked) {
        const bool clicks = !box->b_ignoreclick;
        c.setInterceptsMouseClicks(clicks, clicks);
    }
    c.setAlpha(1.0f);
    c.setVisible(!hiddenForView(box));
    return made;
}

std::unique_ptr<PatcherCanvasCord> PatcherNotices::makeCordComponent(t_jpatchline *cord)
{
    if (!cordMaker)
        return nullptr;
    auto made = cordMaker(canvas, cord);
    if (made)
        made->setVisible(!canvas.getPresentation() && (!canvas.getLocked() || !made->isHidden()));
    return made;
}

void PatcherNotices::hideComponent(juce::Component &c)
{
    auto *z = dynamic_cast<ZoomableComponent *>(&c);
    const int fade = PatcherComponent::s_boxfadetime;
    if (fade != 0 && z && z->hasBeenPainted() && c.isShowing())
        // The animator draws a proxy of the component, which outlives it.
        juce::Desktop::getInstance().getAnimator().fadeOut(&c, fade);
    else
        juce::Desktop::getInstance().getAnimator().cancelAnimation(&c, false);
    c.setVisible(false);
}

void PatcherNotices::boxnotify_free(t_jbox *box)
{
    if (BoxComponent *c = componentOf(box)) {
        // A press still held on the box ends as if released, so its gesture and transaction close.
        if (c->isPressed()) {
            const juce::MouseEvent up = c->makeReleaseEvent();
            if (boxMouseUp)
                boxMouseUp(*c, up);
            else
                c->mouseUp(up);
        }
        c->repaint();
        hideComponent(*c);
        canvas.getSelectedBoxes().deselect(c);
    }
    canvas.removeBoxComponent(box);
    armBoundsUpdate();
}

void PatcherNotices::boxnotify_rect(t_jbox *box)
{
    if (BoxComponent *c = componentOf(box))
        c->notify_rect();
    canvas.boxChanged(box);
    armBoundsUpdate();
}

void PatcherNotices::boxnotify_presentation_rect(t_jbox *box)
{
    if (BoxComponent *c = componentOf(box))
        c->notify_presentation_rect();
    canvas.boxChanged(box);
    armBoundsUpdate();
}

void PatcherNotices::boxnotify_hidden(t_jbox *box)
{
    if (BoxComponent *c = componentOf(box)) {
        juce::Desktop::getInstance().getAnimator().cancelAnimation(c, true);
        c->setAlpha(1.0f);
        c->setVisible(!hiddenForView(box));
    }
    armBoundsUpdate();
}

void PatcherNotices::boxnotify_zorder(t_jbox *box)
{
    if (canvas.showsBox(box))
        canvas.restackBox(box, jbox_get_prevobject(box), jbox_get_nextobject(box));
    if (BoxComponent *c = componentOf(box); c != nullptr && !hiddenForView(box))
        c->setVisible(true);
}

void PatcherNotices::boxnotify_ignoreclick(t_jbox *box)
{
    BoxComponent *c = componentOf(box);
    if (!c || !canvas.getLocked())
        return;
    const bool clicks = !box->b_ignoreclick;
    c->setInterceptsMouseClicks(clicks, clicks);
}

void PatcherNotices::boxnotify_presentation(t_jbox *box)
{
    if (!canvas.showsBox(box))
        return;
    if (view && zgetfn((object *)box, csym_patcherview_notify_presentation))
        object_method(box, csym_patcherview_notify_presentation, view);
    if (BoxComponent *c = componentOf(box))
        c->notify_presentation();
    // Filed by its presentation rectangle now, or no longer.
    canvas.boxChanged(box);
    if (hiddenForView(box))
        canvas.getSelectedBoxes().deselectObject(box);
}

void PatcherNotices::boxnotify_redraw(t_jbox *box)
{
    BoxComponent *c = componentOf(box);
    if (!c)
        return;
    t_jboxdrawparams p;
    jbox_getdrawparams(box, nullptr, &p);
    c->repaintCanvasInset(p.d_borderthickness);
}

void PatcherNotices::boxnotify_inletoutlet(t_jbox *box)
{
    if (BoxComponent *c = componentOf(box)) {
        c->invalidateFrame();
        c->repaint();
    }
}

void PatcherNotices::boxnotify_annotation(t_jbox *box)
{
    if (BoxComponent *c = componentOf(box)) {
        c->invalidateFrame();
        c->repaint();
    }
}

void PatcherNotices::boxnotify_grabfocus(t_jbox *box)
{
    BoxComponent *c = componentFor(box);
    if (!c)
        return;
    juce::Component *target = c->getContainedComponent() ? c->getContainedComponent() : c;
    if (!target->hasKeyboardFocus(true))
        target->grabKeyboardFocus();
}

/* The box's embedded view was shown or hidden, or its patcher is about to go (make false) or came (make
   true): the component becomes the kind the box needs now, and the contained view follows. */
void PatcherNotices::boxnotify_containedview(t_jbox *box, bool make)
{
    if (!canvas.showsBox(box))
        return;
    BoxComponent *c = componentOf(box);
    if (!make) {
        // Only a component that shows the view holds one (it is kept while it does).
        if (c && view && zgetfn((object *)box, csym_freepatcherview))
            object_method(box, csym_freepatcherview, view);
        return;
    }
    const bool shows = jboxview_display_containingview(box) != 0;
    if (c ? c->doesDisplayPatcherView() != shows : shows) {
        // Shown anew: the holder and the plain box differ in class, and a holder keeps its component while the
        // view shows the box; the new one makes the contained view.
        const bool selected = canvas.getSelectedBoxes().containsObject(box);
        canvas.removeBoxComponent(box);
        showBox(box, jbox_get_prevobject(box), jbox_get_nextobject(box));
        if (selected)
            canvas.getSelectedBoxes().addObject(box);
        return;
    }
    if (c && view && c->doesDisplayPatcherView() && zgetfn((object *)box, psym_internalnewpatcherview))
        object_method(box, psym_internalnewpatcherview, view);
}

void PatcherNotices::boxnotify_opaque(t_jbox *box)
{
    if (BoxComponent *c = componentOf(box))
        c->setOpaque(box->b_opaque != 0);
}

void PatcherNotices::boxnotify_useimagebuffer(t_jbox *box)
{
    if (BoxComponent *c = componentOf(box))
        c->setImageBuffered(box->b_useimagebuffer != 0);
}

/* ---- cords ---- */

void PatcherNotices::applyCordVisibility(PatcherCanvasCord &c)
{
    const bool visible = !canvas.getPresentation() && (!canvas.getLocked() || !c.isHidden());
    if (visible && !c.isVisible())
        c.updateComponentBounds();
    c.setVisible(visible);
}

void PatcherNotices::linenotify_newobject(t_jpatchline *cord)
{
    // Without a maker, cords are not shown.
    if (cordMaker && !canvas.showsCord(cord)) {
        // A cord carrying a watchpoint, disabled or where the debugger stopped shows a decoration: it keeps its
        // component, as the decoration does.
        PatchlineObjectModel model((object *)cord, view);
        canvas.addCord(cord, model.hasWatchpoint() || model.isDisabled() || model.isPulsating());
    }
    armBoundsUpdate();
}

void PatcherNotices::linenotify_free(t_jpatchline *cord)
{
    if (auto *c = canvas.findCordComponent(cord)) {
        canvas.getListeners().call(
            [c](PatcherComponentListener &l, PatcherComponent *pc) { l.freeingLine(pc, c); });
        hideComponent(*c);
        canvas.getSelectedCords().deselect(c);
    }
    if (canvas.showsCord(cord)) {
        t_jbox *b1 = jpatchline_get_box1(cord), *b2 = jpatchline_get_box2(cord);
        canvas.removeCordComponent(cord);
        if (BoxComponent *s = componentOf(b1))
            s->repaint();
        if (BoxComponent *d = componentOf(b2))
            d->repaint();
    }
    armBoundsUpdate();
}

void PatcherNotices::linenotify_hidden(t_jpatchline *cord)
{
    if (auto *c = canvas.findCordComponent(cord))
        applyCordVisibility(*c);
    armBoundsUpdate();
}

void PatcherNotices::linenotify_linechanged(t_jpatchline *cord)
{
    canvas.cordChanged(cord);
    if (auto *c = canvas.findCordComponent(cord)) {
        // A cord component tells its decorations too; other cord components only follow the geometry.
        if (auto *line = dynamic_cast<PatchlineComponent *>(c)) {
            line->notify_linechanged();
        } else {
            c->updateComponentBounds();
            c->repaint();
        }
    }
    armBoundsUpdate();
}
