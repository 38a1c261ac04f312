/*
** The window commands a patcher view performs (edit mode, presentation, select all, undo, redo, zoom, save)
** and its answer to the menus' enabling query. The view's message table names these handlers. Main thread.
*/
#ifndef PLIX_UI_PATCHERVIEW_COMMANDS_PATCHERVIEW_COMMANDS_H
#define PLIX_UI_PATCHERVIEW_COMMANDS_PATCHERVIEW_COMMANDS_H

#include "ui/patcherview/view/patcherview.h"

PLIX_EXTERN_C_BEGIN

/* A window command by name; one this view does not perform posts "<command>: not available yet". */
void patcherview_anything(t_patcherview *x, symbol *s, long argc, atom *argv);
/* Enabled state of a command for the menus (1, 0, or -1 for no change); "edit" toggles edit mode. */
void *patcherview_updatecommand(t_patcherview *x, symbol *name, t_atom_long *spare);
/* Unlocked: selects every box and cord the view shows; locked: nothing. */
void patcherview_selectall(t_patcherview *x);

PLIX_EXTERN_C_END

#endif
