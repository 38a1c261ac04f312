/*
** Rectangles and positions read from files, made safe before anything converts them: a position lies within
** -L..L for the position limit L (the canvas's for boxes, the screen's for windows), a size within 0..the size
** limit, and a value that is not a number becomes 0. Every value changed is noted on the console with its key,
** the file's value and the value used; values already in range are left exactly as they were. Main thread only.
*/
#ifndef PLIX_PATCHER_FILECOORDS_H
#define PLIX_PATCHER_FILECOORDS_H

#include "kernel/types.h"

struct _dictionary;

/* Box positions, in canvas units: far beyond any canvas a person works on, and small enough that a zoomed
   coordinate plus a size still fits a component's integer bounds. */
#define PATCHER_CANVAS_LIMIT 1000000.0
/* Window positions, in screen pixels: what the window system can place. */
#define PATCHER_SCREEN_LIMIT 32767.0
/* Box and window sizes: as large as the largest display, so the image a window or a box paints into can
   still be made. */
#define PATCHER_SIZE_LIMIT 8192.0

/* Clamps the numbers a dictionary holds under key in place: those before index firstsize are positions held
   within -poslimit..poslimit, the rest sizes held within 0..sizelimit. The entry is rewritten only when a value changed (an integer stays an integer); one that is
   missing or holds anything but numbers is left alone. owner names where the notes come from (may be null).
   True when a value changed. */
bool patcher_filecoords_clampentry(object *owner, struct _dictionary *d, symbol *key, long firstsize,
                                   double poslimit, double sizelimit);

/* Every rectangle and position of a box dictionary read from a file: "patching_rect", "presentation_rect",
   "patching_position" and "presentation_position", to the canvas and size limits. Call it before the box takes any of them. */
void patcher_filecoords_clampbox(object *box, struct _dictionary *d);

#endif
