/*
** The object palette: the box class "palettepopup" (in "box"). It builds a small locked patcher of icon boxes
** ("svgcolor"), one per object class of its description, in up to six categories whose names along the top
** switch the category shown on a click; hovering an icon shows the class's name, insertion key and one-line
** digest under the icons, and releasing the mouse on one asks the owner view to insert an object of that class
** ("insertincenter"). With a menu command it shows in a popup holder that follows the owner view; without one
** in an ordinary window. The same set-up makes the box class "webtest", which ignores every notice.
** Invariants: the patcher, its view and every box field are null or alive (the patcher's "free" notice clears
** them all) and the owner view is null or alive (its "free" notice clears it); the current category is below
** the category count (or 0 when there is none); no category holds an icon twice; the icons of other
** categories than the current one are parked off the canvas. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_PALETTE_PALETTEPOPUP_H
#define PLIX_UI_WINDOWS_PALETTE_PALETTEPOPUP_H

#include "kernel/containers/dictionary.h"
#include "kernel/types.h"
#include "patcher/patcher_records.h"

enum { PALETTEPOPUP_MAXCATEGORIES = 6 };

struct _linklist;

typedef struct _palettepopup {
    object ob;
    void *obex;
    t_jpatcher *patcher;   /* owned; freed with the palette, or once its popup is hidden */
    object *view;
    object *title, *description;
    object *separator, *underline;
    object *catnames[PALETTEPOPUP_MAXCATEGORIES];
    object *catscreens[PALETTEPOPUP_MAXCATEGORIES];   /* two or more categories only */
    double catx[PALETTEPOPUP_MAXCATEGORIES], catwidth[PALETTEPOPUP_MAXCATEGORIES];
    long rows, columns, width, height;
    struct _linklist *icons[PALETTEPOPUP_MAXCATEGORIES];   /* icon boxes; the lists do not free them */
    object *ownerview;
    t_dictionary *paletteinfo;   /* not owned: whoever supplies it keeps it alive while the palette lives */
    long catcount, current, mosticons;
    symbol *command;
    void *freer;   /* the queue element that frees the patcher; owned */
} t_palettepopup;

PLIX_EXTERN_C_BEGIN

/* Makes "palettepopup" and "webtest" in "box" (and the click screens and icon boxes it builds with). Later
   calls do nothing. */
void palettepopup_initclass(void);
/* Gives the palette what it shows and whom it serves: the owner view, the description and the menu command
   (each may be null). Takes effect at the next build. */
void palettepopup_setsource(t_palettepopup *x, object *ownerview, t_dictionary *description, symbol *command);
/* Builds the palette's patcher and shows it, with the menu command (popup) or without (window). */
void palettepopup_createwindow(t_palettepopup *x, symbol *command);
void palettepopup_layout(t_palettepopup *x, bool withnames);
void palettepopup_switchtocategory(t_palettepopup *x, long category);
void palettepopup_showcatintro(t_palettepopup *x, bool show);
/* The category the last palette showed (0 when none), kept for the next palette; reset for tests. */
long palettepopup_lastcategory(void);
void palettepopup_resetlastcategory(void);

PLIX_EXTERN_C_END

#endif
