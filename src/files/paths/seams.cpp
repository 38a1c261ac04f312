/*
** The neighbours' seam records of the path layer, empty until their owners fill them at start-up.
*/
#include "files/paths/seams.h"

files_formatseams g_files_formatseams = {};
files_collseams g_files_collseams = {};
files_searchseams g_files_searchseams = {};
files_dbseams g_files_dbseams = {};
files_collsearchseams g_files_collsearchseams = {};
files_projectseams g_files_projectseams = {};
files_patcherseams g_files_patcherseams = {};
files_remoteseams g_files_remoteseams = {};
