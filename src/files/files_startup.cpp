/*
** The file layer's start-up: the file-format table is made, so file references, folder walks and type
** decisions ask the one table. File references decide ".qxo" and ".component" themselves before asking;
** the platform's package table gives those suffixes the same types (asserted here). File kinds hear of every
** registered suffix from the table's first entry on. The file database has no module yet: its seam stays
** empty and answers "nothing".
** The named interface colours find their "themes" folder and walk it through the path layer.
** The classes of the file layer, the file object ("obfile"), the search-path mirror ("remoteplixpathsync")
** and the packages' compressed files, are registered here; each set-up runs once.
*/
#include "files/files.h"
#include "files/search/search.h"
#include "files/search/search_private.h"
#include "files/packages/packages_private.h"
#include "graphics/themes/jcolor.h"
#include "platform/platform_packages.h"

#include <cassert>

extern "C" void files_startup(void)
{
    assert(platform_package_suffixtype(".qxo") == PLIX_FOURCC('i', 'L', 'a', 'X'));
    assert(platform_package_suffixtype(".component") == PLIX_FOURCC('A', 'U', 'p', 'i'));
    fileformat_init();
    xpcoll_init();
    obfile_init();
    remoteplixpathsync_initclass();
    plixzlib_initclass();
    g_jcolor_seams.path_getpath = path_getpath;
    g_jcolor_seams.path_openfolder = [](short path) -> void * { return path_openfolder(path); };
    g_jcolor_seams.path_foldernextfile = [](void *folder, t_fourcc *type, char *name, short flags) -> short {
        return path_foldernextfile(static_cast<t_pathfolder *>(folder), type, name, flags);
    };
    g_jcolor_seams.path_closefolder = [](void *folder) { path_closefolder(static_cast<t_pathfolder *>(folder)); };
}
