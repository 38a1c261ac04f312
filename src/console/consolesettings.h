/*
** The console's settings kept for the whole process and saved as its preferences: where the standalone
** window goes, the font of console views, and the drain's chunk and the post queue's size. The setters are
** the preferences' own rules: a refused value leaves the setting as it was and answers -1.
** Invariants: the rectangle is at least 100 by 100; the size is above 0; the font name is never empty; the
** chunk is at least POSTROW_CHUNKSIZE and the queue at least POSTROW_QUEUESIZE. Main thread.
*/
#ifndef PLIX_CONSOLE_CONSOLESETTINGS_H
#define PLIX_CONSOLE_CONSOLESETTINGS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The standalone window's rectangle: 730, 100, 575, 480 until one is set. */
void consolesettings_getrect(double out[4]);
/* Takes x, y, width and height; a width or height below 100 becomes 100. */
void consolesettings_setrect(const double r[4]);

/* The console font: "Arial" at 12 until set (views map the name to an installed family). */
struct symbol *consolesettings_fontname(void);
void consolesettings_setfontname(struct symbol *name);   /* null or the empty name leave it */
double consolesettings_fontsize(void);
t_plixerr consolesettings_setfontsize(double size);       /* -1 for a size of 0 or less */

/* The drain's chunk: -1 for a value below POSTROW_CHUNKSIZE, else the drain takes it. */
long consolesettings_chunksize(void);
t_plixerr consolesettings_setchunksize(long n);
/* The queue's size: -1 for a value below POSTROW_QUEUESIZE; a size that differs from the queue's resizes it
** (rows still queued are lost). */
long consolesettings_queuesize(void);
t_plixerr consolesettings_setqueuesize(long n);

/* Back to the start values (tests). */
void consolesettings_reset(void);

PLIX_EXTERN_C_END

#endif
