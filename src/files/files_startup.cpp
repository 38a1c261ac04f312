/*
** The file layer's start-up: the file-format table is made and fills the path layer's seam of it, so file
** references, folder walks and type decisions ask the one table. File references decide ".qxo" and
** ".component" themselves before asking; the platform's package table gives those suffixes the same types
** (asserted here). File kinds hear of every registered suffix from the table's first entry on. The
** collective reader, the search-path lists and the file database have no module yet: their seams stay
** empty and answer "nothing".
*/
#include "files/files.h"
#include "platform/platform_packages.h"

#include <cassert>

extern "C" void files_startup(void)
{
    assert(platform_package_suffixtype(".qxo") == PLIX_FOURCC('i', 'L', 'a', 'X'));
    assert(platform_package_suffixtype(".component") == PLIX_FOURCC('A', 'U', 'p', 'i'));
    filekind_fill_formatseams(); // before the table's built-in entries, which register their kinds
    fileformat_init();
    fileformat_fill_pathseams();
    assert(g_files_formatseams.ispackage && g_files_formatseams.filetype_foldertest && g_files_formatseams.filetype);
}
