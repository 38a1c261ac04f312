/*
** The files layer's half of the kernel's seams: the kernel's file opening, naming and loading go to the
** path layer and the loader, through their public calls; class set-ups make the aliases of the name table,
** and the class loader is the one of creation by name. The dict object's file look-up, absolute paths and
** file watchers are the ones of this layer too; so are the names, temporary copies and search the drawing
** layer's image and SVG files reach through its record; at shutdown the reference pages are freed.
*/
#include "data/dictobject/dictobj_files.h"
#include "data/xml/xml.h"
#include "files/kinds/seams.h"
#include "files/load/seams.h"
#include "files/path.h"
#include "files/refpages/classinfo.h"
#include "files/search/search.h"
#include "files/plugins/plugins.h"
#include "files/watch/filewatcher.h"
#include "graphics/images/jimage.h"
#include "graphics/images/jimage_seams.h"
#include "graphics/surface/jsurface.h"
#include "kernel/seams.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/obex.h"

static_assert(PATH_READ_PERM == SEAM_PATH_READ_PERM, "the kernel reads files with the path layer's permission");
static_assert(MAX_PATH_CHARS == SEAM_MAX_PATH_CHARS, "the kernel's full-name buffers hold the path layer's names");
static_assert(ARGPAD_COUNT == SEAM_ARGPAD_COUNT, "the kernel's padded argument lists hold what argpad gives");
static_assert(PATH_STYLE_SLASH == JGRAPHICS_PATH_STYLE_SLASH && PATH_TYPE_BOOT == JGRAPHICS_PATH_TYPE_BOOT,
              "image files ask the path layer for its names by its own values");
static_assert(MAX_PATH_CHARS == JGRAPHICS_MAX_PATH_CHARS, "image files hold the path layer's full names");

namespace {

object *dictobj_watcher_new(object *owner, short path, const char *name)
{
    return reinterpret_cast<object *>(filewatcher_new(owner, path, name));
}

long dictobj_watcher_start(object *w)
{
    return filewatcher_start(reinterpret_cast<t_filewatcher *>(w));
}

} // namespace

extern "C" void files_fill_kernel_seams(void)
{
    kernel_fileseams &s = g_kernel_fileseams;
    s.opensysfile = path_opensysfile;
    s.createsysfile = path_createsysfile;
    s.deletefile = path_deletefile;
    s.overwritefile = path_overwritefile;
    s.setexistingfile = path_setexistingfile;
    s.topathname = path_topathname;
    s.namehasseparators = path_namehasseparators;
    s.argpad = argpad;
    s.fileload_unique = fileload_unique;
    // the dict object finds, names and follows its files through the search path and file watchers
    g_dictobj_seams.locatefile_extended = locatefile_extended;
    g_dictobj_seams.toabsolutesystempath = path_toabsolutesystempath;
    g_dictobj_seams.filewatcher_new = dictobj_watcher_new;
    g_dictobj_seams.filewatcher_start = dictobj_watcher_start;
    g_xmltree_fileseams.locatefile_extended = locatefile_extended;
    // Attribute access reads its transform defaults through the search path.
    g_attr_seams.locateanyfile = [](char *name, char *outname, short *path) -> short {
        return locateanyfile(name, outname, path);
    };
    /* the open dialog is filled in later by its owner: looked up at each call */
    g_xmltree_fileseams.open_dialog = [](char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                                         short count) -> long {
        return g_files_documentseams.open_dialog(name, path, type, typelist, count);
    };
    jgraphics_fileseams &g = g_jgraphics_fileseams;
    g.topathname = path_topathname;
    g.topotentialname = path_topotentialname;
    g.nameconform = path_nameconform;
    g.copytotempfile = path_copytotempfile;
    g.deletefile = path_deletefile;
    g.locatefile_extended = locatefile_extended;
    nametab_fill_kernelseams();
    plugins_fill_kernel_seams();
    // At shutdown the class-information cache frees the reference pages it holds.
    g_obex_seams.refpage_shutdown = refpage_classinfo_invalidate;
}
