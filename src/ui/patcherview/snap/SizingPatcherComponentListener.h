/*
** The canvas listener that snaps boxes while they are moved or sized on an unlocked canvas: after each step of
** the canvas it corrects the step to other boxes' edges and centres, to a neighbour's side with the box snap
** margin, to a vertical cord or to the grid (BoxSnap.h), draws the alignment guides of the answer and reports the
** change in numbers, in a layout bubble or in the clue window; the window area's drag gets the same readout.
** Invariants: at most one vertical and one horizontal guide exist, both children of the canvas's tools layer;
** the guides go when a change by mouse ends and one hold time after a change by keys ends (a new change
** stops the hold); the layout bubble is held by a safe pointer and handed back to be faded out; a change by
** keys never moves a box. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_SNAP_SIZINGPATCHERCOMPONENTLISTENER_H
#define PLIX_UI_PATCHERVIEW_SNAP_SIZINGPATCHERCOMPONENTLISTENER_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/listeners/PatcherComponentListener.h"
#include "ui/patcherview/snap/BoxSnap.h"

#include <functional>
#include <memory>
#include <string>

class AlignmentGuideComponent;

class SizingPatcherComponentListener : public PatcherComponentListener, private juce::Timer {
public:
    /* How long the guides stay after a move or size change by keys, in milliseconds. */
    static constexpr int guideHoldTime = 950;

    /* What times the hold of the guides: the listener's own timer unless a test puts a clock of its own. */
    class HoldClock {
    public:
        virtual ~HoldClock() = default;
        /* Calls fire once, ms from now, unless stopped or started again first. */
        virtual void start(int ms, std::function<void()> fire) = 0;
        virtual void stop() = 0;
    };

    /* canvas: the canvas that made this and owns it. */
    explicit SizingPatcherComponentListener(PatcherComponent &canvas);
    ~SizingPatcherComponentListener() override;

    void moveBoxBegin(PatcherComponent *, bool byMouse) override;
    void movedBox(PatcherComponent *) override;
    void moveBoxEnd(PatcherComponent *) override;
    void sizeBoxBegin(PatcherComponent *, bool byMouse) override;
    void sizedBox(PatcherComponent *) override;
    void sizeBoxEnd(PatcherComponent *) override;
    void sizeOpenRectBegin(PatcherComponent *) override;
    void sizedOpenRect(PatcherComponent *) override;
    void sizeOpenRectEnd(PatcherComponent *) override;

    /* Snaps the boxes being changed (count atoms of box objects) by the reference box's snap, with the flags of
       BoxSnap.h; shows the guides of the answer. Answers the snap (none when nothing was snapped). */
    BoxSnapAnswer snapBoxes(long count, atom *boxes, t_jbox *reference, int flags);
    /* Shows the text in the layout bubble beside a canvas rectangle (grown by 10 on every side). */
    void showAt(juce::Rectangle<double> canvasRect, const juce::String &text);
    /* A new layout bubble, replacing (fading out) the one shown; its removal. */
    void makeAssistanceComponent();
    void freeAssistanceComponent();
    /* Takes the guides away, fading them out over the canvas's box fade time when fade is set. */
    void freeAlignmentGuides(bool fade);

    AlignmentGuideComponent *getVerticalGuide() const noexcept { return verticalGuide.get(); }
    AlignmentGuideComponent *getHorizontalGuide() const noexcept { return horizontalGuide.get(); }
    juce::Component *getLayoutBubble() const noexcept { return layoutBubble.getComponent(); }
    /* The last numbers reported (bubble or clue window), and the headline of the clue window (empty: bubble). */
    const std::string &getLastReport() const noexcept { return lastReport; }
    const std::string &getLastHeadline() const noexcept { return lastHeadline; }
    /* Whether the guides wait for the hold time to pass. */
    bool isHoldingGuides() const noexcept { return holding; }
    /* The clock of the hold (null: the listener's own timer); the clock must outlive its use here. */
    void setHoldClock(HoldClock *clock);

private:
    void timerCallback() override;
    void begin(bool byMouse);
    void end();
    void report(const char *headline, const std::string &text, const t_rect &span);
    void holdGuides();
    void stopHold();
    void showGuide(std::unique_ptr<AlignmentGuideComponent> &guide, const BoxSnapGuide &line);

    PatcherComponent &canvas;
    juce::Component::SafePointer<juce::Component> layoutBubble;
    bool byMouse = true;
    std::unique_ptr<AlignmentGuideComponent> verticalGuide, horizontalGuide;
    HoldClock *holdClock = nullptr;
    bool holding = false;
    std::string lastReport, lastHeadline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SizingPatcherComponentListener)
};

#endif
