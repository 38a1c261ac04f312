/*
** The file-browser panel's two small boxes. "browserlabel" is a one-line text (the category's label, the names
** of the view choices): "set" with atoms replaces the text; the attribute "textcolor" (four numbers) colours
** it; the font is the box's font name and size. It draws its text left-aligned and centred in its height,
** clipped to its rectangle, and takes no click (a click area laid over it gets the press). "browsermark" is
** the indicator beside a view choice: a ring in its "color", with a dot inside while "int" 1 has chosen it
** ("int" 0: none); it takes no click either.
** Invariants: the text is never null (the empty symbol at first); a mark's value is 0 or 1; every change of
** text, value or colour repaints the box. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_FILEBROWSER_BROWSERLABEL_H
#define PLIX_UI_WINDOWS_FILEBROWSER_BROWSERLABEL_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Registers "browserlabel" and "browsermark" in "box"; once. */
void browserlabel_initclass(void);
/* The label's text, or null when the object is no label. */
symbol *browserlabel_text(object *label);
/* The mark's value (0 or 1), or -1 when the object is no mark. */
long browsermark_value(object *mark);

PLIX_EXTERN_C_END

#endif
