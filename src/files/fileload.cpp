/*
** Loader services used by the kernel. The unique-number counter is process-wide and atomic so any
** thread may pad arguments; hate goes to the platform's debug output, never to the console.
*/
#include "files/fileload.h"
#include "kernel/strutils.h"
#include "platform/platform_debug.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<t_atom_long> g_unique{0};
}

extern "C" {

void argpad(short ac, const atom *av, short *outac, atom *outav)
{
    outav[0].a_type = A_LONG;
    outav[0].a_w.w_long = ++g_unique;
    for (short i = 1; i < ARGPAD_COUNT; i++) {
        if (av && i - 1 < ac) {
            outav[i] = av[i - 1];
        } else {
            outav[i].a_type = A_LONG;
            outav[i].a_w.w_long = 0;
        }
    }
    if (outac)
        *outac = ARGPAD_COUNT;
}

void hate(const char *s)
{
    char buf[200];
    strncpy_zero(buf, s ? s : "", sizeof buf);
    unsigned char p[256];
    size_t n = std::strlen(buf);
    p[0] = (unsigned char)n;
    std::memcpy(p + 1, buf, n);
    platform_debugstr(p);
}

void *fileload_unique(const char *name, short path, t_fourcc type, long flag)
{
    (void)name;
    (void)path;
    (void)type;
    (void)flag;
    return nullptr;
}

} // extern "C"
