/*
** The files layer's half of the kernel's seams: the kernel's file opening, naming and loading go to the
** path layer and the loader, through their public calls; class set-ups make the aliases of the name table,
** and the class loader is the one of creation by name.
*/
#include "files/path.h"
#include "files/plugins/plugins.h"
#include "kernel/seams.h"
#include "plix_startup.h"

static_assert(PATH_READ_PERM == SEAM_PATH_READ_PERM, "the kernel reads files with the path layer's permission");
static_assert(MAX_PATH_CHARS == SEAM_MAX_PATH_CHARS, "the kernel's full-name buffers hold the path layer's names");
static_assert(ARGPAD_COUNT == SEAM_ARGPAD_COUNT, "the kernel's padded argument lists hold what argpad gives");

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
    nametab_fill_kernelseams();
    plugins_fill_kernel_seams();
}
