/*
** The commands a patcher view performs and how they reach it: the registered edit commands with their
** enablers, the window commands (edit mode, presentation, select all, undo, redo, zoom, save), the routing
** to the window's main view or the view's owner, and the answers to the menus' and toolbars' questions.
** The view's message table names these handlers. Main thread.
*/
#ifndef PLIX_UI_PATCHERVIEW_COMMANDS_PATCHERVIEW_COMMANDS_H
#define PLIX_UI_PATCHERVIEW_COMMANDS_PATCHERVIEW_COMMANDS_H

#include "ui/patcherview/view/patcherview.h"

class TingeComponent;

PLIX_EXTERN_C_BEGIN

struct _jmenu;
struct _jcommand;
struct _dictionary;

/* Registers a command of the view class: the name becomes a method running the command dispatch, with the
   handler and the enabler recorded for it. Flags bit 0: the command runs on the window's main view. */
void patcherview_addcommand(plixclass *c, method handler, method enabler, const char *name, long flags);
/* The view class's commands (the edit commands, the mapping and sidebar commands). */
void patcherview_registercommands(plixclass *c);
/* The flags a command was registered with (0 for none). */
long patcherview_commandflags(symbol *command);
/* The view a command runs on: the window's main view for a command with flags bit 0, else x. */
t_patcherview *patcherview_targetforcommand(t_patcherview *x, symbol *command);
/* The command dispatch: dropped (non-zero) while the patcher's controller has a transaction open; else the
   target's owner runs its method of that name first (its "activeview" the target for the call), and the
   view's own handler runs when there is no such method, or it failed or left *rv at 0. */
t_plixerr patcherview_docommand(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
/* "command": the first atom names the command, the rest are its arguments. */
void patcherview_command(t_patcherview *x, symbol *s, long argc, atom *argv);
/* Any other message: a command by name, through the dispatch. */
void patcherview_anything(t_patcherview *x, symbol *s, long argc, atom *argv);
/* A window command the view performs itself; one it does not posts "<command>: not available yet". */
void patcherview_windowcommand(t_patcherview *x, symbol *s, long argc, atom *argv);
/* Whether a command is enabled: the target's owner when it answers ("updatecommand" with a flag it sets),
   else the registered enabler, else the window commands' answer (1, 0, or -1 for no change). */
long patcherview_commandenable(t_patcherview *x, symbol *command);
long patcherview_windowcommand_enable(t_patcherview *x, symbol *command);
/* The "updatecommand" message: patcherview_commandenable; "edit" toggles edit mode. */
void *patcherview_updatecommand(t_patcherview *x, symbol *name, t_atom_long *spare);

/* The edit mode and presentation commands ("lock", "presentation"): always on, and each sets its menu check
   mark from the view's state (Edit Mode while unlocked, Presentation while presenting). */
long patcherview_mode_enable(t_patcherview *x, symbol *command);
/* "presentation" as a command (a menu's, a shortcut's): switches the view's presentation on or off, whatever
   the atoms (a menu sends its item's id). The "presentation" attribute still sets the state it is given. */
t_plixerr patcherview_presentation_command(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);

/* The enabler for commands of other modules that are always off. */
long patcherview_donothing_enabler(t_patcherview *x, symbol *command);
t_plixerr patcherview_donothing_command(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
/* A registered command whose feature is not built: posts "<command>: not available yet", answers an error. */
t_plixerr patcherview_notavailable_command(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
/* The registered edit commands' enablers (1 or 0). */
long patcherview_copy_enable(t_patcherview *x, symbol *command);
long patcherview_cut_enable(t_patcherview *x, symbol *command);
long patcherview_dup_enable(t_patcherview *x, symbol *command);
long patcherview_clear_enable(t_patcherview *x, symbol *command);
/* Off with a text editor focused; while a box text is edited, on for plain text that is not boxes; else a
   focused box decides ("bpaste"), else on when the clipboard holds patcher text or boxes. */
long patcherview_paste_enable(t_patcherview *x, symbol *command);
/* On with boxes selected that are all of one class (the command's generated items rebuilt for this view);
   else off with its generated items removed. */
long patcherview_transform_enable(t_patcherview *x, symbol *command);
/* The reference item's enabling and menu text for the label (see the implementation's steps). */
long patcherview_referenceitem_enable(t_patcherview *x, symbol *command, const char *label);
/* "reference_enable": the reference item with the label "Reference". */
void *patcherview_reference_enable(t_patcherview *x, symbol *command);
/* "listparents": the parent patchers, top first, as generated items of the command (value: the level, 0 for
   the direct parent), then a separator; nothing for a top-level patcher. */
void *patcherview_listparents(t_patcherview *x, struct _jmenu *menu, struct _jcommand *command);
/* Whether the toolbar shows command c for this view's patcher (v 0: only the patcher kind's groups). */
long patcherview_toolbarcommand_visible(t_patcherview *x, symbol *c, long v);
void *patcherview_toolbarcommandvisible(t_patcherview *x, symbol *c, t_atom_long v);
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
/* With a focused box: *handled 1 and the box's answer to "menuitem_enable" with m when it has that method,
   else whether it has method m (null m: 0). Without: *handled 1 in a locked view (answer 0), 0 in an
   unlocked one. */
long patcherview_focusedbox_menu_enable(t_patcherview *x, symbol *m, long *handled);
/* The edit commands' enabling ("cut", "copy", "copycompressed", "paste", "clr", "dup"): 1, 0, or -1 when
   this does not decide (another command, or paste's clipboard contents). */
long patcherview_edit_enable(t_patcherview *x, symbol *command);

/* Shows the boxes the atoms name (boxes, box ids, or objects held by boxes): their span is scrolled into view
   (reveal, animated or not) and, with tinge, tinted; a box that takes "tingeaction" over (args: its argument
   atom, or null) is left out. Answers the tint when it is kept (tinge and keep), else null. */
TingeComponent *patcherview_showboxes(t_patcherview *x, long count, atom *boxes, atom *args, long reveal,
                                      long animate, long tinge, long keep);
/* "tinge" (count, boxes, arguments, reveal, animate, keep) and "fadetinge" (a kept tint, when: below 0 at
   once, else fading from now). */
void *patcherview_tinge(t_patcherview *x, t_ptr_int count, atom *boxes, atom *args, t_ptr_int reveal,
                        t_ptr_int animate, t_ptr_int keep);
void *patcherview_fadetinge(t_patcherview *x, void *tinge, t_ptr_int when);
/* A new object box at canvas (x, y), (0, 0) standing for the centre of the visible canvas, opened for typing
   without text; the box, or null. */
t_jbox *patcherview_newobjectbox(t_patcherview *x, double px, double py);
/* An object box at the point, opened for typing with the first atom's text (none: empty), its name completion
   list shown when autocomplete is on; the box, or null. */
t_jbox *patcherview_inserttextobj_autocomplete(t_patcherview *x, long argc, atom *argv, t_pt point,
                                               long autocomplete);
/* Makes the box the dictionary describes through the editing controller, as a user's new box (undoable, opened
   for typing; joined to the selection with patching mechanics and Shift held). The dictionary stays the
   caller's. */
void patcherview_doinsert(t_patcherview *x, struct _dictionary *box);
/* "listboxgeneralhelp": one generated item of the command per general help file of the box. */
void *patcherview_listboxgeneralhelp(t_patcherview *x, t_jbox *box, struct _jmenu *menu,
                                     struct _jcommand *command);
/* "updatevisibletoolbarcommands": each of the frame's four toolbars lays its items out again. */
void *patcherview_updatevisibletoolbarcommands(t_patcherview *x);

PLIX_EXTERN_C_END

#endif
