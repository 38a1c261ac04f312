/*
** The mouse over one canvas's boxes: whether each event edits the patcher (select, connect, move, size) or is
** the object's (a locked view, autolock, a Command-click, a box asking for unlocked interaction). A drag on a
** body moves the selection (Alt: copies; Shift: a lone box may drop onto a cord), a drag on a handle sizes it,
** each one undoable gesture the release ends. The press state is the canvas's, shared with the canvas mouse.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOUSE_BOXGESTURES_H
#define PLIX_UI_PATCHERVIEW_MOUSE_BOXGESTURES_H

#include <juce_gui_basics/juce_gui_basics.h>

class BoxComponent;
class CanvasMouse;
class PatcherComponent;
struct CanvasMouseState;

class BoxGestures {
public:
    /* canvas: the canvas of the boxes; canvasMouse: its empty area's mouse, which takes presses on cords
       drawn over a box. Both own or outlive this. */
    BoxGestures(PatcherComponent &canvas, CanvasMouse &canvasMouse);

    /* Each answers true when the event goes to the box's object as well. */
    bool mouseDown(const juce::MouseEvent &e, BoxComponent *box, int kind, long index, bool editable,
                   bool wantsInteraction);
    bool mouseDrag(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseUp(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseMove(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseEnter(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseExit(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *box);

private:
    CanvasMouseState &state() const;
    void beginPress(const juce::MouseEvent &e, BoxComponent *box);
    bool pressInteracts(const juce::MouseEvent &e, BoxComponent *box, int kind, bool wantsInteraction);
    void pressWithPendingCord(const juce::MouseEvent &e, BoxComponent *box);
    BoxComponent *enterEditedBox(BoxComponent *box, int part);
    bool pressPart(const juce::MouseEvent &e, BoxComponent *box, int part, long index, bool editable);
    void pressBody(const juce::MouseEvent &e, BoxComponent *box, bool wasSelected, bool editable);
    void openBoxMenuAt(BoxComponent *box, juce::Point<int> screen);
    void endPressAt(const juce::MouseEvent &e);
    bool dragBody(const juce::MouseEvent &e);
    void duplicateSelectionForDrag();
    void extractLoneBoxForDrag();
    bool releaseEditing(const juce::MouseEvent &e);
    void releaseBody(const juce::MouseEvent &e, bool body);
    void endEditingRelease();
    void updateMenuButton(BoxComponent *box, int kind, const juce::ModifierKeys &mods, double x, double y);

    PatcherComponent &canvas;
    CanvasMouse &canvasMouse;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxGestures)
};

#endif
