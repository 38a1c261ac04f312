/*
** The console's half of the seams of the layers below it: the kernel's posted lines become console rows, a
** posted dictionary is written as the console's dictionary text, a freed object leaves the console's rows,
** the application object's "tinge" and "showtinge" reach the boxes, and the patcher interface's start-up
** makes the console; the help of a class opens its help patcher.
*/
#include "console/console_startup.h"
#include "console/dictionary_text.h"
#include "console/helpopen.h"
#include "console/objectshow.h"
#include "console/plixwindow.h"
#include "console/postrow.h"
#include "app/appobject/appobject.h"
#include "kernel/objects/obex.h"
#include "objects/objects.h"
#include "kernel/seams.h"
#include "patcher/document/jpatcher_apiinit.h"

#include <cassert>

static_assert(POSTROW_POST == POSTLINE_POST && POSTROW_ERROR == POSTLINE_ERROR &&
                  POSTROW_WARNING == POSTLINE_WARNING && POSTROW_BUG == POSTLINE_BUG,
              "the kernel's kinds of posted line are the console's kinds of row");
static_assert(POSTROW_FLAGS_LINE == POSTLINE_FLAGS_LINE && POSTROW_FLAGS_DICTIONARY == POSTLINE_FLAGS_DICTIONARY,
              "the kernel's line flags are the console's row flags");

extern "C" void console_fill_kernel_seams(void)
{
    g_kernel_consoleseams.poststring = object_poststring;
    g_kernel_consoleseams.refname = postrow_refname;
    g_kernel_consoleseams.dictionary_stringify = dictionary_stringify;
    g_obex_seams.consolepurge = object_consolepurge;
    g_appobject_seams.classname_openhelp = classname_openhelp;
    g_pcontrol_seams.classname_openhelp = [](symbol *name) { classname_openhelp(name); };
    g_appobject_seams.object_show = object_show;
    g_appobject_seams.object_show_ifvisible = object_show_ifvisible;
    g_appobject_seams.plixwindowcontroller_clearall = plixwindowcontroller_clearall;
    const t_plixerr err = jpatcher_api_fill("plixwindow_initclass", plixwindow_initclass);
    assert(err == PLIX_ERR_NONE);
    (void)err;
}
