/*
** The named rectangles of a rectangle bar, as plain data: up to 49 rectangles in order, each a name, a left and a
** right edge (box coordinates) and a state byte that picks its colour; the hit test, the heights and the colour
** choices the bar draws with. Invariants: 0 <= count <= maxCount; the names in use are distinct; slots past
** count hold nothing read. No state outside the record; any thread that owns the record.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_RECTBAR_RECTBARRECTS_H
#define PLIX_UI_WINDOWS_TOOLBARS_RECTBAR_RECTBARRECTS_H

#include "kernel/types.h"

struct RectBarRects {
    static constexpr int capacity = 50;
    /* The last slot stays free. */
    static constexpr int maxCount = 49;
    /* The colour of states 0 to 7: bgcolor, color, color2 .. color6, playcolor. */
    static constexpr int colourCount = 8;

    symbol *names[capacity] = {};
    double lefts[capacity] = {};
    double rights[capacity] = {};
    unsigned char states[capacity] = {};
    int count = 0;

    /* The index of the named rectangle; -1 when there is none. */
    int indexOf(symbol *name) const;
    void clear() { count = 0; }
    /* Gives the named rectangle the edges and, unless state is -1, the state; a new name is appended unless
       maxCount exist already. False when nothing was done. */
    bool add(symbol *name, double left, double right, long state);
    /* Removes the named rectangle, those after it moving down by one; false for a name not there. */
    bool remove(symbol *name);
    /* Sets the state; false for a name not there. */
    bool set(symbol *name, long state);
    /* The state; 0 for a name not there. */
    long get(symbol *name) const;
    /* The first rectangle with left < x < right that is not excluded: with expand on, a point below the normal
       height (y > normalHeight) hits only the rectangle under the mouse (mouseOver). -1 for none. */
    int hit(double x, double y, bool expand, double normalHeight, int mouseOver) const;
    /* The drawn height of rectangle i: the bar's full height under the mouse with expand on, else the normal
       height when its state is not 0; 0 (not drawn) otherwise. */
    double height(int i, int mouseOver, bool expand, double fullHeight, double normalHeight) const;
    /* The colour index of a state: 0 .. 7, or -1 (not drawn) for any other. */
    static int colourIndex(long state);
};

#endif
