/*
** Placeholder boxes: "jbogus", the bare object an object box holds when its text made nothing, and
** "juibogus", the box that stands in for a user-interface class that failed to load. A placeholder keeps the
** whole box dictionary it was made from and writes it back unchanged, except for what was edited since.
** Ports are made on demand, up to JBOGUS_MAXPORTS. Main thread only.
*/
#ifndef PLIX_PATCHER_PLACEHOLDER_H
#define PLIX_PATCHER_PLACEHOLDER_H

#include "patcher/patcher.h"

#include <stddef.h>

PLIX_EXTERN_C_BEGIN

struct _jgraphics;
struct juibogus_saved;

/* The most inlets or outlets a placeholder makes on demand: a cord naming a port beyond it (a damaged file)
   is refused instead of growing the box without bound. */
#define JBOGUS_MAXPORTS 1024

/* The "juibogus" record: the box header, then the class that failed to load. */
typedef struct _juibogus {
    t_jbox j_box;
    symbol *j_realclass;             /* null until the dictionary names it */
    struct juibogus_saved *j_saved;  /* the dictionary as read, and what the box looked like once made; owned */
} t_juibogus;

/* Services of the graphics engine and the patcher view that placeholders paint with, filled by their owners
   when they start. An empty entry means the engine is absent: nothing is drawn, colours keep their
   fallbacks, and text measures as 0 by 0 (so it always fits). */
typedef struct placeholder_seams {
    struct _jgraphics *(*view_get_jgraphics)(object *view);           /* patcherview_get_jgraphics */
    /* jcolor_getcolor: fills first (and second, when the colour has one); 0 when the name is defined. */
    long (*jcolor_getcolor)(symbol *name, t_jrgba *first, t_jrgba *second);
    void (*rectangle)(struct _jgraphics *g, double x, double y, double w, double h);
    void (*stroke)(struct _jgraphics *g);
    void (*set_source_jrgba)(struct _jgraphics *g, const t_jrgba *c);
    void (*diagonal_line_fill)(struct _jgraphics *g, double spacing, double x, double y, double w, double h);
    void (*select_font_face)(struct _jgraphics *g, const char *name, long slant, long weight);
    void (*set_font_size)(struct _jgraphics *g, double size);
    void (*text_measure)(struct _jgraphics *g, const char *text, double *width, double *height);
    /* A text layout of the text in the font, set in the rectangle with the justification and layout flags,
       coloured and drawn (jfont_create, jtextlayout_set, jtextlayout_settextcolor, jtextlayout_draw). */
    void (*textlayout_draw)(struct _jgraphics *g, const char *text, const char *fontname, double size, long slant,
                            long weight, double x, double y, double w, double h, const t_jrgba *color,
                            long justification, long flags);
    symbol *(*systemfont_name)(void);                                  /* empty: "DejaVu Sans" */
} placeholder_seams;
extern placeholder_seams g_placeholder_seams;

/* Assistance texts are at most this long, the terminating zero included. */
#define ASSIST_TEXT_SIZE 512

/* The box dictionary jbox_quickref_makeobject makes, and in edittext (size bytes) the quoted text whose
   "$" arguments the view selects; edittext is empty when nothing is to be edited. Null for a null box or
   symbol. The caller frees the dictionary. */
struct _dictionary *jbox_quickref_dictionary(t_jbox *b, object *view, long inletnum, symbol *s, char *edittext,
                                            size_t size);

PLIX_EXTERN_C_END

#endif
