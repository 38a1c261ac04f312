/*
** The box text field: the kernel class "textfield" (nobox) that holds, measures, fits, paints and saves the
** text of a box. It replaces the patcher's headless stand-in at the ui start-up and fills the box code's
** text field calls. Invariants: the text buffer is never null and holds at most capacity bytes before its
** NUL; the measurement cache is valid only while it holds a font. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_TEXTFIELD_H
#define PLIX_UI_PATCHERVIEW_TEXTFIELD_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

struct _jgraphics;

/* What the field asks of a patcher view. The view object fills these when it is built; an empty entry
   answers: no drawing context, unlocked, not in presentation, no visible rectangle. */
typedef struct textfield_viewcalls {
    struct _jgraphics *(*get_jgraphics)(object *view);
    long (*get_locked)(object *view);
    long (*get_presentation)(object *view);
    long (*getvisiblecanvasrect)(object *view, t_rect *out);   /* 0 when filled */
} textfield_viewcalls;
extern textfield_viewcalls g_textfield_viewcalls;

/* Registers "textfield" in "nobox" in place of the stand-in and fills g_textfield_seams; once. */
void textfield_setup(void);

/* The widest the box can be in the view without running past the visible canvas's right edge, less 5. */
double jbox_maxonscreenwidth_forview(t_jbox *b, object *view);

/* Methods of the class, called directly (object_method with these names) by boxes and views:
     "newtextlayout" (view, t_jtextlayout **)  "createfont" () -> t_jfont *   "paint" (view)
     "settext" (const char *) -> long          "appendtext" / "prependtext" (const char *) -> long
     "gettextptr" (char **, long *) -> long    "getptr" () -> char *          "getptr_forview" (view) -> char *
     "seteditview" (view)                      "textchanged" ()               "notify" (sender, msg, data)
     "getlayoutinfo" (long blanks, double *w, double *h, long *lines, double *onelinew, double *onelineh)
     "appendtodictionary" (t_dictionary *)
   Attribute changes reach the field's own "notify" as "attr_modified". */

PLIX_EXTERN_C_END

#endif
