/*
** The built-in objects' start, after the patcher's: each block fills what its objects offer the layers below.
*/
#include "objects/objects.h"

extern "C" void objects_startup(void)
{
    /* ---- load-bang queue ---- */
    loadbang_queue_startup();
}
