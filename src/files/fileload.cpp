/*
** Loader services used by the kernel. The unique-number counter is process-wide and atomic so any
** thread may pad arguments.
*/
#include "files/fileload.h"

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

void *fileload_unique(const char *name, short path, t_fourcc type, long flag)
{
    (void)name;
    (void)path;
    (void)type;
    (void)flag;
    return nullptr;
}

} // extern "C"
