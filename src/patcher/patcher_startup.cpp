/*
** The patcher module's start: its classes in dependency order (cords and boxes are made by patchers, so
** their classes exist before the first patcher can be). Runs once, on the main thread, after the files layer.
*/
#include "patcher/patcher.h"
#include "patcher/box/textfield.h"

#include <cassert>

extern "C" void patcher_startup(void)
{
    static bool started = false;
    assert(!started);
    if (started)
        return;
    started = true;
    textfield_standin_setup();   // boxes with text make their text field as they are made
    jpatchline_initclass();
    jpatcher_initclass();
    jbogus_initclass();     // placeholders stand in for classes that fail to load
    jnewobj_initclass();
}
