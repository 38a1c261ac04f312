/*
** The text-editor window object: the kernel class "jed" (namespace "nobox"), one document window (a "jwind")
** holding an editor frame (find bar, code editor with line numbers and annotations, status line). It opens
** and saves text files, finds, goes to a line, shows the errors a client gives it, hands a file to the
** external editor, remembers window positions by title, and colours by the syntax its file's suffix (or its
** owner) names. An editor may have an owner, the object that made it: the owner hears "edclose" with the
** final text and "eddidsave" after a save, and may take over saving, the syntax, the rectangles, the save
** dialog's types, the enabling of commands and any command. Main thread only.
*/
#ifndef PLIX_UI_CODEEDITOR_JED_JED_H
#define PLIX_UI_CODEEDITOR_JED_JED_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _binbuf;

/* Makes the class once (later calls do nothing), its two font preferences, and the code box class. */
void jed_initclass(void);
/* A new editor for owner (null: none); bit 0 of flags keeps the window hidden. Null when it cannot be made. */
object *jed_new(object *owner, long flags);
/* The open dialog, then jed_openfile with the file chosen. */
void jed_open(void);
/* Opens the file in a new editor (an old binary patcher as its message text): 0, or -1 when it cannot be
   read (the reader says why). */
long jed_openfile(const char *name, short path);
/* A new untitled editor showing the message text of the buffer. */
void jed_binbuf(struct _binbuf *b);

/* The syntax a file suffix gives (".cp" and ".cpp" C++, ".js", ".lua", ".kolvoexpr"; case matters), or the
   empty symbol. */
symbol *jed_syntaxforsuffix(const char *suffix);

/* Fills the seams of the layers below that open text windows (the loaders, the application's commands). */
void jed_fillseams(void);

PLIX_EXTERN_C_END

#ifdef __cplusplus
class JedFrameComponent;
class JedTextEditor;
/* The editor's window content and its current text editor (null for another object); for tests and the
   window's own components. */
JedFrameComponent *jed_getframe(object *x);
JedTextEditor *jed_gettexteditor(object *x);
#endif

#endif
