/*
** The code box: the box class "codebox" that shows an editable program text inside a patcher box, one editor
** per view that shows it. It keeps the text (saved under "code" in the box dictionary), colours it by its
** "syntax", shows the annotations it is given, highlights ranges on request, and passes "compile" (its
** button, the editor's Ctrl+Return) to its owner: the language engine, an object outside this system that
** sets itself as owner with codebox_setowner. The text of the last edit in any view is the box's text.
** Main thread only.
*/
#ifndef PLIX_UI_CODEEDITOR_CODEBOX_CODEBOX_H
#define PLIX_UI_CODEEDITOR_CODEBOX_CODEBOX_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void codebox_initclass(void);
/* The object told "compile"; null: none. Ignored for an object that is no code box. */
void codebox_setowner(object *box, object *owner);
/* The box's stored text (after "updatecode"), or null. */
const char *codebox_getcode(object *box);

PLIX_EXTERN_C_END

#ifdef __cplusplus
class CodeBoxComponent;
/* The box's component in a view, or null. */
CodeBoxComponent *codebox_componentforview(object *box, object *view);
/* Called by a component when its document changes: that view holds the box's latest edit. */
void codebox_noteedit(object *box, CodeBoxComponent *component);
/* Whether the box is loading its text into a new view (edits then are no user's). */
bool codebox_isloading(object *box);
#endif

#endif
