/*
** The built-in classes' start-up: every family's set-up call, in one list, run once on the main thread after
** the patcher classes exist. Each family keeps its lines in its own block.
*/
#include "objects/objects.h"

#include <mutex>

extern "C" void objects_startup(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        /* ---- operators ---- */
        // Their set-up belongs to the early start-up; it runs first here, so the operators still exist
        // before any other built-in class and before any patcher loads.
        obj2_init();

        /* ---- pack ---- */
        pack_setup();

        /* ---- gate, switch, swap and grab ---- */
        gate_setup();
        switch_setup();
        c_swap();
        grab_setup();
    });
}
