/*
** The overlays of one canvas and the calls that show and hide them: tints, the palette target, the disable
** screen, drag-over badges, alignment guides, the inspector button on the box under the mouse and the cord
** deleter. Invariants: at most one palette target, disable screen, inspector button and cord deleter exist
** at a time; every overlay this holds is a child of the canvas or of one of its layers, and goes before the
** canvas does (the view frees this first). Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_OVERLAYS_CANVASOVERLAYS_H
#define PLIX_UI_PATCHERVIEW_OVERLAYS_CANVASOVERLAYS_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <memory>
#include <vector>

class AlignmentGuideComponent;
class DragoverFeedbackBadgeComponent;
class InspectorButtonComponent;
class PaletteTargetComponent;
class PatcherCanvasBox;
class PatcherComponent;
class PatcherComponentDisableScreen;
class PatchlineComponent;
class TingeComponent;

class CanvasOverlays : private juce::ComponentListener {
public:
    /* Fills the built-in objects' tinge seam: boxes tinted in a view's canvas (ui start-up). */
    static void fillSeams();

    explicit CanvasOverlays(PatcherComponent &canvas);
    ~CanvasOverlays() override;

    /* A tint over a canvas rectangle. A held tint stays (in the held list) until removeTinges; another one
       fades and deletes itself, or goes with this when the canvas goes first. */
    TingeComponent *tinge(juce::Rectangle<double> rect, bool highlight, bool held);
    void removeTinges();
    /* Hands a held tint back to its own timer: when below 0 it goes at once, else it fades out from now and
       deletes itself. Nothing for a tint that is not (or no longer) held. */
    void fadeTingeAndDelete(TingeComponent *t, long when);
    int getNumHeldTinges() const noexcept { return (int)heldTinges.size(); }
    int getNumFadingTinges() const noexcept { return (int)fadingTinges.size(); }

    /* The palette's drop target at canvas (x, y), replacing the one shown; removeTarget takes it away. */
    PaletteTargetComponent *showTarget(int x, int y);
    void removeTarget();
    PaletteTargetComponent *getTarget() const noexcept;

    /* A disabled patcher gets the screen over its canvas; enabling removes it. */
    void setPatcherDisabled(bool disabled);
    PatcherComponentDisableScreen *getDisableScreen() const noexcept { return disableScreen.get(); }

    /* The badge of a box that can take a dragged item (one per box; none when the target answers no
       drawing), and its removal when the drag leaves the box. */
    DragoverFeedbackBadgeComponent *addDragoverFeedbackBadge(PatcherCanvasBox &box, object *target);
    void removeDragoverFeedbackBadge(PatcherCanvasBox &box);

    /* Guides while a dragged item snaps, freed together. */
    AlignmentGuideComponent *addAlignmentGuide(juce::Point<double> start, juce::Point<double> end);
    void clearAlignmentGuides();
    int getNumAlignmentGuides() const noexcept { return (int)guides.size(); }

    /* The inspector button of the box under the mouse (null: none); a new box moves it. */
    void showInspectorButtonFor(PatcherCanvasBox *box);
    InspectorButtonComponent *getInspectorButton() const noexcept { return inspector.get(); }

    /* The cord deleter at the mouse (canvas pixels) over a cord; it deletes itself when the mouse leaves it.
       makeDeleterDisappear removes the cord undoably. */
    void showDeleterFor(PatchlineComponent &line, juce::Point<int> mouse);
    void makeDeleterDisappear(PatchlineComponent &line);
    juce::Component *getDeleter() const noexcept { return deleter; }

private:
    class HoverListener;

    PatcherComponent &canvas;
    HoverListener *hoverListener = nullptr;   // owned by the canvas's listener list
    /* Overlays that delete themselves are followed through their deletion. */
    void componentBeingDeleted(juce::Component &c) override;

    std::vector<juce::Component *> heldTinges;
    std::vector<juce::Component *> fadingTinges;   // owning themselves until they fade out, or until this goes
    std::unique_ptr<PaletteTargetComponent> target;
    std::unique_ptr<PatcherComponentDisableScreen> disableScreen;
    std::vector<std::unique_ptr<DragoverFeedbackBadgeComponent>> badges;
    std::vector<std::unique_ptr<AlignmentGuideComponent>> guides;
    std::unique_ptr<InspectorButtonComponent> inspector;
    juce::Component *deleter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CanvasOverlays)
};

#endif
