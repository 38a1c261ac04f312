/*
** The outline of an X window (its bounding shape, of the X Shape extension): a window shaped to a set of
** rectangles is drawn and hit only inside them, and whatever lies below shows through the rest. Asked on the
** platform layer's one X connection (platform_x11), so without a display or without the
** extension nothing is shaped and the call says so. Main thread only.
*/
#ifndef PLIX_PLATFORM_WINDOWSHAPE_H
#define PLIX_PLATFORM_WINDOWSHAPE_H

#include <vector>

/* One rectangle of a shape, in the window's own pixels. */
struct platform_shaperect {
    int x, y, width, height;
};

/* 1 when the display's server offers the Shape extension (asked once), else 0. */
int platform_windowshape_available(void);

/* Sets the X window's bounding shape to the union of the rectangles (an empty list shapes it to nothing).
   Rectangles are clipped to the 16-bit range the protocol carries. 1 when set; 0 when it could not be (no
   display, no extension, a null window). */
int platform_windowshape_set(unsigned long window, const std::vector<platform_shaperect> &rects);

/* Makes the X window rectangular again (its whole area). 1 when done, else 0. */
int platform_windowshape_clear(unsigned long window);

#endif
