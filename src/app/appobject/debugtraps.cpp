/*
** The debugger traps of the application object: "crash", "debugbreak" and the break of "debug". Any
** document can send them to "plix", so they trap only under an attached debugger, or when the developer
** setting g_plix_allowdebugtraps (off by default, set only by code) allows it; otherwise they are refused
** with a posted line and the application keeps running.
*/
#include "app/appobject/appobject.h"

#include "app/appflags.h"
#include "kernel/services/post.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
char g_plix_allowdebugtraps = 0;
}

namespace {

bool traps_allowed(void)
{
    return g_plix_allowdebugtraps || appobject_debuggerattached();
}

} // namespace

extern "C" {

// A tracer shows in the process's status as a non-zero "TracerPid".
long appobject_debuggerattached(void)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long pid = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            pid = std::strtol(line + 10, nullptr, 10);
            break;
        }
    std::fclose(f);
    return pid != 0 ? 1 : 0;
}

void plix_debugbreak(t_plix *x)
{
    (void)x;
    if (!traps_allowed()) {
        error("debugbreak: refused: no debugger is attached");
        return;
    }
    std::raise(SIGTRAP);
}

void plix_crash(t_plix *x)
{
    (void)x;
    if (!traps_allowed()) {
        error("crash: refused: no debugger is attached");
        return;
    }
    std::raise(SIGSEGV);
}

// The flag is switched in any case: only the break is a trap.
void plix_debug(t_plix *x, t_atom_long a1)
{
    (void)x;
    if (traps_allowed())
        std::raise(SIGTRAP);
    else
        error("debug: debugger break refused: no debugger is attached");
    g_plix_debug = a1 ? 1 : 0;
    post(a1 ? "turning on debugging" : "turning off debugging");
}

} // extern "C"
