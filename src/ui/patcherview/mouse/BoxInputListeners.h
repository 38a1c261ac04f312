/*
** The two watchers of a box component: one, on every box, tells the objects registered as box listeners of
** the box's patcher about mouse activity on the box itself (not its children); the other, only on a box whose
** object answers "boxscreenrectchanged" or "boxvisibilitychanged", tells it when the box moves on screen or
** changes visibility. Invariant: each is attached to its box component exactly while it exists, and the
** component outlives it. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOUSE_BOXINPUTLISTENERS_H
#define PLIX_UI_PATCHERVIEW_MOUSE_BOXINPUTLISTENERS_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "patcher/patcher_records.h"

class BoxComponent;

class BoxComponentMouseListener : public juce::MouseListener {
public:
    explicit BoxComponentMouseListener(BoxComponent &box);
    ~BoxComponentMouseListener() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &) override {}
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &) override {}
    void mouseWheelMove(const juce::MouseEvent &, const juce::MouseWheelDetails &) override {}

private:
    void tell(const juce::MouseEvent &e, symbol *selector);
    BoxComponent &box;
};

/* Sends the patcher's box listeners selector with (box, view); does nothing without listeners. */
void box_tell_listeners(struct _jpatcher *patcher, void *box, object *view, symbol *selector);

class BoxMovementWatcher : public juce::ComponentMovementWatcher {
public:
    explicit BoxMovementWatcher(BoxComponent &box);

    /* Whether the box's object hears of its box's place or visibility: a watcher listens to every component
       above the box, so a box whose object does not is given none. */
    static bool isWanted(t_jbox *box);

    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    using juce::ComponentMovementWatcher::componentMovedOrResized;

private:
    BoxComponent &box;
};

#endif
