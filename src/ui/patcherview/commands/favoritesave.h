/*
** The owner of a patcher frame's save-by-name strip when the selected boxes are saved as a snippet: the
** class "favoritesave" (nobox). It proposes "snippet-<class><serial>", saves the boxes under the entered name
** in the user's snippets folder and tells the strip what came of it (the reason when the save failed).
** Invariants: an owner lives from its making until the strip's "cleanup", which frees it; it keeps its own
** copy of the boxes and saves only those still in its view's patcher; no owner is made within 1,000 ms of
** the last one's disappearance. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_COMMANDS_FAVORITESAVE_H
#define PLIX_UI_PATCHERVIEW_COMMANDS_FAVORITESAVE_H

#include "kernel/types.h"

class PatcherViewFrame;
struct _patcherview;

/* The owner for the boxes (object atoms, copied) of the view, opened by the command; with a frame, its strip is
   shown at once. null within 1,000 ms of the last disappearance, or without boxes. */
object *favoritesave_new(struct _patcherview *view, PatcherViewFrame *frame, symbol *command, long count,
                         atom *boxes);
void favoritesave_initclass(void);
/* The serial number of the next proposed name (1 at first). */
long favoritesave_serial(void);
/* Forgets the last disappearance, so that an owner may be made at once. */
void favoritesave_resetdisappearance(void);

/* The command that saves the view's selected boxes as a snippet by name, and whether it may. */
t_plixerr patcherview_savesnippet(struct _patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
long patcherview_savesnippet_enable(struct _patcherview *x, symbol *command);

#endif
