/*
** "svgcolor": a box that shows an SVG drawing as a button (SvgButtonComponent in each view), its solid colours
** remapped by a global table and one state table (mouse-down, mouse-over, on, off), each of up to 8 pairs of
** source and target colours. It can toggle, pulse, be dragged out as a drag of itself or of a named
** dictionary, and tells its clients "mousedown", "mouseup" (not after a drag), "mouseenter", "mouseleave".
** Invariants: no table holds more than 8 entries or two entries of one source colour; the box holds its
** components by safe pointer (the views own them); a held dictionary has one reference of the box's.
*/
#pragma once

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

enum {
    SVGCOLOR_REMAP_GLOBAL = 0,
    SVGCOLOR_REMAP_MOUSEOVER = 1,
    SVGCOLOR_REMAP_MOUSEDOWN = 2,
    SVGCOLOR_REMAP_ON = 3,
    SVGCOLOR_REMAP_OFF = 4,
    SVGCOLOR_REMAP_ENTRIES = 8
};

typedef struct _svgcolor_remap {
    long count;
    t_jrgba source[SVGCOLOR_REMAP_ENTRIES];
    t_jrgba target[SVGCOLOR_REMAP_ENTRIES];
} t_svgcolor_remap;

void svgcolor_initclass(void);
/* Copies the box's table (index SVGCOLOR_REMAP_...) into out; false, out emptied, for no svgcolor box or no
   such table. */
bool svgcolor_getremap(object *box, long index, t_svgcolor_remap *out);
