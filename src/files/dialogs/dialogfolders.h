/*
** The folder each kind of file dialog last used, under the dialog's four-character key ('mopn' the open
** command, 'msav' save as of a patcher window ...): a dialog starts where the last one of its kind ended.
** Invariants: one record per key; main thread only (dialogs run there).
*/
#ifndef PLIX_FILES_DIALOGS_DIALOGFOLDERS_H
#define PLIX_FILES_DIALOGS_DIALOGFOLDERS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Remembers the folder for the key (its record made when missing); `cancelled` marks a dialog cancelled. */
void fileutils_savedialogpath(t_fourcc key, short path, long cancelled);
/* 0 and the folder remembered for the key; -1 (path untouched) when the key has none. */
long fileutils_getdialogpath(t_fourcc key, short *path);

PLIX_EXTERN_C_END

#endif
