/*
** Kernel start-up order: each module's init runs here, in the order the kernel depends on. This is the one
** list of the kernel's start-up; a module adds its line at its place. The kernel's seam into the platform
** layer is filled first, so that every later step finds it.
*/
#include "kernel/startup.h"
#include "platform/platform_threads.h"
#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/multigraph.h"
#include "kernel/containers/quickmap.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/memoryheap.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/obextester.h"
#include "kernel/objects/subclass.h"
#include "kernel/ports/channels.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/setclock.h"
#include "kernel/services/errorobj.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysinfo.h"
#include "kernel/text/charset.h"
#include "kernel/threads/systhread.h"
#include "kernel/time/transport.h"
#include "platform/platform_seams.h"

#include <mutex>

namespace {

/* Set-ups of the registered-object tables (namespaces and the pointer map), run by obex_init before the
** classes. */
const obex_startup_entry s_registry_setup[] = {
    {"reg_object_namespaces", reg_object_namespaces_init},
};

/* Class set-ups run by obex_init after the containers and registries exist, in this order: method
** objects, atom arrays, attributes, the scheduler, object registration, the outlet cache, object
** references, strings, dictionaries, the developer test class, sketch images, file objects, reference
** pages, quick maps, symbol objects, the XML tree, parameters, dependency graphs, the dict object,
** projects. Each module adds its own line at its place when it exists. */
const obex_startup_entry s_class_setup[] = {
    {"method_object", method_object_initclass},
    {"atomarray", atomarray_init},
    {"attribute", attr_init},
    {"attribute access", objattr_init},
    {"scheduler", [] { scheduler_init(); return scheduler_getglobal() ? 0L : -1L; }},
    {"reg_object", reg_object_init},
    {"outlet_cache", ports_init},
    {"object_reference", object_reference_init},
    {"string", string_initclass},
    {"dictionary", dictionary_initclass},
    {"obex_tester", obex_tester_init},
    {"quickmap", quickmap_initclass},
    {"xmltree", [] { return g_obex_seams.xmltree_init(); }},
    {"multigraph", multigraph_init},
    {"setclock", setclock_initclass},
};

} // namespace

extern "C" long kernel_startup_registries(void)
{
    for (const obex_startup_entry &e : s_registry_setup)
        if (e.init && e.init() != 0)
            return -1;
    return 0;
}

extern "C" void kernel_startup_classes(void)
{
    for (const obex_startup_entry &e : s_class_setup)
        if (e.init)
            e.init();
}

extern "C" void kernel_early_startup(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Before any thread: a reader gone from a pipe or socket is an error to the writer, never the end of
        // the process.
        platform_ignore_brokenpipes();
        g_platform_seams.newptr = sysmem_newptr;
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
