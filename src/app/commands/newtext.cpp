/*
** "newtext", "runtime_newtext" and "openastext": text windows, which the user interface makes (its seams of
** the application object). Main thread.
*/
#include "app/commands/app_commands.h"

#include "kernel/services/eventcontext.h"
#include "kernel/threads/systhread.h"

#include <cassert>

PLIX_EXTERN_C_BEGIN

void plix_newtext(t_plix *, symbol *, long, atom *)
{
    assert(systhread_ismainthread());
    g_appobject_seams.text_new();
}

void plix_openastext(t_plix *, symbol *, long, atom *)
{
    assert(systhread_ismainthread());
    // What the chosen file opens is not the doing of the event that chose the menu item.
    t_eventcontext *saved = eventcontext_set(nullptr);
    g_appobject_seams.text_open();
    eventcontext_set(saved);
}

PLIX_EXTERN_C_END
