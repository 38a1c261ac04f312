/*
** The drag list: the kernel object "draglist" (in "nobox") a box makes (owner, grid flag) to show a list of
** rows in its rectangle in each patcher view. It holds no items: the owner answers "getnumitems", paints each
** row ("paintitem": view, index, index, width, height, drawing through the view's current context) and hears
** each row's events: "itemmousedown", "itemmouseup", "itemmousemove", "itemmouseexit", "wantsmouseclick",
** "wantsmousedrag", "itemdragged", "itemdoubleclicked" and "itemclicked" (index, double pos[2] within the row,
** double *width, long *modifiers), "getcontextualmenu" (index, long *count, symbol ***texts; non-zero with a
** menu of count texts the owner keeps) then "contextualmenuresult" (index, chosen), "itemselected" (index or 0),
** "getitemhint" (index, symbol **text), "getdragdescription" (index, symbol **name, symbol **role; non-zero to
** drag) then "setname", "candropfiles" (index, count, atoms) and "dropfiles" (index, on-row flag, count, atoms),
** "item_acceptsdrag" (0, 0, drag) and "item_dragdrop" (on-row flag, index, drag); a non-zero answer to a drop
** rebuilds the rows. The owner's "bgcolor" and "elementcolor" colour the list. Made with the grid flag, each
** view also gets the classic thumbnail grid (PhotoGridComponent.h), which "showview" 1 shows instead.
** Invariants: the drag list knows a view's component only until that view frees it ("freepatcherview"), so
** "size", "refresh" and "showview" never reach a freed component; the row height is positive. Main thread.
*/
#ifndef PLIX_UI_WINDOWS_DRAGLIST_DRAGLIST_H
#define PLIX_UI_WINDOWS_DRAGLIST_DRAGLIST_H

#include "kernel/types.h"

class PlaylistComponent;
class PhotoGridComponent;
struct _draglist_views;

typedef struct _draglist {
    object ob;
    object *owner;
    object *view;                  /* the view of the last "newpatcherview" */
    char grid;                     /* a thumbnail grid besides the list was asked for */
    struct _draglist_views *views; /* owned: each view's list component, as safe pointers */
    double rowheight;
} t_draglist;

PLIX_EXTERN_C_BEGIN

/* Makes "draglist" in "nobox". Later calls do nothing. */
void draglist_initclass(void);
/* The list component of a view, or null (none made, or freed with its view). */
PlaylistComponent *draglist_component(t_draglist *x, object *view);
/* The thumbnail grid of a view (with the grid flag), or null. */
PhotoGridComponent *draglist_grid(t_draglist *x, object *view);

PLIX_EXTERN_C_END

#endif
