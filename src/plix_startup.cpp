/*
** The whole system's start, in its fixed order: seams first (filling them needs nothing running, and the
** kernel's own start-up may already post or open files through them), then the kernel, then the layers
** above it, each with its line here, in layer order.
*/
#include "plix_startup.h"
#include "app/app_startup.h"
#include "files/files.h"
#include "kernel/startup.h"
#include "objects/objects.h"
#include "patcher/patcher.h"
#include "ui/windows/windows_startup.h"

#include <mutex>

extern "C" void plix_fill_kernel_seams(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        console_fill_kernel_seams();
        data_fill_kernel_seams();
        files_fill_kernel_seams();
        objects_fill_kernel_seams();
        ui_fill_kernel_seams();
    });
}

extern "C" void plix_startup(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        plix_fill_kernel_seams();
        kernel_early_startup();
        data_startup();
        files_startup();
        app_startup();
        patcher_startup();
        objects_startup();
        ui_windows_startup();
    });
}
