/*
** One view of a patcher shown on a canvas: the view object the patcher sends its notices to, the canvas, and
** the notices that keep the canvas in step. Made, it gives every box and cord of the patcher its component;
** from then on the patcher's notices do. Invariants: the view object is in the patcher's view list exactly
** while this exists; the patcher outlives it. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_NOTICES_PATCHERCANVASVIEW_H
#define PLIX_UI_PATCHERVIEW_NOTICES_PATCHERCANVASVIEW_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"

#include <memory>

class CanvasHoverTracker;
class CanvasOverlays;
class PatcherComponent;
class PatcherNotices;

class PatcherCanvasView : public PatcherCanvasHost {
public:
    /* patcher: the patcher shown; deviceScale: the screen's pixels per canvas pixel at zoom 1. */
    explicit PatcherCanvasView(t_jpatcher *patcher, double deviceScale = 1.0);
    /* The canvas of a view object made elsewhere (the patcher view): that object carries the notices here,
       links itself into the patcher's views and outlives this; view attributes not set here are read from
       it, and the canvas's messages go to it. */
    PatcherCanvasView(t_jpatcher *patcher, object *viewObject, double deviceScale);
    ~PatcherCanvasView() override;

    /* The view object's class ("canvasview" in "nobox"), made once at the ui start-up. */
    static void initClass();
    /* Whether the box is selected in that view: never while the view is locked, nor in a view showing no
       canvas (the patcher's is_selected_in_view). */
    static long isSelectedInView(t_jbox *b, object *view);

    PatcherComponent &getCanvas() const noexcept { return *canvas; }
    PatcherNotices &getNotices() const noexcept { return *notices; }
    CanvasHoverTracker &getHoverTracker() const noexcept { return *hover; }
    CanvasOverlays &getOverlays() const noexcept { return *overlays; }
    object *getViewObject() const noexcept { return view; }
    t_jpatcher *getPatcher() const noexcept { return patcher; }

    void setLocked(bool locked);
    void setPresentation(bool presentation);
    /* A view attribute ("autolockunselected", ...), as the canvas reads it. */
    void setViewAttribute(const char *name, const juce::var &value) override;

private:
    bool isLocked() override { return locked; }
    bool isPresentation() override { return presentation; }
    juce::var getViewAttribute(const char *name) override;
    juce::var getPatcherAttribute(const char *name) override;
    void sendViewMessage(const char *message) override;
    void viewAttributeModified(const char *name) override;
    void makeComponents(double deviceScale);
    juce::Rectangle<double> getBoxSpan() override;
    juce::Colour getBackgroundColour(bool locked) override;
    bool isInHolder() override;
    struct _jpatcher *getPatcherForEditing() override { return patcher; }
    object *getViewForEditing() override { return view; }
    CanvasOverlays *getCanvasOverlays() override { return overlays.get(); }
    void showBoxMappingMenu(void *box, juce::Point<int> screen) override;

    t_jpatcher *patcher;
    object *view = nullptr;
    bool adopted = false;   // the view object is not ours: neither made, linked nor freed here
    bool locked = false, presentation = false;
    juce::NamedValueSet viewAttributes;
    std::unique_ptr<PatcherComponent> canvas;
    std::unique_ptr<PatcherNotices> notices;
    std::unique_ptr<CanvasHoverTracker> hover;
    std::unique_ptr<CanvasOverlays> overlays;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherCanvasView)
};

#endif
