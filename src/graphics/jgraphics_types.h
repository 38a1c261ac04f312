/*
** The geometry and colour records every drawing layer shares: a rectangle, a point and a size in doubles
** (patcher coordinates, y down) and a colour of four doubles from 0 to 1. Plain values, copied freely.
*/
#ifndef PLIX_GRAPHICS_JGRAPHICS_TYPES_H
#define PLIX_GRAPHICS_JGRAPHICS_TYPES_H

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

typedef struct _jrgb {
    double red, green, blue;
} t_jrgb;

PLIX_EXTERN_C_END

#endif
