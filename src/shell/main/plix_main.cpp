/*
** The application's entry. Options are checked before anything starts (an unknown one ends the launch with
** the usage). A second launch hands its command line to the running instance, prints what that instance
** could not open and ends, non-zero when it named files and none opened; else the application runs on the
** GUI library's loop when there is a display, on its own headless loop when there is none. A display named
** but not to be opened ends the launch with an error naming it (the windows need an X display, XWayland on a
** Wayland session). Console lines go to standard output as long as there is no console window.
*/
#include "shell/cmdline/cmdline.h"
#include "shell/cmdline/handover.h"
#include "shell/runner/runner.h"
#include "console/postrow.h"
#include "platform/platform_threads.h"
#include "platform/platform_x11.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    // Before the hand-over's socket and the GUI library's threads: a closed reader is an error, not an end.
    platform_ignore_brokenpipes();
    const char *const *args = argv;
    const char *bad = nullptr;
    const long options = cmdline_checkoptions(args + 1, argc - 1, &bad);
    if (options > 0) {
        std::fputs(g_cmdline_usage, stdout);
        return 0;
    }
    if (options < 0) {
        std::fprintf(stderr, "plix: unknown option %s\n%s", bad, g_cmdline_usage);
        return 2;
    }
    handover_outcome outcome{};
    const long handed = handover_send_outcome(nullptr, args + 1, argc - 1, &outcome);
    if (handed > 0) {
        std::fprintf(stderr, "plix: handed over to the running instance\n");
        int status = 0;
        if (outcome.known) {
            // Each line names a file and why it did not open.
            for (const char *line = outcome.lines; line && *line;) {
                const char *end = std::strchr(line, '\n');
                const int len = end ? (int)(end - line) : (int)std::strlen(line);
                std::fprintf(stderr, "plix: %.*s\n", len, line);
                line += len + (end ? 1 : 0);
            }
            if (outcome.opened == 0 && outcome.refused > 0)
                status = 1;
        } else {
            std::fprintf(stderr, "plix: the running instance did not say what it opened\n");
        }
        std::free(outcome.lines);
        return status;
    }
    if (handed < 0)
        std::fprintf(stderr, "plix: the running instance does not answer: starting on its own\n");
    postrow_setstdoutmirror(1);
    // Before any thread of the application's own starts, so that each inherits the block and only the
    // runner's watcher takes a quit signal (a second launch above stays interruptible).
    runner_blocksignals();
    if (runner_hasdisplay()) {
        if (platform_x11::Connection().display() == nullptr) {
            const char *name = std::getenv("DISPLAY");
            if (name && *name)
                std::fprintf(stderr, "plix: cannot open the display %s\n", name);
            else
                std::fprintf(stderr, "plix: cannot open an X display (DISPLAY is not set)\n");
            return 1;
        }
        return runner_main_gui(argc, args);
    }
    return runner_main_headless(argc, args);
}
