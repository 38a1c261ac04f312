/*
** The markup layout engine: the kernel class "layout" ("nobox") that parses one markup text (XML content,
** through expat) into the runs and links of a MarkupComponent's HypertextComponent. A layout object serves
** one parse: configure it, initparsing, parse, lay the host out, free it. Element definitions (element_new)
** belong to the table that holds them (OBJ_FLAG_MEMORY). Main thread only.
*/
#pragma once

#include "graphics/jgraphics_types.h"
#include "kernel/containers/hashtab.h"
#include "kernel/types.h"

class MarkupComponent;
struct _layout;
typedef struct _layout t_layout;

/* Bytes a layout buffer holds, its terminating NUL included. */
#define LAYOUT_BUFSIZE 2048
/* Longest element name matched (longer ones are cut at a character boundary). */
#define LAYOUT_MAXNAME 511

/* A defined element (one memory block). */
typedef struct _markupelement {
    symbol *name;
    symbol *format;       /* a C format with one %s */
    long link, bold, underline, italic;
    t_jrgba color;
    char hascolor;        /* 0 exactly when all four colour components are 0 */
} t_markupelement;

/* A new definition (sysmem memory block: the table that holds it frees it). */
t_markupelement *element_new(symbol *name, symbol *format, long link, long bold, long italic, long underline,
                             const t_jrgba *color);

/* Reads a colour string: one leading '#' skipped, then exactly six hex digits; anything else opaque black. */
t_jrgba markup_readcolor(const char *s);
/* A copy of text with & < > written as references (memory block the caller frees); null for null text. */
char *markup_escapedtext_util(const char *text);

void layout_initclass(void);
t_layout *layout_new(void);
void layout_free(t_layout *x);
void layout_setcomponent(t_layout *x, MarkupComponent *host);
void layout_setjustification(t_layout *x, long justification);
void layout_setinitialfont(t_layout *x, symbol *fontname, long size, const t_jrgba *color);
void layout_setlinkstyle(t_layout *x, long bold, long underline, const t_jrgba *color);
void layout_setbgcolor(t_layout *x, const t_jrgba *color);
void layout_initparsing(t_layout *x, const char *text, t_hashtab *elements);
/* Parses the whole wrapped text: non-zero on success. */
long layout_parse(t_layout *x);
/* After a parse: expat's current line and its error string (empty on success). */
long layout_errorline(t_layout *x);
const char *layout_errorstring(t_layout *x);
/* The wrapped text being parsed ("" before initparsing). */
const char *layout_wrappedtext(t_layout *x);
