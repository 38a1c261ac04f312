/*
** The command line and file-open requests. Names are bounded only by the path layer's limit, which
** path_frompathname enforces; the texts here are growing strings, never fixed buffers.
*/
#include "shell/cmdline/cmdline.h"

#include "files/files.h"
#include "files/load/load.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

short host_frompathname(void *, const char *name, short *path, char *filename)
{
    return path_frompathname(name, path, filename);
}

// Something opened: a patcher, or a file of a kind another part of the system took over. A drop that made
// no patcher from a file of a patcher's kind opened nothing, whatever the drop loader answers.
short host_dropload(void *, const char *name, short path)
{
    dropload_outcome out{};
    if (!dropload_withoutcome(name, path, &out))
        return 0;
    const t_fourcc text = PLIX_FOURCC('T', 'E', 'X', 'T');
    for (t_fourcc t : {PLIX_FOURCC('J', 'S', 'O', 'N'), text, PLIX_FOURCC('t', 'q', 'x', 'd'),
                       PLIX_FOURCC('m', 'S', 'n', 'p'), PLIX_FOURCC('p', 'l', 'x', 'b')})
        if (out.type == t && !out.patcher)
            // Text that is no patcher went to the text editor, when there is one.
            return out.type == text && files_texteditor_present() ? 1 : 0;
    return 1;
}

void host_cancelwelcome(void *)
{
    plix_cancelwelcome();
}

void host_log(void *, const char *line)
{
    cpost("%s", line);
}

const char *host_refusal(void *, const char *name)
{
    return cmdline_refusal(name);
}

void host_report(void *, const char *name, const char *reason)
{
    error("can't open %s: %s", name, reason);
}

const cmdline_host s_default = {nullptr,   host_frompathname, host_dropload, host_cancelwelcome,
                                host_log,  host_refusal,      host_report};

// The default host, whose console lines also go to a collector (a hand-over's answer).
struct Collecting {
    void (*collect)(void *ctx, const char *line);
    void *ctx;
};

void collecting_report(void *ctx, const char *name, const char *reason)
{
    host_report(nullptr, name, reason);
    auto *c = static_cast<Collecting *>(ctx);
    if (c->collect) {
        const std::string line = std::string("can't open ") + name + ": " + reason;
        c->collect(c->ctx, line.c_str());
    }
}

bool is_folder(const std::string &name)
{
    struct stat st;
    return !name.empty() && name[0] == '/' && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "xvt_" followed by a number, as the scan format "xvt_%ld" reads it.
bool is_xvt(const std::string &a)
{
    long n = 0;
    return a.compare(0, 4, "xvt_") == 0 && std::sscanf(a.c_str(), "xvt_%ld", &n) == 1;
}

// A relative name is taken from the current folder; full names and the system's volume forms stay.
std::string full_name(const std::string &a)
{
    if (a.empty() || a[0] == '/' || a.find(':') != std::string::npos)
        return a;
    std::vector<char> cwd(4096);
    while (!getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE || cwd.size() > (1u << 20))
            return a;
        cwd.resize(cwd.size() * 2);
    }
    std::string full = cwd.data();
    if (full.empty() || full.back() != '/')
        full += '/';
    return full + a;
}

} // namespace

extern "C" {

char *g_plixapp_commandline = nullptr;

const cmdline_host *cmdline_defaulthost(void)
{
    return &s_default;
}

void cmdline_unquote(const char *arg, char *out)
{
    const char *b = arg;
    const char *e = arg + std::strlen(arg);
    while (b < e && is_blank(*b))
        b++;
    while (e > b && is_blank(e[-1]))
        e--;
    if (e - b >= 2 && *b == '"' && e[-1] == '"') {
        b++;
        e--;
    }
    std::memcpy(out, b, (size_t)(e - b));
    out[e - b] = 0;
}

long cmdline_process(const char *const *args, long count, const cmdline_host *host)
{
    long opened = 0;
    for (long i = 0; i < count; i++) {
        if (!args[i])
            continue;
        std::string a(std::strlen(args[i]) + 1, '\0');
        cmdline_unquote(args[i], a.data());
        a.resize(std::strlen(a.c_str()));
        if (a == "/sms" || is_xvt(a))
            break;
        // "-psn_<n>_<n>" begins with "-" as well.
        if (!a.empty() && a[0] == '-')
            continue;
        const std::string name = full_name(a);
        const char *refused = name.empty() ? "no name given"
                              : host->refusal ? host->refusal(host->ctx, name.c_str())
                                              : nullptr;
        short path = 0;
        std::string filename(MAX_PATH_CHARS, '\0');
        if (refused || host->frompathname(host->ctx, name.c_str(), &path, filename.data()) != 0) {
            std::string line = "Plix: unable to open " + a + "\n";
            host->log(host->ctx, line.c_str());
            if (host->report)
                host->report(host->ctx, name.c_str(), refused ? refused : "not found");
            continue;
        }
        if (host->dropload(host->ctx, filename.c_str(), path)) {
            opened++;
            if (host->cancelwelcome)
                host->cancelwelcome(host->ctx);
        } else if (host->report) {
            host->report(host->ctx, name.c_str(), is_folder(name) ? "a folder" : "not a patcher");
        }
    }
    return opened;
}

const char *const g_cmdline_usage =
    "usage: plix-app [patcher ...]\n"
    "  Opens each patcher named; with one already running, hands the names to it and ends.\n"
    "  -h, --help  show this and end\n";

long cmdline_checkoptions(const char *const *args, long count, const char **bad)
{
    for (long i = 0; i < count; i++) {
        if (!args[i])
            continue;
        std::string a(std::strlen(args[i]) + 1, '\0');
        cmdline_unquote(args[i], a.data());
        a.resize(std::strlen(a.c_str()));
        if (a == "/sms" || is_xvt(a))
            return 0;
        if (a.empty() || a[0] != '-')
            continue;
        long n1 = 0, n2 = 0;
        char tail = 0;
        // The process serial number some launchers add is the one option the application expects.
        if (std::sscanf(a.c_str(), "-psn_%ld_%ld%c", &n1, &n2, &tail) == 2)
            continue;
        if (a == "-h" || a == "--help")
            return 1;
        if (bad)
            *bad = args[i];
        return -1;
    }
    return 0;
}

const char *cmdline_refusal(const char *name)
{
    // Only plain full names are checked here; the system's volume forms are the path layer's to resolve.
    if (!name || name[0] != '/')
        return nullptr;
    struct stat st;
    if (::stat(name, &st) != 0)
        return errno == EACCES ? "unreadable (permission denied)" : "not found";
    if (S_ISDIR(st.st_mode))
        return nullptr;  // the loader decides: a package opens, a plain folder does not
    // A pipe or a device would block the reader for ever, or never end.
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return "unreadable";
    ::close(fd);
    if (st.st_size == 0)
        return "empty";
    return nullptr;
}

long cmdline_split(const char *text, char ***tokens)
{
    std::vector<std::string> out;
    const char *p = text ? text : "";
    while (*p) {
        while (*p && is_blank(*p))
            p++;
        if (!*p)
            break;
        std::string tok;
        bool quoted = false;
        while (*p && (quoted || !is_blank(*p))) {
            if (*p == '"')
                quoted = !quoted;
            tok += *p++;
        }
        out.push_back(std::move(tok));
    }
    *tokens = nullptr;
    if (out.empty())
        return 0;
    auto **block = static_cast<char **>(std::calloc(out.size(), sizeof(char *)));
    if (!block)
        return 0;
    for (size_t i = 0; i < out.size(); i++)
        block[i] = strdup(out[i].c_str());
    *tokens = block;
    return (long)out.size();
}

void cmdline_freetokens(char **tokens, long count)
{
    for (long i = 0; tokens && i < count; i++)
        std::free(tokens[i]);
    std::free(tokens);
}

void cmdline_keep(const char *const *args, long count)
{
    std::string joined;
    for (long i = 0; i < count; i++) {
        if (i)
            joined += ' ';
        joined += args[i] ? args[i] : "";
    }
    if (joined.empty())
        return;
    // Kept for the life of the process: the remote-object server reads it whenever it starts.
    char *copy = sysmem_newptr((long)joined.size() + 1);
    if (!copy)
        return;
    std::memcpy(copy, joined.c_str(), joined.size() + 1);
    g_plixapp_commandline = copy;
}

void plixapp_processcommandline(const char *const *args, long count)
{
    cmdline_process(args, count, cmdline_defaulthost());
}

long plixapp_opencommandline(const char *const *args, long count, void (*collect)(void *ctx, const char *line),
                             void *ctx)
{
    Collecting c{collect, ctx};
    cmdline_host h = s_default;
    h.ctx = &c;
    h.report = collecting_report;
    return cmdline_process(args, count, &h);
}

void plixapp_anotherinstancestarted(const char *text)
{
    char **tokens = nullptr;
    const long n = cmdline_split(text, &tokens);
    plixapp_processcommandline(tokens, n);
    cmdline_freetokens(tokens, n);
}

void plix_cancelwelcome(void)
{
}

} // extern "C"
