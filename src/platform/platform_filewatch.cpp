/*
** inotify behind the folder-change notices. Subscriptions are kept per watch descriptor under one mutex,
** which the reader thread also holds while it calls the subscribers: unsubscribing therefore waits out a
** running call, so a subscriber's argument is never used after it has unsubscribed. The instance and its
** thread are made on the first subscription and live for the process. The subscriptions of one folder are
** a set, so ending one costs the same however many share the folder.
*/
#include "platform/platform_filewatch.h"

#include <cassert>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

struct platform_filewatch {
    int wd; // -1 once the system has dropped the watch (the folder went away)
    platform_filewatch_fn fn;
    void *arg;
};

namespace {

constexpr uint32_t kMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                           IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

struct Watches {
    std::mutex lock;
    int fd = -1;
    std::map<int, std::unordered_set<platform_filewatch *>> bywd;
};

Watches &watches()
{
    static Watches *w = new Watches; // lives for the process, as its reader thread does
    return *w;
}

void reader(int fd)
{
    alignas(struct inotify_event) char buf[16 * 1024];
    Watches &w = watches();
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        std::lock_guard<std::mutex> hold(w.lock);
        std::set<platform_filewatch *> changed;
        for (ssize_t off = 0; off + ssize_t(sizeof(struct inotify_event)) <= n;) {
            const struct inotify_event *e = reinterpret_cast<const struct inotify_event *>(buf + off);
            off += ssize_t(sizeof(struct inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) { // notices were lost: tell everyone
                for (auto &entry : w.bywd)
                    changed.insert(entry.second.begin(), entry.second.end());
                continue;
            }
            auto it = w.bywd.find(e->wd);
            if (it == w.bywd.end())
                continue;
            changed.insert(it->second.begin(), it->second.end());
            if (e->mask & IN_IGNORED) { // the watch is gone; its subscribers hear of it once more
                for (platform_filewatch *s : it->second)
                    s->wd = -1;
                w.bywd.erase(it);
            }
        }
        for (platform_filewatch *s : changed)
            s->fn(PLATFORM_FILEWATCH_CHANGED, s->arg);
    }
}

} // namespace

extern "C" {

int platform_filewatch_subscribe(const char *folder, platform_filewatch_fn fn, void *arg, platform_filewatch **sub)
{
    if (!sub)
        return EINVAL;
    *sub = nullptr;
    if (!folder || !*folder || !fn)
        return EINVAL;
    Watches &w = watches();
    std::lock_guard<std::mutex> hold(w.lock);
    if (w.fd < 0) {
        int fd = inotify_init1(IN_CLOEXEC);
        if (fd < 0)
            return errno;
        try {
            std::thread(reader, fd).detach();
        } catch (...) {
            ::close(fd);
            return EAGAIN;
        }
        w.fd = fd;
    }
    int wd = inotify_add_watch(w.fd, folder, kMask);
    if (wd < 0)
        return errno;
    platform_filewatch *s = new platform_filewatch{wd, fn, arg};
    w.bywd[wd].insert(s);
    *sub = s;
    return 0;
}

int platform_filewatch_alive(platform_filewatch *sub)
{
    if (!sub)
        return 0;
    Watches &w = watches();
    std::lock_guard<std::mutex> hold(w.lock);
    return sub->wd >= 0 ? 1 : 0;
}

void platform_filewatch_unsubscribe(platform_filewatch *sub)
{
    if (!sub)
        return;
    Watches &w = watches();
    std::lock_guard<std::mutex> hold(w.lock);
    if (sub->wd >= 0) {
        auto it = w.bywd.find(sub->wd);
        assert(it != w.bywd.end());
        if (it != w.bywd.end()) {
            std::unordered_set<platform_filewatch *> &v = it->second;
            const size_t erased = v.erase(sub);
            assert(erased == 1 && "a live subscription is filed under its watch");
            (void)erased;
            if (v.empty()) {
                inotify_rm_watch(w.fd, sub->wd);
                w.bywd.erase(it);
            }
        }
    }
    delete sub;
}

} // extern "C"
