/*
** The file-manager reveal component: the class "workspace" of the "nobox" namespace, made by name with no
** arguments, whose message "revealinfinder" (path id, file name) shows a folder, or a file of it selected, in
** the desktop's file manager, and "open" opens a file in a program. Callers make one, send a message once and
** free it.
*/
#ifndef PLIX_APP_REVEAL_REVEAL_H
#define PLIX_APP_REVEAL_REVEAL_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _workspace_reveal {
    object r_ob;
} t_workspace_reveal;

/* Registers "workspace" in "nobox" once (later calls do nothing); 0. Main thread, at start-up. */
long workspace_reveal_initclass(void);

/* "revealinfinder": path is a folder's path id in a pointer-sized argument; name is empty (or null) for the
   folder itself, else a file in it, shown selected. Answers 0 when the file manager or its fallback was
   reached, -1 when the folder is unknown or nothing could be started. Posts nothing. */
t_ptr_int workspace_reveal_revealinfinder(t_workspace_reveal *x, t_ptr_int path, const char *name);
/* "open" (path id, file name, program symbol or null): opens the file with the program (the preference
   "externaleditor"; empty: the desktop's choice). 0 when started, -1 otherwise. Posts nothing. */
t_ptr_int workspace_reveal_open(t_workspace_reveal *x, t_ptr_int path, const char *name, symbol *program);

PLIX_EXTERN_C_END

#endif
