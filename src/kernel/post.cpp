/*
** Posting: format into a bounded buffer and hand the line to the console. Until the console exists the
** lines go to standard error.
*/
#include "kernel/post.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Each variadic call opens its argument list, lets emit format it, and closes it again. The object
// pointer of the object_ variants is ignored, so those print just what their plain counterparts
// do. Prefix and newline stay outside the buffer: a 3000-character error prints as 7 prefix
// characters, 2047 of text and the newline.
void emit(const char *prefix, const char *fmt, va_list ap)
{
    char buf[POST_BUFSIZE];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    std::fprintf(stderr, "%s%s\n", prefix, buf);
}

} // namespace

extern "C" {

void post(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    emit("", fmt, ap);
    va_end(ap);
}

void error(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    emit("error: ", fmt, ap);
    va_end(ap);
}

// Bypasses emit: no prefix or newline is added, so the format must carry its own line end, which
// is lost when the text is cut.
void cpost(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    char buf[POST_BUFSIZE];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::fputs(buf, stderr);
}

void object_post(struct object *, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    emit("", fmt, ap);
    va_end(ap);
}

void object_error(struct object *, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    emit("error: ", fmt, ap);
    va_end(ap);
}

void object_warn(struct object *, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    emit("warning: ", fmt, ap);
    va_end(ap);
}

void warn(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    emit("warning: ", fmt, ap);
    va_end(ap);
}

void bug(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    emit("bug: ", fmt, ap);
    va_end(ap);
}

void object_bug(struct object *, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    emit("bug: ", fmt, ap);
    va_end(ap);
}

} // extern "C"
