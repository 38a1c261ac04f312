/*
** "jgraphics_tester" (a box class): a visual check of the drawing interface. It paints one of 31 built-in
** samples of drawing calls, or an image or SVG file it read, under a view matrix and over a background
** pattern that messages set; its cursor over the box is a standard one or one drawn at once.
** Invariants: the sample index is -1 (none), 0..30, or one of the two file samples; at most 16 colour stops;
** the background pattern is a gradient only while two or more stops exist; every message reads only the atoms
** it was given (missing values count as 0). Main thread only.
*/
#ifndef PLIX_OBJECTS_GRAPHICS_JGRAPHICS_TESTER_H
#define PLIX_OBJECTS_GRAPHICS_JGRAPHICS_TESTER_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

enum { JGRAPHICS_TESTER_SAMPLES = 31, JGRAPHICS_TESTER_MAXSTOPS = 16 };

void jgraphics_tester_initclass(void);

PLIX_EXTERN_C_END

#endif
