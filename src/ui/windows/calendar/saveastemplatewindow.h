/*
** The save-as-template window: the kernel object "saveastemplatewindow" (in "box") that saves its owner view's
** patcher as a template. Its window is a small locked patcher of boxes: a label, the name field
** ("templatenamefield", a one-line text entry that tells its listeners "searchtext" with its text after each
** change and "return" when Return is pressed), the existing templates listed in a comment, and Cancel and Save
** (labels under click screens). Save, or Return in the field, saves through templates_savepatcher; a refused
** name (blank, with "/" or "..", or a leading ".") is said by name and the window stays, its text kept; a
** save closes it. Cancel, the window's own close or the owner going closes it without saving.
** Invariants: at most one window per owner view, in the table under its owner only while it lives; the
** patcher and every box field are null or alive; the name is never null. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_CALENDAR_SAVEASTEMPLATEWINDOW_H
#define PLIX_UI_WINDOWS_CALENDAR_SAVEASTEMPLATEWINDOW_H

#include "kernel/types.h"
#include "patcher/patcher_records.h"

typedef struct _saveastemplatewindow {
    object ob;
    void *obex;
    object *owner;        /* the patcher view whose patcher is saved */
    t_jpatcher *patcher;  /* the window's own patcher; owned */
    object *field;        /* the name field */
    object *savebutton;   /* the click screens over "Save" and "Cancel" */
    object *cancelbutton;
    object *valuesource;  /* the make-default choice; none in this window */
    symbol *name;         /* the template name typed so far (the empty symbol at first) */
    long makedefault;
    char freeing;
    void *closer;         /* the queue element that frees the window; owned */
    void (*saved)(void);  /* told after each save; may be null */
} t_saveastemplatewindow;

PLIX_EXTERN_C_BEGIN

/* Makes "saveastemplatewindow" and "templatenamefield". Later calls do nothing. */
void saveastemplatewindow_initclass(void);
/* Opens the save-as-template window of an owner patcher view (the one it has already, or the window whose own
   view the owner is, is brought to the front);
   saved (may be null) is called after each template written. Answers the window, or null when none could be
   made. */
t_saveastemplatewindow *saveastemplatewindow_show(object *owner, void (*saved)(void));
/* The owner view's window, or null. */
t_saveastemplatewindow *saveastemplatewindow_find(object *owner);
/* Saves the owner's patcher under the name typed; 0 when written (the window then closes), else non-zero after
   an error naming the refused name. */
long saveastemplatewindow_save(t_saveastemplatewindow *x);

PLIX_EXTERN_C_END

#endif
