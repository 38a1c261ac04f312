/*
** Alerts as console errors until the window system exists; the text is cut to 256 characters as the
** alert box would cut it.
*/
#include "ui/alert.h"
#include "kernel/services/post.h"

#include <cstdarg>
#include <cstdio>

extern "C" {

void ouchstring(const char *fmt, ...)
{
    char buf[257];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    error("%s", buf);
}

void readerror(const char *name)
{
    error("%s: read failed", name ? name : "");
}

} // extern "C"
