/*
** xdg-open through platform_spawn_reaped: a reaper thread waits for each child so that none is left a zombie;
** the call itself never waits.
*/
#include "platform/platform_open.h"
#include "platform/platform_threads.h"

#include <string>

namespace {

platform_open_spawn_fn s_spawn = platform_spawn_reaped;

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

extern "C" {

void platform_open_setspawn(platform_open_spawn_fn fn)
{
    s_spawn = fn ? fn : platform_spawn_reaped;
}

int platform_open_acceptable(const char *target)
{
    if (!target || !*target)
        return 0;
    for (const char *p = target; *p; p++)
        if ((unsigned char)*p < 0x20 || *p == 0x7f)
            return 0;
    if (target[0] == '/')
        return 1;
    if (!is_alpha(target[0]))
        return 0;
    const char *p = target + 1;
    while (is_alpha(*p) || (*p >= '0' && *p <= '9') || *p == '+' || *p == '-' || *p == '.')
        p++;
    return *p == ':' && p[1] ? 1 : 0;
}

int platform_open(const char *target)
{
    if (!platform_open_acceptable(target))
        return -1;
    std::string program = "xdg-open", arg = target;
    char *argv[] = {&program[0], &arg[0], nullptr};
    return s_spawn(argv) == 0 ? 0 : -1;
}

} // extern "C"
