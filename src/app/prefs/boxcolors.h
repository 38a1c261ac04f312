/*
** The two legacy colour tables: colours of three unsigned 16-bit components (red, green, blue), kept from the
** time boxes and cords were coloured by number. The box colour table has 16 entries, of which 1 to 15 can be
** set and are kept in the text preference file "plixboxcolors.txt" (lines "plix boxcolor <index> <r> <g> <b> 0"
** with 8-bit components); the global palette has 48 fixed entries.
** Invariants: the box table always holds 16 entries and entry 0 never changes; an index outside a table is
** refused (posted, the output left as it was), never read past the table.
*/
#ifndef PLIX_APP_PREFS_BOXCOLORS_H
#define PLIX_APP_PREFS_BOXCOLORS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

enum {
    BOXCOLOR_COUNT = 16,   // entries of the box colour table
    PALETTE_COUNT = 48     // entries of the global palette
};

/* Start-up: reads "plixboxcolors.txt" of the preferences folder, whose lines the application object's
   "boxcolor" handler takes (nothing is saved back). A missing file changes nothing. */
void boxcolor_init(void);
/* Sets entry index (1 to 15; 0 and larger ones are ignored) to rgb; a non-zero save writes the whole file. */
void boxcolor_setcolor(long index, const unsigned short *rgb, long save);
/* Copies entry index (0 to 15) into rgb, posting the bug-channel line the old interface posted. An index out
   of the table is refused: posted as an error, rgb left. Answers 0, or -1 when refused. */
long box_getcolor(void *ignored, long index, unsigned short *rgb);
/* Copies global palette entry index (0 to 47) into rgb. Out of the table: refused as box_getcolor does. */
long palette_getcolor(void *ignored, long index, unsigned short *rgb);
/* The first box table index 0 to 15 whose entry is rgb in all three components; -1 when none is. */
long boxcolor_rgb2index(const unsigned short *rgb);
/* Writes the 16 entries as "plixboxcolors.txt" in the preferences folder (made when missing; nothing happens
   when it cannot be). */
void boxcolor_saveprefs(void);
/* The built-in table back in place (tests; nothing is written). */
void boxcolor_reset(void);

PLIX_EXTERN_C_END

#endif
