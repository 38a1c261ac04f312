/*
** The style menu of a box's or a patcher's `style` attribute as a popup menu (exported for plug-ins; the
** inspector's menu cell calls it with item-number bits 0). Choosing an item: style_handlemenu.
*/
#ifndef PLIX_UI_SERVICES_POPUP_STYLEMENU_H
#define PLIX_UI_SERVICES_POPUP_STYLEMENU_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _jpopupmenu t_jpopupmenu;

/* A new popup menu the caller destroys, or null without an object; *row and *section give the marked item's
   row (separators and headers counted, -1 for none) and section. An object with no style anywhere gets an
   empty menu. */
t_jpopupmenu *style_getmenu(object *obj, symbol *current, long bits, long *row, long *section);

PLIX_EXTERN_C_END

#endif
