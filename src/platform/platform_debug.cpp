/*
** Debugger output on Linux: one line on standard error per call, written whole.
*/
#include "platform/platform_debug.h"

#include <cstdio>

extern "C" void platform_debugstr(const unsigned char *pstring)
{
    if (!pstring)
        return;
    std::fprintf(stderr, "%.*s\n", (int)pstring[0], reinterpret_cast<const char *>(pstring + 1));
}
