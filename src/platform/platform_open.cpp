/*
** xdg-open through posix_spawnp. A reaper thread waits for each child so that none is left a zombie;
** the call itself never waits.
*/
#include "platform/platform_open.h"
#include "platform/platform_threads.h"

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace {

int builtin_spawn(char *const argv[])
{
    pid_t pid = 0;
    posix_spawnattr_t attr;
    if (platform_spawnattr_init(&attr) != 0)
        return -1;
    const int r = posix_spawnp(&pid, argv[0], nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (r != 0)
        return -1;
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}

platform_open_spawn_fn s_spawn = builtin_spawn;

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

extern "C" {

void platform_open_setspawn(platform_open_spawn_fn fn)
{
    s_spawn = fn ? fn : builtin_spawn;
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
