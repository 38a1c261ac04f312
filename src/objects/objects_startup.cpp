/*
** The start-up of the built-in classes: one call per family, in a block per family, each class made once.
** Runs from plix_startup after patcher_startup, on the main thread.
*/
#include "objects/objects.h"

#include <mutex>

extern "C" void objects_startup(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        // ---- send and receive ----
        send_initclass();
        // ---- route, messfilt and select ----
        route_initclass();
        sel_initclass();
        // ---- trigger and unpack ----
        trigger_initclass();
        unpack_initclass();
        // ---- value and pvar ----
        value_initclass();
        pvar_initclass();
    });
}
