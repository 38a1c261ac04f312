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

/* The selection info of the view, filled by the canvas at most once per event context (each time outside
   one); all zero without a canvas. Valid until the next call. */
const struct _pvselinfo *patcherview_updateselectioninfo(t_patcherview *x);
/* Whether a text editor other than a box's text field has the keyboard (or a modal component blocks the
   canvas): the edit commands then leave the patcher alone. */
long patcherview_texteditor_focused(t_patcherview *x);
/* The box of the canvas's focused box component; in an unlocked view only one that keeps the focus
   ("unlockedinteraction_continuousfocus"). Null when none. */
t_jbox *patcherview_focusedbox_for_menu_enablers(t_patcherview *x);
/* With a focused box: *handled 1 and whether the box has method m (null m: 0). Without: *handled 1 in a
   locked view (answer 0), 0 in an unlocked one. */
long patcherview_focusedbox_menu_enable(t_patcherview *x, symbol *m, long *handled);
/* The edit commands' enabling ("cut", "copy", "copycompressed", "paste", "clr", "dup"): 1, 0, or -1 when
   this does not decide (another command, or paste's clipboard contents). */
long patcherview_edit_enable(t_patcherview *x, symbol *command);

PLIX_EXTERN_C_END

#endif
