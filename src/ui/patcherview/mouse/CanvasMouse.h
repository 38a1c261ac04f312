/*
** The mouse on one canvas's empty area and its cords: presses, drags and releases (rubber band, cord clicks and
** segment drags, sizing the open rectangle, drag-scrolling, a double click that places a box, the contextual
** click's menus of the canvas and of cords), moves, entering and leaving. Positions are world coordinates
** unless a name says canvas; the press state is the canvas's, shared with the box gestures. Every edit goes
** through the patcher's editing controller. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOUSE_CANVASMOUSE_H
#define PLIX_UI_PATCHERVIEW_MOUSE_CANVASMOUSE_H

#include "ui/patcherview/mouse/CanvasPressRules.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherCanvasCord;
class PatcherComponent;
struct CanvasMouseState;

class CanvasMouse {
public:
    /* canvas: the canvas whose empty area this serves (it owns this and outlives it). */
    explicit CanvasMouse(PatcherComponent &canvas);

    void mouseDown(const juce::MouseEvent &e);
    void mouseDrag(const juce::MouseEvent &e);
    void mouseUp(const juce::MouseEvent &e);
    void mouseMove(const juce::MouseEvent &e);
    void mouseEnter(const juce::MouseEvent &e);
    void mouseExit(const juce::MouseEvent &e);

    /* ---- shared with the box gestures (events relative to the world component) ---- */
    /* A press on a cord (segment > 0: the segment hit): selects it, removes a corner under Command, or
       starts dragging the segment; the contextual click opens the cord's menu at the pointer. */
    void pressCord(const juce::MouseEvent &e, PatcherCanvasCord *cord, int segment);
    /* A drag step of the segment the press took. */
    void dragCordSegment(const juce::MouseEvent &e);
    /* Scrolls while a drag is outside the visible area. */
    void autoScroll(const juce::MouseEvent &e);

private:
    CanvasMouseState &state() const;
    juce::MouseEvent toWorld(const juce::MouseEvent &e) const;
    void beginPress(const juce::MouseEvent &e);
    bool pressWithPendingCord(const juce::MouseEvent &e);
    void beginOpenRectSizing(bool deviceWidth);
    void startDragScroll();
    void openMenu(PressMenu menu);
    void dragScroll(const juce::MouseEvent &e);
    void sizeOpenRect(const juce::MouseEvent &e);
    void dragRubberBand(const juce::MouseEvent &e);
    void repaintDragRect();
    void releaseLocked(const juce::MouseEvent &e);
    void releaseEditing(const juce::MouseEvent &e, bool hadRubberBand);
    bool endTransactionOrPlaceBox(const juce::MouseEvent &e, bool hadRubberBand);
    bool hoverFollowsRelease(const juce::MouseEvent &e);
    void endReleaseState();
    void placeBox(const juce::MouseEvent &e);
    void enterOrExitFromOuterBox(const juce::MouseEvent &e, bool enter);

    PatcherComponent &canvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CanvasMouse)
};

#endif
