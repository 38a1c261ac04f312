/*
** The hand-over's message, its sender and its listener. The listener thread never touches the kernel's
** objects: accepted arguments become symbol atoms queued with defer_low, and the main thread opens them.
** A peer of another user is closed unread (platform_ipc_accept); a malformed message is refused with a
** line in the system log and nothing of it is opened. While the listener waits for the main thread's
** outcome it serves nobody else; a stop wakes it, so the main thread never waits for a wait on itself.
*/
#include "shell/cmdline/handover.h"

#include "shell/cmdline/cmdline.h"
#include "kernel/objects/class.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_ipc.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char kPrefix[4] = {'P', 'L', 'X', '1'};
const char kOutcomePrefix[4] = {'P', 'L', 'R', '1'};
constexpr long kReceiveMs = 2000;
std::atomic<long> s_connectms{PLATFORM_IPC_CONNECTMS};
std::atomic<long> s_replyms{5000};
// Opening a large patcher takes its time: the outcome is waited for longer than the acceptance.
std::atomic<long> s_outcomems{30000};

std::thread s_thread;
int s_listenfd = -1;
int s_lockfd = -1;
int s_stop[2] = {-1, -1};
std::string s_path;
std::atomic<handover_sink> s_sink{nullptr};

// Outcomes the main thread owes the listener, by the number the queued request carries.
struct Outcome {
    bool done = false;
    long opened = 0, refused = 0;
    std::string lines;
};
std::mutex s_outcomelock;
std::condition_variable s_outcomecv;
std::map<long, std::shared_ptr<Outcome>> s_outcomes;
long s_nextoutcome = 0;
bool s_stopping = false;

void collect_line(void *ctx, const char *line)
{
    auto *o = static_cast<Outcome *>(ctx);
    o->lines += line;
    o->lines += '\n';
    o->refused++;
}

void open_on_main(void *, symbol *, short ac, atom *av)
{
    std::shared_ptr<Outcome> owed;
    short first = 0;
    if (ac > 0 && atom_gettype(av) == A_LONG) {
        first = 1;
        std::lock_guard<std::mutex> held(s_outcomelock);
        auto it = s_outcomes.find((long)atom_getlong(av));
        if (it != s_outcomes.end())
            owed = it->second;
    }
    std::vector<const char *> args;
    for (short i = first; i < ac; i++)
        if (atom_gettype(av + i) == A_SYM)
            args.push_back(atom_getsym(av + i)->s_name);
    Outcome local;
    local.opened = plixapp_opencommandline(args.data(), (long)args.size(), collect_line, &local);
    if (owed) {
        std::lock_guard<std::mutex> held(s_outcomelock);
        owed->opened = local.opened;
        owed->refused = local.refused;
        owed->lines.swap(local.lines);
        owed->done = true;
        s_outcomecv.notify_all();
    }
}

// Queues the arguments for the main thread; the outcome to wait for.
std::shared_ptr<Outcome> default_sink(const char *const *args, long count)
{
    auto owed = std::make_shared<Outcome>();
    long id = 0;
    {
        std::lock_guard<std::mutex> held(s_outcomelock);
        id = ++s_nextoutcome;
        s_outcomes[id] = owed;
    }
    std::vector<atom> av((size_t)count + 1);
    atom_setlong(&av[0], id);
    for (long i = 0; i < count; i++)
        atom_setsym(&av[(size_t)i + 1], gensym(args[i]));
    defer_low(nullptr, PLIX_METHOD(open_on_main), nullptr, (short)(count + 1), av.data());
    return owed;
}

// Called with s_outcomelock held. Few are ever owed at once (the listener serves one request at a time).
void forget(const std::shared_ptr<Outcome> &owed)
{
    for (auto it = s_outcomes.begin(); it != s_outcomes.end(); ++it)
        if (it->second == owed) {
            s_outcomes.erase(it);
            return;
        }
}

void answer_outcome(int fd, const std::shared_ptr<Outcome> &owed)
{
    std::unique_lock<std::mutex> held(s_outcomelock);
    s_outcomecv.wait_for(held, std::chrono::milliseconds(s_outcomems.load()),
                         [&] { return owed->done || s_stopping; });
    forget(owed);
    if (!owed->done)
        return;  // closed without an outcome: the sender says it does not know
    std::string msg(kOutcomePrefix, sizeof kOutcomePrefix);
    msg += std::to_string(owed->opened) + " " + std::to_string(owed->refused) + "\n" + owed->lines;
    held.unlock();
    if (msg.size() > PLATFORM_IPC_MAXMESSAGE) {
        msg.resize(PLATFORM_IPC_MAXMESSAGE - 4);
        msg += "...\n";
    }
    platform_ipc_send(fd, msg.data(), msg.size());
}

void serve_one(int fd)
{
    char *data = nullptr;
    const long n = platform_ipc_receive(fd, &data, kReceiveMs);
    const char **args = nullptr;
    const long count = n >= 0 ? handover_parse(data, (size_t)n, &args) : -1;
    if (count < 0) {
        cpost("Plix: a hand-over message was refused\n");
        platform_ipc_send(fd, "refused", 7);
    } else if (handover_sink sink = s_sink.load()) {
        sink(args, count);
        platform_ipc_send(fd, "ok", 2);
    } else {
        std::shared_ptr<Outcome> owed = default_sink(args, count);
        // "ok" first and alone: a launch that knows no outcome reads only that.
        if (platform_ipc_send(fd, "ok", 2) == 0) {
            answer_outcome(fd, owed);
        } else {
            std::lock_guard<std::mutex> held(s_outcomelock);
            forget(owed);  // the sender is gone; the files still open
        }
    }
    std::free(args);
    std::free(data);
}

void listen_loop(int listenfd, int stopfd)
{
    for (;;) {
        pollfd p[2] = {{listenfd, POLLIN, 0}, {stopfd, POLLIN, 0}};
        const int r = ::poll(p, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || (p[1].revents & (POLLIN | POLLHUP)))
            return;
        if (p[0].revents & POLLIN) {
            const int fd = platform_ipc_accept(listenfd);
            if (fd >= 0) {
                serve_one(fd);
                platform_ipc_close(fd);
            }
        }
    }
}

// Stop rules and options stay as they are; every other name is made full from the sender's folder, which
// the running instance does not share.
std::string full_from_here(const char *arg)
{
    std::string a(std::strlen(arg) + 1, '\0');
    cmdline_unquote(arg, a.data());
    a.resize(std::strlen(a.c_str()));
    if (a.empty() || a[0] == '-' || a[0] == '/' || a.find(':') != std::string::npos || a == "/sms" ||
        a.compare(0, 4, "xvt_") == 0)
        return a;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return a;
    std::string full = cwd;
    if (full.back() != '/')
        full += '/';
    return full + a;
}

} // namespace

extern "C" {

long handover_encode(const char *const *args, long count, char **out)
{
    *out = nullptr;
    if (count < 0 || count > HANDOVER_MAXARGS)
        return -1;
    std::string msg(kPrefix, sizeof kPrefix);
    for (long i = 0; i < count; i++) {
        if (!args[i] || !args[i][0])
            continue;
        msg += args[i];
        msg += '\0';
    }
    if (msg.size() > PLATFORM_IPC_MAXMESSAGE)
        return -1;
    char *block = static_cast<char *>(std::malloc(msg.size()));
    if (!block)
        return -1;
    std::memcpy(block, msg.data(), msg.size());
    *out = block;
    return (long)msg.size();
}

long handover_parse(const char *data, size_t size, const char ***args)
{
    if (args)
        *args = nullptr;
    if (!data || size < sizeof kPrefix || size > PLATFORM_IPC_MAXMESSAGE ||
        std::memcmp(data, kPrefix, sizeof kPrefix) != 0)
        return -1;
    std::vector<const char *> found;
    size_t i = sizeof kPrefix;
    while (i < size) {
        const void *end = std::memchr(data + i, 0, size - i);
        if (!end || end == data + i || found.size() >= HANDOVER_MAXARGS)
            return -1;
        found.push_back(data + i);
        i = (size_t)(static_cast<const char *>(end) - data) + 1;
    }
    if (args && !found.empty()) {
        auto **block = static_cast<const char **>(std::malloc(found.size() * sizeof(char *)));
        if (!block)
            return -1;
        std::memcpy(block, found.data(), found.size() * sizeof(char *));
        *args = block;
    }
    return (long)found.size();
}

long handover_send(const char *socketpath, const char *const *args, long count)
{
    return handover_send_outcome(socketpath, args, count, nullptr);
}

long handover_parseoutcome(const char *data, size_t size, handover_outcome *out)
{
    *out = handover_outcome{0, 0, 0, nullptr};
    if (!data || size <= sizeof kOutcomePrefix || size > PLATFORM_IPC_MAXMESSAGE ||
        std::memcmp(data, kOutcomePrefix, sizeof kOutcomePrefix) != 0)
        return -1;
    // The peer's text is taken as bytes up to the first zero, never trusted to end.
    const std::string text(data + sizeof kOutcomePrefix, size - sizeof kOutcomePrefix);
    const char *p = text.c_str();
    long counts[2] = {0, 0};
    for (int i = 0; i < 2; i++) {
        if (*p < '0' || *p > '9')
            return -1;
        long v = 0;
        while (*p >= '0' && *p <= '9') {
            if (v > (LONG_MAX - 9) / 10)
                return -1;
            v = v * 10 + (*p++ - '0');
        }
        if (*p++ != (i == 0 ? ' ' : '\n'))
            return -1;
        counts[i] = v;
    }
    char *lines = strdup(p);
    if (!lines)
        return -1;
    out->known = 1;
    out->opened = counts[0];
    out->refused = counts[1];
    out->lines = lines;
    return 0;
}

void handover_setlimits(long connect_ms, long reply_ms, long outcome_ms)
{
    if (connect_ms > 0)
        s_connectms.store(connect_ms);
    if (reply_ms > 0)
        s_replyms.store(reply_ms);
    if (outcome_ms > 0)
        s_outcomems.store(outcome_ms);
}

long handover_send_outcome(const char *socketpath, const char *const *args, long count, handover_outcome *out)
{
    if (out)
        *out = handover_outcome{0, 0, 0, nullptr};
    char path[512];
    if (socketpath) {
        if (std::strlen(socketpath) + 1 > sizeof path)
            return 0;
        std::strcpy(path, socketpath);
    } else if (platform_ipc_socketpath(nullptr, path, sizeof path) != 0) {
        return 0;
    }
    int timedout = 0;
    const int fd = platform_ipc_connect_within(path, s_connectms.load(), &timedout);
    if (fd < 0)
        return timedout ? -1 : 0;
    std::vector<std::string> full;
    for (long i = 0; i < count; i++)
        full.push_back(full_from_here(args[i]));
    std::vector<const char *> ptrs;
    for (const std::string &s : full)
        ptrs.push_back(s.c_str());
    char *msg = nullptr;
    const long n = handover_encode(ptrs.data(), (long)ptrs.size(), &msg);
    long accepted = 0;
    if (n >= 0 && platform_ipc_send(fd, msg, (size_t)n) == 0) {
        char *reply = nullptr;
        const long r = platform_ipc_receive(fd, &reply, s_replyms.load());
        // Connected but unanswered: an instance is there that does not serve (stopped, or hung).
        accepted = r == 2 && std::memcmp(reply, "ok", 2) == 0 ? 1 : r < 0 ? -1 : 0;
        std::free(reply);
    } else if (n >= 0) {
        accepted = -1;
    }
    if (accepted == 1 && out) {
        char *reply = nullptr;
        const long r = platform_ipc_receive(fd, &reply, s_outcomems.load() + s_replyms.load());
        if (r > 0)
            handover_parseoutcome(reply, (size_t)r, out);
        std::free(reply);
    }
    std::free(msg);
    platform_ipc_close(fd);
    return accepted;
}

long handover_startserver(const char *socketpath)
{
    if (s_listenfd >= 0)
        return 0;
    char path[512];
    if (socketpath) {
        if (std::strlen(socketpath) + 1 > sizeof path)
            return -1;
        std::strcpy(path, socketpath);
    } else if (platform_ipc_socketpath(nullptr, path, sizeof path) != 0) {
        return -1;
    }
    // The lock's holder alone may replace a stale socket: without it, two launches that both found the
    // same stale socket could each remove the other's new one.
    const int lockfd = platform_ipc_lock(path);
    if (lockfd < 0)
        return -1;
    const int fd = platform_ipc_listen(path);
    if (fd < 0) {
        ::close(lockfd);  // the file stays: it is another instance's, listening without our lock
        return -1;
    }
    if (::pipe2(s_stop, O_CLOEXEC) != 0) {
        platform_ipc_close(fd);
        ::unlink(path);
        platform_ipc_unlock(path, lockfd);
        return -1;
    }
    {
        std::lock_guard<std::mutex> held(s_outcomelock);
        s_stopping = false;
    }
    s_listenfd = fd;
    s_lockfd = lockfd;
    s_path = path;
    s_thread = std::thread(listen_loop, s_listenfd, s_stop[0]);
    return 0;
}

void handover_stopserver(void)
{
    if (s_listenfd < 0)
        return;
    {
        std::lock_guard<std::mutex> held(s_outcomelock);
        s_stopping = true;
        s_outcomecv.notify_all();
    }
    ::close(s_stop[1]);
    if (s_thread.joinable())
        s_thread.join();
    ::close(s_stop[0]);
    s_stop[0] = s_stop[1] = -1;
    platform_ipc_close(s_listenfd);
    s_listenfd = -1;
    ::unlink(s_path.c_str());
    platform_ipc_unlock(s_path.c_str(), s_lockfd);
    s_lockfd = -1;
    // The folder goes too when nothing else is in it (rmdir refuses a folder that is not empty).
    const size_t slash = s_path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        ::rmdir(s_path.substr(0, slash).c_str());
    s_path.clear();
    std::lock_guard<std::mutex> held(s_outcomelock);
    s_outcomes.clear();
}

void handover_setsink(handover_sink sink)
{
    s_sink.store(sink);
}

} // extern "C"
