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

int platform_open_with(const char *program, const char *target)
{
    if (!program || !*program)
        return platform_open(target);
    if (!platform_open_acceptable(target) || target[0] != '/')
        return -1;
    if (program[0] == '-')
        return -1;
    bool slash = false;
    for (const char *p = program; *p; p++) {
        if ((unsigned char)*p < 0x20 || *p == 0x7f)
            return -1;
        slash = slash || *p == '/';
    }
    // A folder in the name only as an absolute one: "bin/editor" would be looked for beside the process.
    if (slash && program[0] != '/')
        return -1;
    std::string prog = program, arg = target;
    char *argv[] = {&prog[0], &arg[0], nullptr};
    return s_spawn(argv) == 0 ? 0 : -1;
}

} // extern "C"
