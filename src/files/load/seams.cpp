/*
** The loaders' seam records: empty until their owners start, and an empty entry answers "nothing" (see
** files/load/seams.h).
*/
#include "files/load/seams.h"

files_loadbangseams g_files_loadbangseams = {};
files_editorseams g_files_editorseams = {};
files_loadpatcherseams g_files_loadpatcherseams = {};
files_documentseams g_files_documentseams = {};
