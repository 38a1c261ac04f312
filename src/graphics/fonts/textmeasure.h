/*
** Headless text measurement for boxes: the size a text takes in a font, broken into lines at spaces to fit a
** width. The usual default font names ("Arial", the generic sans names, none) map to "DejaVu Sans" and the
** usual fixed-width ones to "DejaVu Sans Mono"; another name that is not installed takes the installed family
** the font configuration picks, else "DejaVu Sans". So a text measures the same on every machine. Any thread.
*/
#ifndef PLIX_GRAPHICS_TEXTMEASURE_H
#define PLIX_GRAPHICS_TEXTMEASURE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _textmeasure {
    double width;       /* the widest laid-out line */
    double height;      /* lines x line height; one line height for an empty text */
    long lines;         /* 0 for an empty text */
    double minwidth;    /* the widest word: no narrower width keeps every word whole */
    double lineheight;
} t_textmeasure;

/* The font name actually used for name (never null). */
const char *textmeasure_fontname(const char *name);
/* Lays text out in the font (face: 1 bold, 2 italic, 3 both; size in points). wrap 0: lines break only at
   line breaks; else also at spaces, so that a line stays within width where its words allow. */
void textmeasure_layout(const char *fontname, double size, long face, const char *text, long wrap, double width,
                        t_textmeasure *out);
/* The font's height (ascent plus descent) over its point size; 0 when size is not positive. */
double textmeasure_heighttocharheightratio(const char *fontname, double size);

PLIX_EXTERN_C_END

#ifdef __cplusplus
namespace juce {
class String;
}
/* The GUI library's string of UTF-8 text from anywhere (files, paste, peers): each byte that does not begin a
   well-formed sequence (overlong forms, surrogates and values past U+10FFFF included) stands as U+FFFD. Null
   gives the empty string. The library's own conversion must never see malformed text: it overruns. */
juce::String textmeasure_string(const char *utf8);
#endif

#endif
