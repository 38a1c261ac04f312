/*
** The file dialogs callers name by a four-character key (open, save as, choose folder): each starts in the
** folder its key last used and remembers the folder chosen (files/dialogs/dialogfolders.h), with one-shot
** presets for the next dialog (starting folder, selected type) and kept texts (prompts, messages, the
** automatic suffix). Invariants: the key is cleared by the dialog that uses it, except a suppressed one, which
** answers as cancelled at once and leaves the key for the next; presets are consumed by the next dialog of
** their kind. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_DIALOGS_FILEDIALOGS_H
#define PLIX_UI_WINDOWS_DIALOGS_FILEDIALOGS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The key of the next dialog (0: none). Never put on a symbol's thing, where a message sent to the name
   would take the function for an object. */
void dialog_setkey(t_fourcc key);
/* The key set for the next dialog, 0 when none. */
t_fourcc dialog_getkey(void);

/* The open panel over the types (count 0 or less: every file). 0 with the name (MAX_FILENAME_CHARS), folder
   and type chosen; non-zero when cancelled or suppressed. */
short open_dialog(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count);
/* The save panel: name in (proposed) and out (MAX_FILENAME_CHARS), folder out, type in/out. A type list
   passed as the type in/out keeps its first type as the selection; else the type is the preset one or 0.
   A count of 0 or less is saveas_dialog without a type. 0 when a place was chosen; 1 when cancelled. */
short saveasdialog_extended(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count);
/* The plain save panel: without a type pointer over text files; with one over binary ('plxb', selected when
   *type is non-zero) and text files, *type then 2 for binary and 0 for text. 0 saved; 1 cancelled. */
short saveas_dialog(char *name, short *path, short *type);
/* The folder panel, starting in the folder remembered under 'fold'. 0 with the folder; 1 when cancelled. */
short getfolder(short *path);

/* Presets the next save panel's folder when force is set or the option to start in the document's folder
   is on. */
void saveasdialog_pathset(short path, short force);
/* Keep a copy of the text (null: none) and answer the copy kept. */
const char *open_promptset(const char *text);
const char *open_messageset(const char *text);
const char *saveas_promptset(const char *text);
const char *saveas_messageset(const char *text);
/* On (the default): a name typed without a suffix gets the first suffix of the type chosen. */
void saveas_autoextension(char on);
/* Presets the next save panel's selected type. */
void saveas_setselectedtype(t_fourcc type);

/* Forgets the key, the presets and the kept texts (a fresh start, for the tests). */
void filedialogs_reset(void);

PLIX_EXTERN_C_END

#endif
