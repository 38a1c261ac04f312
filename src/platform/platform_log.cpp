/*
** Debug output over syslog(3) and standard error. The log is opened lazily by syslog itself; each call
** writes its text in one write so lines from several threads do not interleave inside a line.
*/
#include "platform/platform_log.h"

#include <cstdio>
#include <cstring>
#include <syslog.h>
#include <unistd.h>

namespace {

void write_stderr(const char *s, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(STDERR_FILENO, s, n);
        if (w <= 0)
            return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

} // namespace

extern "C" {

void cocoa_utils_outputdebugstring(const char *s)
{
    if (!s)
        return;
    syslog(LOG_USER | LOG_NOTICE, "%s", s);
    write_stderr(s, std::strlen(s));
}

void hate(const char *s)
{
    if (!s)
        return;
    char buf[HATE_BUFSIZE + 1];
    size_t n = strnlen(s, HATE_BUFSIZE - 1);
    std::memcpy(buf, s, n);
    buf[n++] = '\n';
    buf[n] = 0;
    cocoa_utils_outputdebugstring(buf);
}

} // extern "C"
