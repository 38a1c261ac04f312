/*
** The colour picker's palettes: one list for the whole process, built once by colorpopup_initpalettes, and
** the current palette's index, kept between popups. The list begins with the three user palettes (slot
** palettes of 30 slots each, labelled "user palette 1" to "user palette 3" when the simple preferences hold
** no "userpalettes"), then the palettes of the packages' "palettes" folders (patcher files and palette
** files, read as data only), then the read-only colour palettes "Tarvix Colors 1" (the host sequencer's
** first 30 default colours) and "Tarvix Colors 2" (the other 12), and the read-only "Style Colors" of the
** global style's colours; palettes
** imported later are appended and last until the process ends.
** A slot palette's "usercolors" holds one dictionary per slot, each with an optional "colorinfo" of eleven
** atoms (base red, green, blue, alpha; shown red, green, blue, alpha; the variation name; a long; a float).
** Invariants: the list only grows; the current index is within the list once it is built; the user palettes
** are the process's own dictionaries (the preferences get a copy when they are saved, so replacing the
** preference never frees a palette the list still holds). Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_COLOURS_COLORPALETTES_H
#define PLIX_UI_WINDOWS_COLOURS_COLORPALETTES_H

#include "graphics/jgraphics_types.h"
#include "kernel/containers/dictionary.h"
#include "kernel/types.h"

#define COLORPOPUP_USERPALETTES 3
#define COLORPOPUP_SLOTS 30

PLIX_EXTERN_C_BEGIN

/* Builds the list once (later calls do nothing); needs the kernel and the simple preferences. */
void colorpopup_initpalettes(void);
long colorpopup_palettecount(void);
/* The palette at index (not owned), null past the list. */
t_dictionary *colorpopup_palette(long index);
/* Its "label", else its "filename", else the empty symbol (also past the list). */
symbol *colorpopup_palettename(long index);
/* Every name in list order into a new array the caller frees with sysmem_freeptr; none: count 0, null. */
void colorpopup_getpalettenames(long *count, symbol ***names);

long colorpopup_currentpaletteindex(void);
t_dictionary *colorpopup_currentpalette(void);   /* null when the list is empty */
/* Makes index current; false (nothing changes) when it is past the list. */
bool colorpopup_setcurrentpalette(long index);
/* Moves the current index one step (1 next, -1 previous) within the list; false at the last or first. */
bool colorpopup_steppalette(long step);
/* The current palette's "readonly" (0 when absent). */
long colorpopup_currentpaletteisreadonly(void);

/* Writes slot's "colorinfo" of the slot palette as the colour twice, "mix with black", 0 and 0.0; nothing
   when slot is not one of its slots. */
void colorpopup_store(t_dictionary *slotpalette, long slot, const t_jrgba *c);
/* The grid's answer for slot stored into the current palette: the atoms as its "colorinfo" (ac 0: the
   slot's colour removed). False, and nothing stored, when the palette is read-only, has no slots, or slot is
   not one of them. */
bool colorpopup_storeinfo(long slot, long ac, atom *av);
/* A copy of the user palettes replaces "userpalettes" in the simple preferences. */
void colorpopup_saveuserpalettes(void);

/* The shown colour of a palette's k-th entry: "colors" for a colour palette, the slot's "colorinfo" (its
   shown colour) for a slot palette. False when the entry is out of range or the slot is empty. */
bool colorpopup_palettecolor(t_dictionary *palette, long k, t_jrgba *out);
/* How many entries the palette shows: "count" or the number of slots. */
long colorpopup_palettesize(t_dictionary *palette);

/* A palette file's dictionary read as data only: a new slot palette of its "label" (else name) and up to
   COLORPOPUP_SLOTS slots, each keeping a "colorinfo" only when it is eleven atoms of the right kinds (the
   eight colour numbers clamped to 0..1); every other key left out. Null when it has no "usercolors". */
t_dictionary *colorpopup_palettefromdata(t_dictionary *read, symbol *name);
/* A patcher file's dictionary read as a colour palette: the "bgcolor" of each box that has one, in box order
   (clamped to 0..1), and the "text" of a box named "label" without one as its label; "filename" the file
   name, read-only. Null when it holds no "patcher" with "boxes". */
t_dictionary *colorpopup_palettefrompatcher(t_dictionary *read, symbol *filename);
/* Reads the palette file (a plain file name in the folder path) and appends its palette to the list until
   the process ends. False, with an error naming the file, when the name is not a plain file name, the file
   cannot be read or it holds no palette. */
bool colorpopup_importpalette(const char *filename, short path);
/* Writes a copy of the palette at index, labelled with the file name without its suffix, as JSON to the
   file (a plain file name in the folder path; through a temporary file). Refused (non-zero, with an error)
   for a read-only palette, one without slots, or a name that is not a plain file name. */
t_plixerr colorpopup_exportpalette(long index, const char *filename, short path);

/* Forgets the list and the current choice (tests). */
void colorpopup_resetpalettes(void);

PLIX_EXTERN_C_END

#endif
