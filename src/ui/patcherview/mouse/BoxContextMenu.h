/*
** The locked-mode context menu of a box on screen: the items the box lists, in a popup menu just below the
** box's component (at the pointer when the box has none under it), in the system font at 10.5 points and the
** colours the box gives. Main thread only; the menu runs modally and answers the chosen item.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOUSE_BOXCONTEXTMENU_H
#define PLIX_UI_PATCHERVIEW_MOUSE_BOXCONTEXTMENU_H

#include "patcher/patcher_boxes.h"

/* The menu as the box header asks for it (the "popup" seam): the chosen item's number from 1, or 0. */
long boxcontextmenu_popup(t_jbox *b, object *view, long count, const t_jbox_menuitem *items, const t_jrgba *colours);
/* Fills the box header's menu seam with boxcontextmenu_popup (at the ui start-up). */
void boxcontextmenu_fillseams();

#endif
