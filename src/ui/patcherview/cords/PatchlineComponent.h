/*
** The canvas component of one patch cord: the cord paints itself through a drawing context this component
** hands it, answers hit tests, and is given end-point handles while selected. Invariants: the model and the
** canvas outlive the component; handles exist only while selected, apart from the canvas's active handle
** kept through a deselection; the "PatchlineComponent" property is true from construction on; the change
** broadcaster exists from the first change listener on (a patcher's cords mostly have none); the badge
** exists exactly while the last updateBadge found a watchpoint or the disabled flag; the decorations go with
** the component. Main thread.
*/
#ifndef PLIX_UI_PATCHERVIEW_CORDS_PATCHLINECOMPONENT_H
#define PLIX_UI_PATCHERVIEW_CORDS_PATCHLINECOMPONENT_H

#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/cords/PatchlineHandleComponent.h"
#include "ui/patcherview/cords/PatchlineModel.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

class PatcherComponent;
class PatchlineBadgeComponent;
class PatchlineInfoBadgeComponent;
class PatchlineMessageAnimation;

class PatchlineComponent : public PatcherCanvasCord {
public:
    /* canvas: the canvas showing the cord; model: the cord (owned). */
    PatchlineComponent(PatcherComponent &canvas, std::unique_ptr<PatchlineModel> model);
    ~PatchlineComponent() override;

    /* The property by which other code recognises cord components. */
    static const juce::Identifier PROP_PATCHLINECOMPONENT;

    /* ---- PatcherCanvasCord ---- */
    void *getCordObject() const override { return model->getCordObject(); }
    void *getBox1() const override { return model->getBox1(); }
    void *getBox2() const override { return model->getBox2(); }
    bool isHidden() override { return model->isHidden(); }
    void setHidden(bool hidden) override { model->setHidden(hidden); }

    PatchlineModel &getModel() const noexcept { return *model; }
    PatcherComponent &getCanvas() const noexcept { return canvas; }

    /* ---- geometry, painting, hit testing ---- */
    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    void resized() override;
    void moved() override;
    /* x, y: component pixels. */
    bool hitTest(int x, int y) override;
    bool hitTest(int x, int y, long *segment);
    /* rect: parent (world) pixels; segment (when given) gets the hit segment unless the rectangle holds the
       whole component. */
    bool intersects(juce::Rectangle<int> rect, long *segment = nullptr) override;
    /* The side of the square hit test at a zoom factor: 3.5 x zoom rounded half to even, at least 1. */
    static int hitSquareSide(double zoom) noexcept;
    /* The longest segment of "allpoints" (the earlier of equals); all zero with fewer than two points. */
    void getLongestSegmentCanvasRelative(double &x1, double &y1, double &x2, double &y2);

    /* ---- notices from the canvas ---- */
    /* The cord's geometry changed: new bounds, repaint, badge, then the change listeners hear it. */
    void notify_linechanged();
    /* The listeners of line changes, told after the change (asynchronously, several changes told once). */
    void addChangeListener(juce::ChangeListener *listener);
    void removeChangeListener(juce::ChangeListener *listener);
    /* Tells the listeners now of a change not told yet. */
    void dispatchPendingMessages();
    /* Whether a listener was ever added (the broadcaster and its message are made then). */
    bool hasChangeBroadcaster() const noexcept { return changes != nullptr; }
    void setMouseIsOver(bool over);
    bool getMouseIsOver() const noexcept { return mouseOver; }
    /* Highlights (on) or clears the source box's outlet and the destination box's inlet. */
    void hiliteConnectedInletAndOutlet(bool on);
    /* Adds handles for the first and last point when selected (only near what the view shows: see
       PatcherComponent::getSizingHandleArea); drops them (keeping an active one) when not. */
    void selectionStatusChanged(bool selected) override;
    /* A selected cord that meets area gets its handles if it has none; one that does not loses them when
       mayDrop and no end of it is being dragged. */
    void updateHandlesForArea(const juce::Rectangle<int> &area, bool mayDrop);
    bool isSelected() const;
    /* Takes the handle from its cord component (without deleting it) into this component's array. */
    void movePatchlineHandleComponentToThisLine(PatchlineHandleComponent *handle);
    int getNumHandles() const noexcept { return (int)handles.size(); }
    PatchlineHandleComponent *getHandle(int i) const { return handles[(size_t)i].get(); }

    /* ---- the decorations: watchpoint badge, channel-count badge, message animation, watchpoint bubble ---- */
    /* Makes (on the patching-tools layer) and places the watchpoint badge while the cord has a watchpoint or
       is disabled; deletes it otherwise (ending a message animation made with it). */
    void updateBadge();
    /* Multichannel signal cords only: the channel-count badge is made when hovered or show, kept while
       hovered, and deleted in every other case. */
    void updateTemporaryBadge(bool show);
    /* The debugger stopped at the cord (its pulsate flag): the breakpoint run, made when missing; the flag
       cleared while an animation exists: the continue run. */
    void updatePulsation();
    /* A message passed the watchpoint: with a badge, it repaints and the bubble shows the message. */
    void watchpointGotMessage();
    /* Deletes the animation when it is this cord's (the animation's own way to end). */
    void endMessageAnimation(juce::Component *animation);

    /* Whether the component holds something the cord itself does not keep, so the canvas must not drop it for
       one made later: handles, a decoration, a change listener, the hover. */
    bool isHeld() const noexcept
    {
        return !handles.empty() || badge != nullptr || infoBadge != nullptr || messageAnimation != nullptr ||
               watchpointDisplay != nullptr || changes != nullptr || mouseOver;
    }

    PatchlineBadgeComponent *getBadge() const noexcept { return badge.get(); }
    PatchlineInfoBadgeComponent *getInfoBadge() const noexcept { return infoBadge.get(); }
    PatchlineMessageAnimation *getMessageAnimation() const noexcept { return messageAnimation.get(); }
    juce::Component *getWatchpointDisplay() const noexcept { return watchpointDisplay.getComponent(); }

private:
    void showTemporaryBadge();
    std::unique_ptr<PatchlineHandleComponent> releaseHandle(PatchlineHandleComponent *handle);
    void addHandle(std::unique_ptr<PatchlineHandleComponent> handle);

    PatcherComponent &canvas;
    std::unique_ptr<PatchlineModel> model;
    bool mouseOver = false;
    std::vector<std::unique_ptr<PatchlineHandleComponent>> handles;
    std::unique_ptr<juce::ChangeBroadcaster> changes;
    std::unique_ptr<PatchlineBadgeComponent> badge;
    std::unique_ptr<PatchlineInfoBadgeComponent> infoBadge;
    juce::Component::SafePointer<juce::Component> watchpointDisplay;
    std::unique_ptr<PatchlineMessageAnimation> messageAnimation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatchlineComponent)
};

#endif
