/*
** Kernel start-up order: each module's init runs here, in the order the kernel depends on.
*/
#include "kernel/startup.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/memoryheap.h"
#include "kernel/objects/obex.h"
#include "kernel/text/charset.h"
#include "kernel/ports/proxy.h"
#include "kernel/system/sysinfo.h"
#include "kernel/threads/systhread.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/errorobj.h"
#include "kernel/ports/channels.h"
#include "kernel/time/transport.h"

#include <mutex>

extern "C" void kernel_early_startup(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        sysinfo_acquire();
        systhread_init();
        mess_init();
        utils_init();
        defer_init();
        obex_init();
        charset_init();
        global_eventnotifier_init();
        eventcontext_startup();
        itm_initclass();
        proxy_initclass();
        through_initclass();
        error_initclass();
        eventreporter_init();
    });
}
