/*
** The application's entry. A second launch hands its command line to the running instance and ends; else
** the application runs on the GUI library's loop when there is a display, on its own headless loop when
** there is none. Console lines go to standard output as long as there is no console window.
*/
#include "app/cmdline/handover.h"
#include "app/runner/runner.h"
#include "console/postrow.h"

#include <cstdio>

int main(int argc, char **argv)
{
    const char *const *args = argv;
    if (handover_send(nullptr, args + 1, argc - 1)) {
        std::fprintf(stderr, "plix: handed over to the running instance\n");
        return 0;
    }
    postrow_setstdoutmirror(1);
    if (runner_hasdisplay())
        return runner_main_gui(argc, args);
    return runner_main_headless(argc, args);
}
