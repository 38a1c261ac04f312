/*
** The console's half of the seams of the layers below it: the kernel's posted lines become console rows, a
** posted dictionary is written as the console's dictionary text, a freed object leaves the console's rows,
** the application object's "tinge" and "showtinge" reach the boxes, and the patcher interface's start-up
** makes the console; the help of a class opens its help patcher.
*/
#include "console/clue/jclue.h"
#include "console/console_startup.h"
#include "console/debugger/msgstack.h"
#include "console/debugger/plixdebug.h"
#include "console/debugger/wiretap.h"
#include "console/dictionary_text.h"
#include "console/helpopen.h"
#include "console/objectshow.h"
#include "console/plixwindow.h"
#include "console/postrow.h"
#include "app/appobject/appobject.h"
#include "kernel/objects/obex.h"
#include "kernel/ports/outlet.h"
#include "objects/objects.h"
#include "kernel/seams.h"
#include "kernel/services/post.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_document.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/document/jpatcher_apiinit.h"

#include <cassert>

static_assert(POSTROW_POST == POSTLINE_POST && POSTROW_ERROR == POSTLINE_ERROR &&
                  POSTROW_WARNING == POSTLINE_WARNING && POSTROW_BUG == POSTLINE_BUG,
              "the kernel's kinds of posted line are the console's kinds of row");
static_assert(POSTROW_FLAGS_LINE == POSTLINE_FLAGS_LINE && POSTROW_FLAGS_DICTIONARY == POSTLINE_FLAGS_DICTIONARY,
              "the kernel's line flags are the console's row flags");

/* The debugger: the outlets' entry points, the cords' watchpoints, the commands and their enablers. */
static void console_fill_debugger_seams()
{
    msg_stack_fillseams();
    g_post_seams.msg_debug_canstep = msg_debug_canstep;
    g_post_seams.msg_debug_autocontinue = msg_debug_autocontinue;
    g_post_seams.wiretap_redraw = wiretap_redraw;
    g_appobject_seams.msg_debug_canpause = msg_debug_canpause;
    g_appobject_seams.wiretap_count = wiretap_count;
    g_appobject_seams.msg_debug_command = msg_debug_command;
    g_jpatchercontroller_boxes_seams.debugger_holds = debugger_holds;
    g_jpatcher_seams.debug_setstat = debug_setstat;
    g_jpatcher_seams.debug_isenabled = debug_isenabled;
    g_jpatchline_seams.wiretap_new = wiretap_new_forcord;
    g_jpatchline_seams.wiretap_setflags = wiretap_setflags_object;
    g_jpatchline_seams.wiretap_getid = wiretap_getid;
    g_jpatchline_seams.wiretap_remove = wiretap_remove_andfree;
    const t_plixerr err = jpatcher_api_fill("wiretap_initclass", wiretap_initclass);
    assert(err == PLIX_ERR_NONE);
    (void)err;
}

/* The clue window: what the interface writes into it. */
static void console_fill_clue_seams()
{
    g_appobject_seams.jclue_writetext = jclue_writetext;
    g_jdataview_seams.jclue_writemessage = jclue_writemessage;
    g_jdataview_seams.jclue_clear = jclue_clear;
    const t_plixerr err = jpatcher_api_fill("jclue_initclass", jclue_initclass);
    assert(err == PLIX_ERR_NONE);
    (void)err;
}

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
    console_fill_debugger_seams();
    console_fill_clue_seams();
}
