/*
** The file layer's start-up: the file-format table is made and fills the path layer's seam of it, so file
** references, folder walks and type decisions ask the one table. The collective reader, the search-path
** lists and the file database have no module yet: their seams stay empty and answer "nothing".
*/
#include "files/files.h"

#include <cassert>

extern "C" void files_startup(void)
{
    fileformat_init();
    fileformat_fill_pathseams();
    assert(g_files_formatseams.ispackage && g_files_formatseams.filetype_foldertest && g_files_formatseams.filetype);
}
