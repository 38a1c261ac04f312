/*
** The host sequencer's palette of 42 named default colours: each entry's name, colour (alpha 1) and the
** colour as text ("%0.6f %0.6f %0.6f %0.6f"). The table is constant data, made once on first use; every call
** runs on any thread. Indexes outside 0..41 answer the empty symbol, four zeros and the empty text.
*/
#ifndef PLIX_GRAPHICS_COLOUR_TARVIXCOLORS_H
#define PLIX_GRAPHICS_COLOUR_TARVIXCOLORS_H

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

enum { TARVIX_DEFAULT_COLOR_COUNT = 42 };

long tarvix_default_color_count(void);
/* The entry's name symbol, the empty symbol outside the table. */
symbol *tarvix_default_color_symbol(long index);
/* The entry's colour into *c (nothing for a null c), four zeros outside the table. */
void tarvix_default_color_rgba(t_jrgba *c, long index);
/* The entry's colour as text, the empty text outside the table; the text lives as long as the process. */
const char *tarvix_default_color_rgbastring(long index);

PLIX_EXTERN_C_END

#endif
