/*
** The hand-over's message, its sender and its listener. The listener thread never touches the kernel's
** objects: accepted arguments become symbol atoms queued with defer_low, and the main thread opens them.
** A peer of another user is closed unread (platform_ipc_accept); a malformed message is refused with a
** line in the system log and nothing of it is opened.
*/
#include "app/cmdline/handover.h"

#include "app/cmdline/cmdline.h"
#include "kernel/objects/class.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_ipc.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// There is no terminating zero, so sizeof is exactly 4 and each use passes the length explicitly.
const char kPrefix[4] = {'P', 'L', 'X', '1'};
constexpr long kReceiveMs = 2000;
constexpr long kReplyMs = 5000;

std::thread s_thread;
int s_listenfd = -1;
// A pipe that carries no data: closing its write end is what wakes the listener to stop.
int s_stop[2] = {-1, -1};
std::string s_path;
// Atomic because handover_setsink may change it while the listener thread runs. The listener gets
// its descriptors as arguments instead of reading the other statics.
std::atomic<handover_sink> s_sink{nullptr};

void open_on_main(void *, symbol *, short ac, atom *av)
{
    std::vector<const char *> args;
    for (short i = 0; i < ac; i++)
        if (atom_gettype(av + i) == A_SYM)
            args.push_back(atom_getsym(av + i)->s_name);
    plixapp_processcommandline(args.data(), (long)args.size());
}

void default_sink(const char *const *args, long count)
{
    std::vector<atom> av((size_t)count);
    for (long i = 0; i < count; i++)
        atom_setsym(&av[(size_t)i], gensym(args[i]));
    // The cast to short loses nothing for parsed messages, since handover_parse refuses more than
    // HANDOVER_MAXARGS (1024) arguments.
    defer_low(nullptr, PLIX_METHOD(open_on_main), nullptr, (short)count, av.data());
}

// The sink runs before the reply, so with the default sink "ok" means the arguments were queued,
// not that the files opened. Both blocks are freed on return, so a sink must not keep the pointers
// it was given. A failed receive is answered like a malformed message.
void serve_one(int fd)
{
    char *data = nullptr;
    const long n = platform_ipc_receive(fd, &data, kReceiveMs);
    const char **args = nullptr;
    const long count = n >= 0 ? handover_parse(data, (size_t)n, &args) : -1;
    if (count < 0) {
        cpost("Plix: a hand-over message was refused\n");
        platform_ipc_send(fd, "refused", 7);
    } else {
        handover_sink sink = s_sink.load();
        (sink ? sink : default_sink)(args, count);
        platform_ipc_send(fd, "ok", 2);
    }
    std::free(args);
    std::free(data);
}

// Serves one connection at a time, on this thread, and polls with no time limit. A failed accept
// just goes round again.
void listen_loop(int listenfd, int stopfd)
{
    for (;;) {
        pollfd p[2] = {{listenfd, POLLIN, 0}, {stopfd, POLLIN, 0}};
        const int r = ::poll(p, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        // Closing the pipe's write end shows up as POLLHUP without POLLIN, so both are tested.
        // This comes before the accept: once a stop is seen, a waiting connection is not served.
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
    // Quotes come off before the folder goes on: "my song" in quotes, sent from /home/u, becomes
    // /home/u/my song.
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

// The count limit applies to the arguments as given, before null and empty ones are dropped; they
// are dropped because handover_parse refuses an empty argument. For example "a", "", "bc" encode
// to 4 + 2 + 3 = 9 bytes, and no arguments at all to the bare prefix, which parses as a count of
// 0.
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
        // Refuses an unterminated tail, an empty argument and the 1025th argument. In the 9-byte
        // message PLX1, a, 0, bc, 0 the index goes 4, 6, 9 and the loop ends with two arguments.
        if (!end || end == data + i || found.size() >= HANDOVER_MAXARGS)
            return -1;
        found.push_back(data + i);
        i = (size_t)(static_cast<const char *>(end) - data) + 1;
    }
    // For a message without arguments *args stays null, so callers must go by the returned count.
    if (args && !found.empty()) {
        auto **block = static_cast<const char **>(std::malloc(found.size() * sizeof(char *)));
        if (!block)
            return -1;
        std::memcpy(block, found.data(), found.size() * sizeof(char *));
        *args = block;
    }
    return (long)found.size();
}

// Every failure gives 0, including a refusal or no reply. Each entry of args must be non-null,
// since full_from_here measures it.
long handover_send(const char *socketpath, const char *const *args, long count)
{
    char path[512];
    if (socketpath) {
        if (std::strlen(socketpath) + 1 > sizeof path)
            return 0;
        std::strcpy(path, socketpath);
    } else if (platform_ipc_socketpath(nullptr, path, sizeof path) != 0) {
        return 0;
    }
    const int fd = platform_ipc_connect(path);
    if (fd < 0)
        return 0;
    std::vector<std::string> full;
    for (long i = 0; i < count; i++)
        full.push_back(full_from_here(args[i]));
    std::vector<const char *> ptrs;
    // The pointers are taken after the vector is complete; growing it could move the strings and
    // leave earlier pointers dangling.
    for (const std::string &s : full)
        ptrs.push_back(s.c_str());
    char *msg = nullptr;
    const long n = handover_encode(ptrs.data(), (long)ptrs.size(), &msg);
    long accepted = 0;
    if (n >= 0 && platform_ipc_send(fd, msg, (size_t)n) == 0) {
        char *reply = nullptr;
        const long r = platform_ipc_receive(fd, &reply, kReplyMs);
        // The length is tested first, so the reply's bytes are not read after a failed or short
        // receive.
        accepted = r == 2 && std::memcmp(reply, "ok", 2) == 0 ? 1 : 0;
        std::free(reply);
    }
    std::free(msg);
    platform_ipc_close(fd);
    return accepted;
}

long handover_startserver(const char *socketpath)
{
    // A second start while listening succeeds without change, and its socketpath is ignored.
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
    const int fd = platform_ipc_listen(path);
    if (fd < 0)
        return -1;
    if (::pipe2(s_stop, O_CLOEXEC) != 0) {
        platform_ipc_close(fd);
        ::unlink(path);
        return -1;
    }
    s_listenfd = fd;
    s_path = path;
    // The thread starts last, once the pipe and the statics that handover_stopserver needs are
    // set.
    s_thread = std::thread(listen_loop, s_listenfd, s_stop[0]);
    return 0;
}

// The order matters: the listener polls the pipe's read end and the socket until it is joined, so
// those are closed after the join. A message being served is finished first. Must not be called
// from a sink on the listener thread, which would then join itself.
void handover_stopserver(void)
{
    if (s_listenfd < 0)
        return;
    ::close(s_stop[1]);
    if (s_thread.joinable())
        s_thread.join();
    ::close(s_stop[0]);
    // Back to the initial values, so the server can be started again.
    s_stop[0] = s_stop[1] = -1;
    platform_ipc_close(s_listenfd);
    s_listenfd = -1;
    ::unlink(s_path.c_str());
    s_path.clear();
}

// Null restores the default sink. The change applies from the next message whose sink has not yet
// been loaded.
void handover_setsink(handover_sink sink)
{
    s_sink.store(sink);
}

} // extern "C"
