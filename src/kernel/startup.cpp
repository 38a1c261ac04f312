/*
** Kernel start-up order: each module's init runs here, in the order the kernel depends on.
*/
#include "kernel/startup.h"
#include "kernel/symbol.h"
#include "kernel/memoryheap.h"
#include "kernel/obex.h"
#include "kernel/charset.h"
#include "kernel/proxy.h"
#include "kernel/sysinfo.h"
#include "kernel/systhread.h"
#include "kernel/qelem.h"
#include "kernel/eventcontext.h"
#include "kernel/errorobj.h"
#include "kernel/through.h"
#include "kernel/itm.h"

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
