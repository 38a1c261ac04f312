/*
** The modal dialogs the rest of the system asks the user through: a line of text, a text edited over a box,
** a file to open, several files, a folder, a name to save under, a name with a password. Each call blocks in
** a modal loop until the user answers and gives the answer through its out-parameters; a cancelled dialog
** writes none of them (the file panels leave theirs as the native helpers do). While dialogs are suppressed
** (g_plix_testing_dialogsuppress) the text prompt answers 0 and the open, save and folder dialogs and the box
** editor -1 at once; the multiple-file panel and the name-and-password dialog still show.
** Main thread only (asserted in debug builds).
*/
#ifndef PLIX_UI_WINDOWS_DIALOGS_JDIALOG_H
#define PLIX_UI_WINDOWS_DIALOGS_JDIALOG_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;

/* A one-line prompt holding the default text. 1 when confirmed, *text a new UTF-8 block (sysmem_freeptr);
   0 when cancelled. */
long jdialog_showtext(const char *prompt, const char *deftext, long unused, char **text);

/* The box's text edited in the modal editor window next to the box on screen (the view, or the first view of
   the box's patcher when view is null). Flags bit 0: Return confirms (else it starts a new line). 0 when
   confirmed, *out (when out is given) a new UTF-8 block (sysmem_freeptr); -1 when cancelled or when no view
   shows the box. */
long jdialog_boxeditorwindow(object *box, object *view, const char *title, const char *text, long flags,
                             char **out);

/* The open panel titled by the prompt: 0 with the chosen file's name (MAX_FILENAME_CHARS), folder and type;
   1 when cancelled. A type count of 0 or less filters nothing. */
short jdialog_getfile(char *filename, short *path, t_fourcc *type, const t_fourcc *types, long ntypes,
                      short defpath, const char *unused, const char *prompt);
/* The panel that chooses several items: with ntypes 0 several files at once; otherwise one item, a file
   when the list holds a type other than 'fold', a folder when it holds 'fold' (either when both). 0 with *out
   a read-only list of t_native_fileresult (the caller frees it; null when none); 1 when cancelled. */
short jdialog_open_dialog_multi(struct _linklist **out, short defpath, const t_fourcc *types, long ntypes);
/* The multiple panel's mode for the types: 1 files, 2 folders, 4 several at once (cocoa_utils_
   openmultiplefiledialog's options). */
long jdialog_multimode(const t_fourcc *types, long ntypes);
/* The folder panel: 0 with the chosen folder's id; 1 when cancelled. */
short jdialog_choosefolder(short *path, short defpath);
/* The save panel over the types starting in defpath with defname (else the name in filename): 0 with the
   chosen name, folder and type; 1 when cancelled. */
short jdialog_savefile(char *filename, short *path, t_fourcc *type, const t_fourcc *types, long ntypes,
                       short defpath, const char *defname);

/* The name-and-password dialog: the buffers (either may be null) hold the texts shown first and receive the
   texts typed, each cut to fit its size (and at most 511 bytes) on a whole character; the remember flag (a
   byte, or null: no "Remember Me" toggle) starts and receives the toggle's state. 1 when confirmed; 0 when
   cancelled, nothing written. */
long jdialog_getnameandpasswordandremember(char *name, long namesize, char *password, long passwordsize,
                                           char *remember);
long jdialog_getnameandpassword(char *name, long namesize, char *password, long passwordsize);

/* The text cut to fit size bytes with its terminating zero (and at most 511 bytes before it), never in the
   middle of a character: the bytes copied, without the zero. Nothing written when size is 0 or less. */
long jdialog_copytext(char *out, long size, const char *text);

/* Fills the seams through which lower layers reach these dialogs and the file dialogs of filedialogs.h. */
void jdialog_fillseams(void);

PLIX_EXTERN_C_END

#endif
