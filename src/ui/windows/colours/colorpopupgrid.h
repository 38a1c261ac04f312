/*
** The colour picker's palette grid: the box class "sw5" the colour picker popup shows its palette in. It
** draws the palette it is given ("palette", a palette dictionary of colorpalettes.h, not owned: the palette
** list keeps its palettes for the whole process) as rows x columns swatches, an empty slot as a frame, and
** notifies "colorchosen" with the swatch's colour (a t_colorpopup_pick) when a filled swatch is clicked.
** "colorinfo" (eleven atoms) marks the swatch of that colour; "float" takes the opacity in percent;
** "getcolorinfo" answers the last colorinfo as a new atom array. Invariants: rows and columns are at least
** 1; the palette pointer is null or one of the palette list's. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_COLOURS_COLORPOPUPGRID_H
#define PLIX_UI_WINDOWS_COLOURS_COLORPOPUPGRID_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Registers "sw5" in "box" unless a class of that name is there already. Later calls do nothing. */
void colorpopupgrid_initclass(void);
/* The swatch index under pt (box coordinates) in a box of width x height, or -1. */
long colorpopupgrid_cellat(double width, double height, long rows, long columns, double px, double py);

PLIX_EXTERN_C_END

#endif
