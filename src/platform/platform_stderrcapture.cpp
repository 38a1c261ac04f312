/*
** The standard error capture: the saved descriptor is >= 0 exactly while a capture runs; the capture file's
** descriptor stays open (its name already unlinked) until its text is read or discarded. stderr is flushed
** before descriptor 2 changes in either direction, so no buffered text lands on the wrong side.
*/
#include "platform/platform_stderrcapture.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_saved = -1;   // descriptor 2 as it was; >= 0 while capturing
int g_capture = -1; // the unnamed capture file
} // namespace

extern "C" {

void platform_stderrcapture_discard(void)
{
    assert(g_saved < 0);
    if (g_capture >= 0) {
        close(g_capture);
        g_capture = -1;
    }
}

int platform_stderrcapture_active(void)
{
    return g_saved >= 0;
}

int platform_stderrcapture_begin(const char *folder)
{
    if (g_saved >= 0)
        return 1;
    platform_stderrcapture_discard();
    std::string dir = folder && *folder ? folder : "";
    if (dir.empty()) {
        const char *tmp = std::getenv("TMPDIR");
        dir = tmp && *tmp ? tmp : "/tmp";
    }
    std::string pattern = dir + "/plix-stderr-XXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    unlink(pattern.c_str()); // the open descriptor is all we need; nothing stays on disk
    std::fflush(stderr);
    int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved < 0) {
        close(fd);
        return -1;
    }
    if (dup2(fd, STDERR_FILENO) < 0) {
        close(saved);
        close(fd);
        return -1;
    }
    g_saved = saved;
    g_capture = fd;
    return 0;
}

void platform_stderrcapture_end(void)
{
    if (g_saved < 0)
        return;
    std::fflush(stderr);
    while (dup2(g_saved, STDERR_FILENO) < 0 && errno == EINTR) {
    }
    close(g_saved);
    g_saved = -1;
}

void platform_stderrcapture_lines(size_t piece, void (*fn)(void *ctx, const char *line), void *ctx)
{
    assert(g_saved < 0 && piece >= 2);
    if (g_capture < 0)
        return;
    int fd = g_capture;
    g_capture = -1;
    if (lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return;
    }
    FILE *f = fdopen(fd, "r");
    if (!f) {
        close(fd);
        return;
    }
    std::string buf(piece, '\0');
    int size = piece > 1u << 20 ? 1 << 20 : static_cast<int>(piece);
    while (std::fgets(buf.data(), size, f)) {
        size_t len = std::strlen(buf.c_str());
        if (len && buf[len - 1] == '\n')
            buf[--len] = '\0';
        if (len && fn)
            fn(ctx, buf.c_str());
    }
    std::fclose(f);
}

} // extern "C"
