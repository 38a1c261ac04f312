/*
** The whole system's start, in its fixed order: seams first (filling them needs nothing running, and the
** kernel's own start-up may already post or open files through them), then the kernel, then the layers
** above it, each with its line here, in layer order. In debug and sanitized builds it then stops the
** process when a linked provider has left a seam slot of its own at its default (seams_check.h).
*/
#include "plix_startup.h"
#include "app/app_startup.h"
#include "console/console_startup.h"
#include "data/data_startup.h"
#include "files/files.h"
#include "graphics/graphics_startup.h"
#include "kernel/startup.h"
#include "objects/objects.h"
#include "patcher/patcher_startup.h"
#include "seams_check.h"
#include "ui/ui_startup.h"
#include "ui/windows_startup.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Counts and names the slots a linked provider left at their defaults; a fake a test put into a slot that
// waits for a subsystem not built yet is not a fault of the start-up.
void report_unfilled(void *context, const char *record, const char *slot, const char *provider, long kind,
                     const char *why)
{
    if (kind != SEAMS_LEFT_AT_DEFAULT)
        return;
    ++*static_cast<long *>(context);
    std::fprintf(stderr, "plix: seam %s.%s %s (%s)\n", record, slot, why, provider);
}

} // namespace

extern "C" void plix_check_seams(void)
{
    long unfilled = 0;
    seams_unfilled(report_unfilled, &unfilled);
    if (unfilled != 0) {
        std::fprintf(stderr, "plix: start-up stopped: the seam fills disagree with scripts/data/seams.tsv\n");
        std::abort();
    }
}

extern "C" void plix_fill_kernel_seams(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        console_fill_kernel_seams();
        data_fill_kernel_seams();
        graphics_fill_seams();
        files_fill_kernel_seams();
        objects_fill_kernel_seams();
        ui_fill_kernel_seams();
    });
}

extern "C" void plix_fill_upper_seams(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        shell_fill_seams();
    });
}

extern "C" void plix_startup(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        plix_fill_kernel_seams();
        plix_fill_upper_seams();
        kernel_early_startup();
        data_startup();
        files_startup();
        app_startup();
        patcher_startup();
        objects_startup();
        ui_windows_startup();
#if PLIX_INVARIANTS
        plix_check_seams();
#endif
    });
}
