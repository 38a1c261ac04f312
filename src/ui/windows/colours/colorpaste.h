/*
** Text pasted into the colour picker read as a colour: three or four numbers (red, green, blue and an
** optional alpha, each clamped to 0..1; a missing alpha is 1), or six hexadecimal digits RRGGBB (an optional
** "#" or "0x" before them; alpha 1). Blanks around the text are allowed, nothing else: any other text (a
** word, two numbers, a number that is not finite, digits past the six) is refused and the colour left alone.
** Plain function, no state; the text need not be terminated.
*/
#ifndef PLIX_UI_WINDOWS_COLOURS_COLORPASTE_H
#define PLIX_UI_WINDOWS_COLOURS_COLORPASTE_H

#include "graphics/jgraphics_types.h"

#include <cstddef>

/* Reads the length bytes of text as a colour into *out: true when it is one, false (and *out untouched) when
   it is not. */
bool colorpaste_parse(const char *text, size_t length, t_jrgba *out);

#endif
