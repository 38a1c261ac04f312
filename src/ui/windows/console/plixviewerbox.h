/*
** The console list as a box ("plixviewerbox", made from a dictionary): it owns one console view's model,
** gives every patcher view that shows it an event viewer component, keeps the console's thirteen colours as
** attributes linked to the theme's named colours, answers the model's colour and event questions, follows the
** console's "add" and "clear", offers the row context menu and tinges the object of the row under the mouse.
** Invariants: the model is the box's and goes with it; components are the views' and hold the model only
** weakly, so none paints or acts on a freed model or row; the box refers to its latest component by
** SafePointer; a context menu that comes back after the box, its rows or their posters went acts on nothing
** that went. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_CONSOLE_PLIXVIEWERBOX_H
#define PLIX_UI_WINDOWS_CONSOLE_PLIXVIEWERBOX_H

#include "console/postrow.h"
#include "kernel/types.h"

#include <vector>

class EventViewerComponent;
class PlixWindowEventViewerModel;
struct _plixwindowcontroller;

PLIX_EXTERN_C_BEGIN

void plixviewerbox_initclass(void);

PLIX_EXTERN_C_END

/* Whether the object is a viewer box. */
bool plixviewerbox_is(object *x);
PlixWindowEventViewerModel *plixviewerbox_getmodel(object *box);
/* The component of the latest view that asked, while it exists. */
EventViewerComponent *plixviewerbox_getcomponent(object *box);
void plixviewerbox_setcontroller(object *box, struct _plixwindowcontroller *controller);

/* With a component: hover row -1 and the list reads its rows again. */
void plixviewerbox_refresh(object *box);
/* Stores the font, gives it to the model in points, and lays the list out anew. */
void plixviewerbox_setfont(object *box, symbol *name, double size);
postrow *plixviewerbox_firstselected(object *box);
long plixviewerbox_numselectedrows(object *box);
/* The visible rows at the selected indices, ascending. */
std::vector<postrow *> plixviewerbox_makeselectedarray(object *box);
/* The visible rows whose poster is the object, in list order. */
std::vector<postrow *> plixviewerbox_selectbyreferent(object *box, object *poster);
/* The text form of the selected rows (a new block the caller frees with sysmem_freeptr), or null. */
char *plixviewerbox_getselectedtext(object *box);
void plixviewerbox_deleteselectedrows(object *box);
void plixviewerbox_selectallrows(object *box);
void plixviewerbox_reveal(object *box);
void plixviewerbox_scrolltoend(object *box);
/* The row context menu's choice, as a click on item 1 .. 5 would make it (the menu's own path, and tests). */
void plixviewerbox_contextchoice(object *box, postrow *row, long item);

#endif
