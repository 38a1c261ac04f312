/*
** The user interface's half of the kernel's seams: the kernel's alerts; and, filled at the same time, the
** window layer's steps of the application's start-up and shutdown, and the files layer's path calls that image
** and SVG file loading in the drawing layer reach through its own record.
*/
#include "files/files.h"
#include "files/search/search.h"
#include "graphics/images/jimage_seams.h"
#include "kernel/seams.h"
#include "plix_startup.h"
#include "ui/alert.h"
#include "ui/windows/windows_startup.h"

namespace {

void alert_text(const char *text)
{
    ouchstring("%s", text);
}

} // namespace

static_assert(PATH_STYLE_SLASH == JGRAPHICS_PATH_STYLE_SLASH && PATH_TYPE_BOOT == JGRAPHICS_PATH_TYPE_BOOT,
              "image files ask the path layer for its names by its own values");
static_assert(MAX_PATH_CHARS == JGRAPHICS_MAX_PATH_CHARS, "image files hold the path layer's full names");

extern "C" void ui_fill_kernel_seams(void)
{
    g_kernel_uiseams.ouchstring = alert_text;
    g_kernel_uiseams.readerror = readerror;
    ui_windows_fill_seams(); // the application's start-up and shutdown steps of the window layer
    jgraphics_fileseams &f = g_jgraphics_fileseams;
    f.topathname = path_topathname;
    f.topotentialname = path_topotentialname;
    f.nameconform = path_nameconform;
    f.copytotempfile = path_copytotempfile;
    f.deletefile = path_deletefile;
    f.locatefile_extended = locatefile_extended;
}
