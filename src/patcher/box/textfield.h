/*
** The text field of a box, as the box code uses it: a seam record the patcher view fills with its own text
** field later, and the calls boxes make through it. An empty entry answers the documented "nothing"
** (no text, no lines, not editing). Until the view registers, the stand-in class "textfield" (nobox, made
** with the box as its one argument) fills the record and measures headlessly. Main thread.
*/
#ifndef PLIX_PATCHER_BOX_TEXTFIELD_H
#define PLIX_PATCHER_BOX_TEXTFIELD_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

/* Low three bits of a text field's justification. */
enum { TEXTFIELD_JUST_LEFT = 1, TEXTFIELD_JUST_RIGHT = 2, TEXTFIELD_JUST_CENTER = 4, TEXTFIELD_JUST_MASK = 7 };

typedef struct textfield_seams {
    void (*settext)(object *tf, const char *text);
    const char *(*gettext)(object *tf);                     /* valid until the text changes */
    void (*settextcolor)(object *tf, const t_jrgba *c);
    void (*gettextcolor)(object *tf, t_jrgba *c);
    void (*setjustification)(object *tf, long j);
    long (*getjustification)(object *tf);
    long (*isediting)(object *tf);
    long (*getuseellipsis)(object *tf);
    void (*textchanged)(object *tf);                        /* the edited text must be re-read */
    /* In: the box size to lay out in; out: the laid-out size, the line count, and the least width that keeps
       every word whole and the least height (one line), margins included. */
    void (*getlayoutinfo)(object *tf, long wrap, double *width, double *height, long *lines, double *minwidth,
                          double *minheight);
    /* Resizes the box's rectangle which to fit the text, its width between minwidth and maxwidth. */
    void (*sizeboxtofittext)(object *tf, symbol *which, double minwidth, double maxwidth);
    /* Of the view and the graphics engine, used by box text fitting: the widest a box may grow in a view
       (empty: 600), and the name of a legacy font number (empty: none). */
    double (*maxonscreenwidth_forview)(t_jbox *b, object *view);
    symbol *(*fontinfo_getname)(long number);
    /* The graphics layer's text measurement (graphics/fonts/textmeasure.h), filled when it starts: text laid
       out in a font (empty: zero size, no lines) and the font's height over its point size (empty: 0, the
       size is taken as it stands). */
    void (*textmeasure_layout)(const char *fontname, double size, long face, const char *text, long wrap,
                               double width, t_textmeasure *out);
    double (*textmeasure_heighttocharheightratio)(const char *fontname, double size);
} textfield_seams;
extern textfield_seams g_textfield_seams;

void textfield_settext(object *tf, const char *text);
const char *textfield_gettext(object *tf);                  /* "" when none */
void textfield_settextcolor(object *tf, const t_jrgba *c);
void textfield_gettextcolor(object *tf, t_jrgba *c);        /* untouched when none */
void textfield_setjustification(object *tf, long j);
long textfield_getjustification(object *tf);
long textfield_isediting(object *tf);
long textfield_getuseellipsis(object *tf);
void textfield_textchanged(object *tf);
/* Without a text field the sizes are left as given and lines, minwidth and minheight are 0. */
void textfield_getlayoutinfo(object *tf, long wrap, double *width, double *height, long *lines, double *minwidth,
                             double *minheight);
void textfield_sizeboxtofittext(object *tf, symbol *which, double minwidth, double maxwidth);

/* ---- The stand-in ---- */
/* Registers the class "textfield" in "nobox" and fills g_textfield_seams (entries already set are kept);
   once, from the patcher start-up. */
void textfield_standin_setup(void);
/* Stand-in state the view will own: the editing flag and "useellipsis". */
void textfield_standin_setediting(object *tf, long editing);
void textfield_standin_setuseellipsis(object *tf, long on);
long textfield_standin_textchangedcount(object *tf);        /* "textchanged" heard so far */

PLIX_EXTERN_C_END

#endif
