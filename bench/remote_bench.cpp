// The remote object protocol and URL requests against plain baselines in the same run.
// - A remote method call from the main thread (its own server answers it) over loopback TCP and over the
//   local socket, against a connection-per-request echo of the same request and response bytes on the same
//   transport (a plain listener thread, no protocol). Counter "ratio" on our rows: our time over the echo's
//   (target: within 3).
// - A 1 MB line read by a connection ("readline") against a buffered read of the same bytes on the same kind of
//   socket. Counter "ratio" (target: within 2).
// - A 10 MB GET by "jurl" from a server on 127.0.0.1 against libcurl's easy interface alone fetching the
//   same. Counter "ratio" (target: within 1.2).
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "devices/net/ipcwrapper.h"
#include "devices/net/netsocket.h"
#include "devices/net/plixremote.h"
#include "devices/net/plixserver.h"
#include "devices/net/tcpconnection.h"

#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Each comparison is a pair: the plain benchmark stores its seconds per iteration here under a
// key, and the later one divides its own time by that to set "ratio". The baselines must therefore
// be registered, and so run, before the benchmarks that use them; if a filter leaves a baseline
// out, the row simply has no ratio. When Google Benchmark calls a baseline several times, the last
// call's figure stands. The servers and socket pairs live inside one benchmark call and shut down
// in their destructors.
std::map<std::string, double> s_base;

// Both times are in seconds per iteration: 0.00012 against a stored 0.00006 gives 2. A missing or
// zero baseline sets no counter, which also avoids a division by zero.
void set_ratio(benchmark::State &state, const std::string &base, double per)
{
    auto it = s_base.find(base);
    if (it != s_base.end() && it->second > 0)
        state.counters["ratio"] = per / it->second;
}

// Wall time from start to this call, so it must be called right after the loop, before any
// clean-up. Two seconds over 1,000 iterations give 0.002; no iterations give 0.
double seconds_per(benchmark::State &state, std::chrono::steady_clock::time_point start)
{
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}

// ---- The remote call ----

struct t_adder {
    object ob;
};
plixclass *s_adder_class = nullptr;

// Adds the arguments as integers and hands the sum back through rv; no arguments give 0. The
// benchmark sends 10, 11 and 12 and expects 33.
t_plixerr adder_sum(t_adder *, symbol *, long ac, atom *av, atom *rv)
{
    t_atom_long sum = 0;
    for (long i = 0; i < ac; i++)
        sum += atom_getlong(av + i);
    atom_setlong(rv, sum);
    return PLIX_ERR_NONE;
}

void *adder_new(void)
{
    return object_alloc(s_adder_class);
}

const std::string kRequest("remote message object_method_typed 1 \"sum\" 10 11 12\0\r\n", 52);
// The length is given because the text holds a zero byte, at which a string made from the bare
// pointer would end. The 51 bytes are 48 characters, the zero byte, CR and LF.
const std::string kResponse("remote message object_method_typed_response 0 33\0\r\n", 51);

// Starts the server on one transport and returns the address a client connects to: a URL with the
// port for TCP, the bare socket name otherwise. The class is made and registered at the first call
// only and kept for later ones.
std::string start_server(bool tcp)
{
    if (!s_adder_class) {
        s_adder_class = class_new("benchadder", PLIX_METHOD(adder_new), nullptr, sizeof(t_adder), nullptr, 0);
        class_addmethod(s_adder_class, PLIX_METHOD(adder_sum), "sum", A_GIMMEBACK, 0);
        class_register(csym_nobox, s_adder_class);
    }
    // Ends a server that an earlier call left running, as happens when BM_RemoteMethodCall returns
    // early without an object.
    plixserver_stopmessage();
    atom port;
    // Port 0 leaves the choice to the system, so the real port is read back below once the server
    // listens.
    atom_setlong(&port, 0);
    plixserver_startmessage(tcp ? 1 : 0, &port);
    t_plixserver *x = plixserver_getinstance();
    // The listener starts from the main thread's queue, behind what earlier runs left there.
    const std::string path = plixnet::socketpath("xvt64_805_LS", true);
    // For TCP a nonzero port shows that the server is up; for the local transport it is a socket
    // file at the path, and an ordinary file there does not count.
    auto listening = [&] {
        struct stat st;
        return tcp ? plixserver_listeningport(x) != 0 : ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    };
    // This thread has to run the queue itself or the listener would never start. The wait ends
    // after 5,000 turns, at least five seconds, and the address is returned even then; the caller
    // notices when no object can be made.
    for (int i = 0; i < 5000 && !listening(); i++) {
        sched_dequeue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return tcp ? "plixremote://127.0.0.1:" + std::to_string(plixserver_listeningport(x)) : "xvt64_805_LS";
}

// A plain listener that answers each connection's request bytes with the response bytes.
struct EchoServer {
    plixnet::NetSocket listener;
    std::thread thread;
    std::atomic<bool> stop{false};
    explicit EchoServer(bool tcp)
    {
        if (tcp)
            listener.listen_tcp(0);
        else
            listener.listen_local(plixnet::socketpath("bench_echo.sock", true));
        // Started in the constructor's body, when the listener is open and stop is already
        // initialised, since the thread uses both at once.
        thread = std::thread([this] {
            while (!stop) {
                // The poll gives up after 50 ms so that stop is looked at regularly; a bare accept
                // could block for good and hang the join in the destructor.
                pollfd p{listener.fd(), POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                const int c = ::accept(listener.fd(), nullptr, nullptr);
                if (c < 0)
                    continue;
                char buf[256];
                size_t got = 0;
                // A stream may deliver the request in pieces, so reading goes on until its full
                // size has come or the client has closed.
                while (got < kRequest.size()) {
                    const ssize_t n = ::read(c, buf, sizeof buf);
                    if (n <= 0)
                        break;
                    got += static_cast<size_t>(n);
                }
                if (::write(c, kResponse.data(), kResponse.size()) < 0) {
                }
                ::close(c);
            }
        });
    }
    ~EchoServer()
    {
        stop = true;
        thread.join();
    }
};

// The argument picks the transport, 1 for TCP and 0 for the local socket. Each iteration opens and
// closes its own connection, so connecting is part of the baseline's time.
void BM_ConnectionEcho(benchmark::State &state)
{
    const bool tcp = state.range(0) != 0;
    EchoServer echo(tcp);
    const std::string path = plixnet::socketpath("bench_echo.sock", true);
    char buf[256];
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int fd;
        if (tcp) {
            fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(echo.listener.port()));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        } else {
            fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            // The structure is zeroed and the last byte is left alone, so the path stays
            // terminated. A longer path would be cut and would not match the listener's.
            std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
            ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        }
        if (::write(fd, kRequest.data(), kRequest.size()) < 0) {
        }
        size_t got = 0;
        while (got < kResponse.size()) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(got);
        ::close(fd);
    }
    s_base[tcp ? "echo_tcp" : "echo_local"] = seconds_per(state, start);
}
BENCHMARK(BM_ConnectionEcho)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_RemoteMethodCall(benchmark::State &state)
{
    const bool tcp = state.range(0) != 0;
    const std::string url = start_server(tcp);
    t_remoteobject *p = remote_object_new_typed(url.c_str(), csym_nobox, gensym("benchadder"), 0, nullptr, 0, nullptr);
    if (!p) {
        state.SkipWithError("the server made no object");
        return;
    }
    atom args[3];
    for (int i = 0; i < 3; i++)
        atom_setlong(&args[i], 10 + i);
    atom rv;
    // The clock starts after the remote object is made, so only the method calls are timed.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        remote_object_method_typed(p, gensym("sum"), 3, args, &rv, 0, nullptr);
        benchmark::DoNotOptimize(rv.a_w.w_long);
    }
    set_ratio(state, tcp ? "echo_tcp" : "echo_local", seconds_per(state, start));
    // Checks the answer of the last call only, after the time has been taken, so the check costs
    // the measurement nothing.
    if (atom_getlong(&rv) != 33)
        state.SkipWithError("wrong answer");
    // The remote object is freed while its server is still running.
    object_free(p);
    plixserver_stopmessage();
}
BENCHMARK(BM_RemoteMethodCall)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);

// ---- A 1 MB line ----

constexpr size_t kLine = 1 << 20;

// A connected pair: writer is the accepted raw end, owned here and deleted, and reader is the
// connection under test, freed as an object. The line is 1,048,576 letters and a newline.
struct LinePair {
    plixnet::NetSocket listener;
    plixnet::NetSocket *writer = nullptr;
    t_tcpconnection *reader = nullptr;
    std::string bytes = std::string(kLine, 'a') + "\n";
    LinePair()
    {
        plixremote_init();
        listener.listen_tcp(0);
        reader = tcpconnection_new();
        const std::string url = "plixremote://127.0.0.1:" + std::to_string(listener.port());
        // Connecting before accepting works on one thread because the system completes the
        // connection from the listener's queue. If none arrives, writer is null, which the
        // benchmark tests before its loop.
        tcpconnection_connect(reader, gensym(url.c_str()));
        writer = listener.accept_next();
    }
    ~LinePair()
    {
        delete writer;
        object_free(reader);
    }
};



void BM_BufferedRead1MB(benchmark::State &state)
{
    // A raw pair on the same transport.
    plixnet::NetSocket listener;
    listener.listen_tcp(0);
    plixnet::NetSocket client;
    client.connect_tcp("127.0.0.1", listener.port(), 1000);
    plixnet::NetSocket *writer = listener.accept_next();
    const std::string bytes = std::string(kLine, 'a') + "\n";
    // With 64 KB to a read, the 1,048,577 bytes take at least 17 reads.
    std::vector<char> buf(65536);
    std::string got;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The write needs a thread of its own: the line can be larger than the socket's buffers,
        // and a single thread would then block in the write with nobody reading. The readline
        // benchmark starts a thread in the same way, so both times include it.
        std::thread w([&] { writer->write_all(bytes.data(), bytes.size()); });
        // Clearing keeps the capacity, so later iterations do not pay for growing the string.
        got.clear();
        while (got.size() < bytes.size()) {
            const long n = client.read_some(buf.data(), buf.size(), 5000);
            if (n <= 0)
                break;
            got.append(buf.data(), static_cast<size_t>(n));
        }
        w.join();
        benchmark::DoNotOptimize(got.data());
    }
    s_base["buffered"] = seconds_per(state, start);
    delete writer;
}
BENCHMARK(BM_BufferedRead1MB)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReadLine1MB(benchmark::State &state)
{
    LinePair pair;
    if (!pair.writer) {
        state.SkipWithError("no connection");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::thread w([&] { pair.writer->write_all(pair.bytes.data(), pair.bytes.size()); });
        char *line = nullptr;
        t_atom_long len = 0;
        tcpconnection_readline(pair.reader, &line, &len);
        w.join();
        // The length is expected without the newline. SkipWithError does not leave the loop body,
        // so the line is still freed below.
        if (len != static_cast<t_atom_long>(kLine))
            state.SkipWithError("short line");
        sysmem_freeptr(line);
    }
    set_ratio(state, "buffered", seconds_per(state, start));
}
BENCHMARK(BM_ReadLine1MB)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- A 10 MB GET ----

struct BigServer {
    int fd = -1;
    int port = 0;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::string reply;
    BigServer()
    {
        const std::string body(10 * 1024 * 1024, 'b');
        // The reply is built once, before the thread starts, and is only read afterwards.
        // "Connection: close" tells the client what the server does, which is to close after each
        // reply.
        reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The zeroed address asks for port 0, so the system picks a free one; getsockname then
        // writes it back into the structure, from which port is read.
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(fd, 16);
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
        thread = std::thread([this] {
            while (!stop) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                const int c = ::accept(fd, nullptr, nullptr);
                if (c < 0)
                    continue;
                std::string in;
                char buf[4096];
                // A GET has no body, so the blank line that ends the headers ends the request.
                while (in.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = ::read(c, buf, sizeof buf);
                    if (n <= 0)
                        break;
                    in.append(buf, static_cast<size_t>(n));
                }
                size_t put = 0;
                while (put < reply.size()) {
                    // One send may take only part of the 10 MB, so put moves on by what was taken.
                    // MSG_NOSIGNAL turns a client that has gone into an error return instead of a
                    // signal that would end the program.
                    const ssize_t n = ::send(c, reply.data() + put, reply.size() - put, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    put += static_cast<size_t>(n);
                }
                ::close(c);
            }
        });
    }
    ~BigServer()
    {
        // The thread must have ended before the descriptor it polls is closed.
        stop = true;
        thread.join();
        ::close(fd);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/big"; }
};

// libcurl calls this for each piece of the body and treats a return value other than size * n as a
// failed write, which ends the transfer.
size_t append_body(char *data, size_t size, size_t n, void *out)
{
    static_cast<std::string *>(out)->append(data, size * n);
    return size * n;
}

void BM_CurlEasyGet10MB(benchmark::State &state)
{
    BigServer server;
    std::string body;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body.clear();
        CURL *c = curl_easy_init();
        // libcurl copies the URL, so the temporary string need not outlive this call.
        curl_easy_setopt(c, CURLOPT_URL, server.url().c_str());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, append_body);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
        curl_easy_perform(c);
        curl_easy_cleanup(c);
        benchmark::DoNotOptimize(body.data());
    }
    s_base["curl"] = seconds_per(state, start);
    // The transfer's result is not looked at in the loop; a failure in the last iteration shows
    // here as a body that is not 10,485,760 bytes long.
    if (body.size() != 10u * 1024 * 1024)
        state.SkipWithError("short body");
}
BENCHMARK(BM_CurlEasyGet10MB)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_JurlGet10MB(benchmark::State &state)
{
    BigServer server;
    // One jurl object and one request dictionary serve all iterations, whereas the libcurl
    // baseline makes a new handle each time.
    t_jurl *j = jurl_new();
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("url"), gensym(server.url().c_str()));
    size_t size = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        char *text = nullptr;
        jurl_dictionary(j, d, &text);
        // strlen gives the true size because the body is all letters 'b' with no zero byte; no
        // text counts as 0 and is reported after the loop.
        size = text ? std::strlen(text) : 0;
        sysmem_freeptr(text);
    }
    set_ratio(state, "curl", seconds_per(state, start));
    if (size != 10u * 1024 * 1024)
        state.SkipWithError("short body");
    object_free(d);
    object_free(j);
}
BENCHMARK(BM_JurlGet10MB)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
