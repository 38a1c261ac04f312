/*
** Moving and sizing one canvas's boxes as one undoable gesture each (begin, steps from the start, end), the
** drag-over badges while they move, and dropping a lone box onto a cord. Invariants: each box's start
** rectangle is kept on its component only between a begin and the finish; the mover holds at most one open
** transaction; a marked cord is kept only while exactly one box is selected. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOVE_BOXMOVER_H
#define PLIX_UI_PATCHERVIEW_MOVE_BOXMOVER_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"
#include "ui/patcherview/move/BoxGestureState.h"

class BoxComponent;
class PatcherComponent;

class BoxMover {
public:
    /* canvas: the canvas whose boxes move (it owns this and outlives it). */
    explicit BoxMover(PatcherComponent &canvas);

    /* The gesture's boxes as object atoms: *count 0 makes a new array (none when empty) and stores the count;
       else the caller's array of *count atoms must hold them all. -1 for null pointers or a short array. */
    long getCurrentBoxes(long *count, atom **boxes);
    void beginMoveSelectedBoxes(bool byMouse);
    /* A move of the named boxes; a second begin while a move runs only ends the running one. */
    void beginMoveBoxes(long count, atom *boxes, const char *verb, bool byMouse);
    /* One step: dx, dy are the offsets from the gesture's start in canvas units. */
    void moveBoxes(double dx, double dy);
    void endMoveBoxes();
    /* A move of the named boxes by keys: edit moves them (its own undoable step); the listeners hear it as a
       move begun, stepped and ended by keys. Nothing while a gesture runs (edit then runs alone). */
    void moveBoxesByKeys(long count, atom *boxes, const std::function<void()> &edit);
    void beginSizeSelectedBoxes(bool byMouse, SizingMode mode);
    void beginSizeBoxes(long count, atom *boxes, bool byMouse, SizingMode mode);
    void sizeBoxes(double dx, double dy);
    void endSizeBoxes();
    /* Moves the dragged edges of a proposed rectangle so that it keeps the start rectangle's aspect. */
    static void constrainAspectRatio(SizingMode mode, double &left, double &top, double &right, double &bottom,
                                     const t_rect &start);

    const BoxGestureState &getGestureState() const noexcept { return gesture; }
    /* The gesture scales the box's font from size (a box of the gesture, once: later calls keep the first). */
    void noteStartFontSize(const void *box, double size);
    /* The boxes are copies an Alt-drag made: both their rectangles move. */
    void setDuplicatedByDrag(bool duplicated) noexcept { gesture.duplicated = duplicated; }
    /* A press opened a transaction for the gesture (copies or an extraction before the move); the gesture's
       finish closes it with its own steps in it. */
    void adoptTransaction() noexcept { gesture.transactionOpen = true; }
    /* The release of a drag: ends the sizing or the move running. */
    void endDrag();
    /* Closes the gesture's transaction when one is open. */
    void closeTransaction();
    /* Badges on the boxes that would take a dragged box, and on the dragged boxes that a box under them
       would take (each step of a gesture runs it); clear removes every badge. */
    void updateDragoverFeedback(bool clear);

    /* ---- a lone box dragged with Shift over a cord marks the cord; the release inserts the box into it ---- */
    void handleDragBoxOverLineHitTest();
    void clearDragBoxOverLineState();
    void handleDragBoxOverLineMouseUp();
    juce::Component *getDragOverLineTarget() const noexcept { return dragOverLine.getComponent(); }

private:
    /* How far each edge of a box is dragged, in canvas units. */
    struct Edges {
        double left = 0, top = 0, right = 0, bottom = 0;
    };

    void collectGestureBoxes(long count, atom *boxes);
    void moveRectangles(double dx, double dy, bool patching, bool presentation);
    void moveCordsBetweenMovedBoxes(const t_rect &firstBefore, t_jbox *first);
    void sizeOneBox(t_jbox *box, Edges offsets, symbol *which, bool shift);
    void finishMoveOrSizeObjects();
    void findDragoverCandidates();

    PatcherComponent &canvas;
    BoxGestureState gesture;
    juce::Component::SafePointer<juce::Component> dragOverLine;
    int dragOverLineSegment = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxMover)
};

#endif
