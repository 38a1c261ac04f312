/*
** What the canvas needs of a box component: the model box it shows (the key of the canvas's box table) and
** the box attributes that decide its visibility and clicks. The box components of the patcher view derive
** from it. Its canvas rectangle is the box's rectangle in the view's current mode.
*/
#ifndef PLIX_UI_PATCHERVIEW_CANVAS_PATCHERCANVASBOX_H
#define PLIX_UI_PATCHERVIEW_CANVAS_PATCHERCANVASBOX_H

#include "kernel/symbols/commonsyms.h"
#include "ui/patcherview/selection/SelectableComponent.h"

class PatcherCanvasBox : public SelectableComponent {
public:
    using SelectableComponent::SelectableComponent;

    /* The model box shown; never null, constant for the component's life. */
    virtual void *getBoxObject() const = 0;
    /* The box's "hidden" (hidden when locked), "presentation", "background" and "ignoreclick". */
    virtual bool isHidden() = 0;
    virtual bool isInPresentation() = 0;
    virtual bool isBackground() = 0;
    virtual bool ignoresClick() = 0;
    /* Sets the model box's "hidden" (used while a snapshot of the selection is taken). */
    virtual void setHidden(bool hidden) = 0;
    /* The box's "useimagebuffer": the component keeps its drawing in an image. */
    virtual bool usesImageBuffer() { return false; }
    /* A box class may refuse to lock automatically when unselected ("noautolockunselected"). */
    virtual bool refusesAutoLockUnselected() { return false; }
    /* Told after every change of the view's lock state. */
    virtual void notifyLocked(bool /*locked*/) {}
    /* Drops every cached drawing layer (their pixel size depends on the zoom). */
    virtual void invalidateAllLayers() {}
    /* The margin between the component's bounds and the box, in component pixels (the rubber band hits
       the box, not its margin). */
    virtual int getMarginForScreen() const { return 0; }
    /* Told just before the canvas deletes the component while the box stays shown (it left the view, and a
       component will be made again when it comes back): the box itself is not leaving. */
    virtual void droppingWhileShown() {}

    /* ---- SelectableComponent ---- */
    void *getObject() const override { return getBoxObject(); }
    symbol *getType() const override { return csym_box; }

protected:
    // Left behind by a zoom, the box's layers were drawn for another one.
    void placedAfterDeferral() override { invalidateAllLayers(); }
};

#endif
