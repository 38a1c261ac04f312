/*
** The colour swatches every colour selector shows: one process-wide table of 56 colours (components 0..1),
** built-in at start, replaced from "swatches.plixswatches" of the preferences folder (or the older
** "swatches.plixpref") when a selector first needs it, and written back at shutdown when a store or a load
** changed it. The file is JSON: {"swatches": [{"color": [r, g, b, a]}, ... 56 entries]}.
** Invariants: main thread only; the table always holds 56 entries; a file is read as data only (names and
** numbers), entries past the 56th are ignored and an entry without four numbers leaves its swatch; a file
** name from a user is a plain name in its folder; files are written whole (staged and renamed).
*/
#pragma once

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

enum { SWATCHES_COUNT = 56 };

/* Reads the preferences folder's swatches file once (later calls do nothing); sets the loaded flag. */
void swatches_init(void);
/* Reads a swatches file of a folder into the table: 0, or -1 (unreadable, not JSON, no "swatches" array,
   or a name that is not a plain file name). */
long swatches_read(const char *filename, short path);
/* Writes the table as a swatches file of a folder: 0, or the error. */
long swatches_write(const char *filename, short path);
/* Takes what a read swatches dictionary holds: 0, or -1 when it holds no "swatches" array with entries. */
long swatches_fromdictionary(struct _dictionary *d);
/* A new dictionary of the whole table, as the file holds it (the caller frees it). */
struct _dictionary *swatches_todictionary(void);
/* At shutdown: writes the preferences folder's file when the table changed. */
void swatches_shutdown(void);

/* The table: index 0 to 55 (others answer opaque black and store nothing). */
t_jrgba swatches_get(long index);
void swatches_set(long index, const t_jrgba *c);   /* sets the changed flag */
long swatches_changed(void);
void swatches_markchanged(void);
/* The built-in table back, flags cleared (tests). */
void swatches_reset(void);

PLIX_EXTERN_C_END
