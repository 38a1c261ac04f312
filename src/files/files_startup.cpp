/*
** The file layer's start-up: the file-format table is made and fills the path layer's seam of it, so file
** references, folder walks and type decisions ask the one table. File references decide ".qxo" and
** ".component" themselves before asking; the platform's package table gives those suffixes the same types
** (asserted here). File kinds hear of every registered suffix from the table's first entry on. The search
** module fills the seam of the lists and look-up, so path_init's start-up walks build real lists. The
** collective reader fills the seams of volumes, look-up and collective documents; the device-file reader
** fills the loaders' seams of device files. The file database has no module yet: its seam stays empty and
** answers "nothing".
** The named interface colours find their "themes" folder and walk it through the path layer.
** The classes of the file layer, the file object ("obfile") and the search-path mirror
** ("remoteplixpathsync"), are registered here; both set-ups run once.
*/
#include "files/files.h"
#include "files/search/search.h"
#include "files/search/search_private.h"
#include "graphics/themes/jcolor.h"
#include "platform/platform_packages.h"

#include <cassert>

namespace {

// The file-usage module reopens recent files through the loader.
object *usage_fileload(const char *name, short path)
{
    return static_cast<object *>(fileload(name, path));
}

} // namespace

extern "C" void files_startup(void)
{
    assert(platform_package_suffixtype(".qxo") == PLIX_FOURCC('i', 'L', 'a', 'X'));
    assert(platform_package_suffixtype(".component") == PLIX_FOURCC('A', 'U', 'p', 'i'));
    filekind_fill_formatseams(); // before the table's built-in entries, which register their kinds
    fileformat_init();
    fileformat_fill_pathseams();
    search_fill_pathseams();
    xpcoll_init();
    obfile_init();
    remoteplixpathsync_initclass();
    g_files_usageseams.fileload = usage_fileload;
    packages_fill_seams();
    devicefiles_fill_seams();
    g_jcolor_seams.path_getpath = path_getpath;
    g_jcolor_seams.path_openfolder = [](short path) -> void * { return path_openfolder(path); };
    g_jcolor_seams.path_foldernextfile = [](void *folder, t_fourcc *type, char *name, short flags) -> short {
        return path_foldernextfile(static_cast<t_pathfolder *>(folder), type, name, flags);
    };
    g_jcolor_seams.path_closefolder = [](void *folder) { path_closefolder(static_cast<t_pathfolder *>(folder)); };
}
