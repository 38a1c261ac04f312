/*
** The rectangle bar's rectangles (see RectBarRects.h).
*/
#include "ui/windows/toolbars/rectbar/RectBarRects.h"

#include <cassert>

// Keeps named rectangles in parallel arrays and answers which one a point hits, how tall each is
// drawn and which colour its state picks. Methods that take a name go through a linear search for
// the same symbol pointer, and a rectangle's index is its place in the order, so it shifts when an
// earlier one is removed.
int RectBarRects::indexOf(symbol *name) const
{
    for (int i = 0; i < count; ++i)
        if (names[i] == name)
            return i;
    return -1;
}

bool RectBarRects::add(symbol *name, double left, double right, long state)
{
    if (!name)
        return false;
    int i = indexOf(name);
    if (i < 0) {
        if (count >= maxCount)
            return false;
        i = count++;
        names[i] = name;
        states[i] = 0;
    }
    lefts[i] = left;
    rights[i] = right;
    // The value -1 keeps the old state, or the 0 just given to a new name.
    if (state != -1)
        states[i] = (unsigned char)state;
    assert(count <= maxCount);
    return true;
}

bool RectBarRects::remove(symbol *name)
{
    const int i = indexOf(name);
    if (i < 0)
        return false;
    // All four arrays shift together: removing index 1 of 4 moves 2 to 1 and 3 to 2.
    for (int k = i; k + 1 < count; ++k) {
        names[k] = names[k + 1];
        lefts[k] = lefts[k + 1];
        rights[k] = rights[k + 1];
        states[k] = states[k + 1];
    }
    --count;
    return true;
}

bool RectBarRects::set(symbol *name, long state)
{
    const int i = indexOf(name);
    if (i < 0)
        return false;
    states[i] = (unsigned char)state;
    return true;
}

long RectBarRects::get(symbol *name) const
{
    const int i = indexOf(name);
    return i < 0 ? 0 : states[i];
}

int RectBarRects::hit(double x, double y, bool expand, double normalHeight, int mouseOver) const
{
    for (int i = 0; i < count; ++i) {
        // Both edges are excluded, so a point on the border shared by two neighbours hits neither.
        if (!(lefts[i] < x && x < rights[i]))
            continue;
        if (expand && y > normalHeight && i != mouseOver)
            continue;
        return i;
    }
    return -1;
}

double RectBarRects::height(int i, int mouseOver, bool expand, double fullHeight, double normalHeight) const
{
    if (i == mouseOver && expand)
        return fullHeight;
    return states[i] != 0 ? normalHeight : 0.0;
}

int RectBarRects::colourIndex(long state)
{
    return state >= 0 && state < colourCount ? (int)state : -1;
}
