/*
** The whole system's start for the tests and the benchmarks: the application's own early and main start-up
** lists (src/shell/startup), run without a display and without the message loop, so the steps that need
** one of them are skipped. The seams are filled by the early list's kernel step, first of all (filling them
** needs nothing running, and the kernel's own start-up may already post or open files through them); the
** main list ends with the seam check of debug and sanitized builds.
*/
#include "plix_startup.h"
#include "browser/browser_startup.h"
#include "console/console_startup.h"
#include "data/data_startup.h"
#include "devices/devices_startup.h"
#include "files/files.h"
#include "objects/objects.h"
#include "seams_check.h"
#include "shell/startup/startup.h"
#include "ui/ui_startup.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Counts and names the slots a linked provider left at their defaults; a fake a test put into a slot that
// waits for a subsystem not built yet, or into a hook, is not a fault of the start-up.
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
        files_fill_kernel_seams();
        objects_fill_kernel_seams();
        ui_fill_kernel_seams();
    });
}

extern "C" void plix_fill_upper_seams(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        browser_fill_seams();
        devices_fill_seams();
        shell_fill_seams();
    });
}

extern "C" long plix_startup(void)
{
    static std::once_flag once;
    static long result = 0;
    std::call_once(once, [] {
        plix_early_startup();
        result = plix_mainstartup(0);
    });
    return result;
}
