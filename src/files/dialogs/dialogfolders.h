/*
** The folder each kind of file dialog last used, under the dialog's four-character key ('mopn' the open
** command, 'msav' save as of a patcher window ...): a dialog starts where the last one of its kind ended.
** The preferences keep them between runs (app/prefs/dialogpaths.cpp) by their keys' text and full names.
** Invariants: one record per key; main thread only (dialogs run there).
*/
#ifndef PLIX_FILES_DIALOGS_DIALOGFOLDERS_H
#define PLIX_FILES_DIALOGS_DIALOGFOLDERS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Remembers the folder for the key (its record made when missing); `cancelled` marks a dialog cancelled,
   whose folder is kept for this run only and never replaces a folder a dialog of the key chose before. */
void fileutils_savedialogpath(t_fourcc key, short path, long cancelled);
/* 0 and the folder remembered for the key; -1 (path untouched) when the key has none. */
long fileutils_getdialogpath(t_fourcc key, short *path);
/* The key of a key's text: at most its first four characters, padded with spaces, the first in the high byte. */
t_fourcc fileutils_dialogkey(const char *text);
/* Remembers the folder of the full name under the key of the text (fileutils_dialogkey), not cancelled. 0; -1 (nothing remembered) for an empty key or a name that is no folder. */
long fileutils_setdialogpath(const char *key, const char *folder);
/* The index-th record in the order the keys were first used: 0 with its key, folder and cancelled mark;
   -1 past the last. */
long fileutils_dialogpathat(long index, t_fourcc *key, short *path, long *cancelled);
/* Forgets every record (a fresh start, for the tests). */
void fileutils_cleardialogpaths(void);

PLIX_EXTERN_C_END

#endif
