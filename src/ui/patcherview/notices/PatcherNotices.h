/*
** The patcher's notices to one view, turned into changes of its canvas: boxes and cords are shown and
** forgotten, restacked in the foreground and background box layers, and their components (the canvas makes
** them, by the makers given here, for what is near the view) shown, hidden and faded, and told of property
** changes. Invariants: the canvas shows a box or cord exactly from its "newobject" to its "free" notice;
** notices about items without a component change the component made later through the model only. Main thread
** only.
*/
#ifndef PLIX_UI_PATCHERVIEW_NOTICES_PATCHERNOTICES_H
#define PLIX_UI_PATCHERVIEW_NOTICES_PATCHERNOTICES_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "patcher/patcher_records.h"

#include <functional>
#include <memory>
#include <vector>

class BoxComponent;
class PatcherCanvasBox;
class PatcherCanvasCord;
class PatcherComponent;

class PatcherNotices {
public:
    /* canvas: the canvas kept in step; view: the view object the notices come to (may be null). */
    PatcherNotices(PatcherComponent &canvas, object *view);
    ~PatcherNotices();

    /* Makes the component of a cord; without a maker, cords are not shown. */
    using CordMaker = std::function<std::unique_ptr<PatcherCanvasCord>(PatcherComponent &, t_jpatchline *)>;
    void setCordMaker(CordMaker maker) { cordMaker = std::move(maker); }
    /* The canvas's handling of a mouse-up on a box; a box freed while pressed is released through it (by
       default the component's own mouseUp). */
    using BoxMouseUp = std::function<void(BoxComponent &, const juce::MouseEvent &)>;
    void setBoxMouseUp(BoxMouseUp handler) { boxMouseUp = std::move(handler); }

    /* The three notice families as the patcher sends them. Unknown notices change nothing. */
    void patcherNotify(symbol *s);
    void boxNotify(symbol *s, t_jbox *box);
    void lineNotify(symbol *s, t_jpatchline *cord);

    /* The view's presentation or lock state changed: boxes and cords shown for the new state. */
    void patcherviewnotify_presentation();
    void patcherviewnotify_locked();

    /* Box handlers. */
    void boxnotify_newobject(t_jbox *box);
    void boxnotify_free(t_jbox *box);
    void boxnotify_rect(t_jbox *box);
    void boxnotify_presentation_rect(t_jbox *box);
    void boxnotify_hidden(t_jbox *box);
    void boxnotify_zorder(t_jbox *box);
    /* The boxes already in the patcher, given in the patcher's order (back to front), and its cords, shown as
       the notices would have shown them had the view been open from the start. */
    void addExisting(const std::vector<t_jbox *> &boxes, const std::vector<t_jpatchline *> &cords);
    void boxnotify_ignoreclick(t_jbox *box);
    void boxnotify_presentation(t_jbox *box);
    void boxnotify_redraw(t_jbox *box);
    void boxnotify_inletoutlet(t_jbox *box);
    void boxnotify_annotation(t_jbox *box);
    void boxnotify_grabfocus(t_jbox *box);
    void boxnotify_opaque(t_jbox *box);
    void boxnotify_containedview(t_jbox *box, bool make);
    void boxnotify_useimagebuffer(t_jbox *box);
    /* Cord handlers. */
    void linenotify_newobject(t_jpatchline *cord);
    void linenotify_free(t_jpatchline *cord);
    void linenotify_hidden(t_jpatchline *cord);
    void linenotify_linechanged(t_jpatchline *cord);

    /* Whether box is hidden in this view (presentation membership, or hidden when locked). */
    bool hiddenForView(t_jbox *box) const;
    /* The box's component when it has one now (never made here). */
    BoxComponent *componentOf(t_jbox *box) const;
    /* The box's component, made when it has none (null for a box not shown). */
    BoxComponent *componentFor(t_jbox *box) const;
    /* Whether the box's object needs its component while the view shows it (it makes something of its own for
       the view, or follows its component on the screen). */
    static bool keepsComponent(t_jbox *box);
    /* How many bounds updates were asked for (for tests: one per notice that asks). */
    int getBoundsRequests() const noexcept { return boundsRequests; }

private:
    void armBoundsUpdate();
    /* Shows the box between its neighbours in the patcher's order and tells its object of the view. */
    void showBox(t_jbox *box, t_jbox *prev, t_jbox *next);
    /* The canvas's makers: a box's component as the view's state has it, a cord's by the cord maker. */
    std::unique_ptr<PatcherCanvasBox> makeBoxComponent(t_jbox *box);
    std::unique_ptr<PatcherCanvasCord> makeCordComponent(t_jpatchline *cord);
    void applyCordVisibility(PatcherCanvasCord &c);
    void hideComponent(juce::Component &c);

    PatcherComponent &canvas;
    object *view;
    CordMaker cordMaker;
    BoxMouseUp boxMouseUp;
    int boundsRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherNotices)
};

#endif
