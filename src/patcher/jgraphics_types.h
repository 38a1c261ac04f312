/*
** The geometry and colour records every drawing layer shares: a rectangle, a point and a size in doubles
** (patcher coordinates, y down), a colour of four doubles from 0 to 1, and the measured size of a laid-out
** text. Plain values, copied freely. The patcher is the lowest layer that keeps them (box rectangles and
** colours), so they live here; the graphics layer draws with them.
*/
#ifndef PLIX_PATCHER_JGRAPHICS_TYPES_H
#define PLIX_PATCHER_JGRAPHICS_TYPES_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _rect {
    double x, y, width, height;
} t_rect;

typedef struct _pt {
    double x, y;
} t_pt;

typedef struct _size {
    double width, height;
} t_size;

typedef struct _jrgba {
    double red, green, blue, alpha;
} t_jrgba;

/* A text laid out in a font (graphics/fonts/textmeasure.h measures it). */
typedef struct _textmeasure {
    double width;       /* the widest laid-out line */
    double height;      /* lines x line height; one line height for an empty text */
    long lines;         /* 0 for an empty text */
    double minwidth;    /* the widest word: no narrower width keeps every word whole */
    double lineheight;
} t_textmeasure;

PLIX_EXTERN_C_END

#endif
