/*
** The command line and file-open requests. Names are bounded only by the path layer's limit, which
** path_frompathname enforces; the texts here are growing strings, never fixed buffers.
*/
#include "app/cmdline/cmdline.h"

#include "files/files.h"
#include "files/load/load.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Compares the characters directly instead of calling isspace, so bytes of UTF-8 names that are
// negative in a signed char need no cast here.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

short host_frompathname(void *, const char *name, short *path, char *filename)
{
    return path_frompathname(name, path, filename);
}

short host_dropload(void *, const char *name, short path)
{
    return dropload(name, path);
}

void host_cancelwelcome(void *)
{
    plix_cancelwelcome();
}

void host_log(void *, const char *line)
{
    // The line holds a file name, so it goes through "%s": a percent sign in the name is printed,
    // not read as a conversion.
    cpost("%s", line);
}

// The context is null because the four wrappers ignore it; they just fit plain functions to the
// host's signatures.
const cmdline_host s_default = {nullptr, host_frompathname, host_dropload, host_cancelwelcome, host_log};

// "xvt_" followed by a number, as the scan format "xvt_%ld" reads it.
bool is_xvt(const std::string &a)
{
    long n = 0;
    // sscanf ignores what follows the number, so "xvt_12abc" matches too, while "xvt_" alone does
    // not. An argument shorter than four characters simply compares unequal.
    return a.compare(0, 4, "xvt_") == 0 && std::sscanf(a.c_str(), "xvt_%ld", &n) == 1;
}

// A relative name is taken from the current folder; full names and the system's volume forms stay.
std::string full_name(const std::string &a)
{
    if (a.empty() || a[0] == '/' || a.find(':') != std::string::npos)
        return a;
    std::vector<char> cwd(4096);
    // ERANGE means the buffer is too small, so it doubles from 4096 until it has passed 1 MiB. On
    // any other error the name goes back relative, as given.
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

// out must hold strlen(arg) + 1 bytes and not overlap arg. Blanks outside the quotes go, those
// inside stay, and one pair of quotes is removed at most: a lone quote mark fails the length test
// and is kept.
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

// Returns how many files the host's dropload accepted, not how many names were given. Null entries
// are skipped.
long cmdline_process(const char *const *args, long count, const cmdline_host *host)
{
    long opened = 0;
    for (long i = 0; i < count; i++) {
        if (!args[i])
            continue;
        std::string a(std::strlen(args[i]) + 1, '\0');
        cmdline_unquote(args[i], a.data());
        a.resize(std::strlen(a.c_str()));
        // A stop rule ends the whole list, so names after it are not opened; an argument beginning
        // with "-" drops just itself.
        if (a == "/sms" || is_xvt(a))
            break;
        // "-psn_<n>_<n>" begins with "-" as well.
        if (!a.empty() && a[0] == '-')
            continue;
        const std::string name = full_name(a);
        short path = 0;
        std::string filename(MAX_PATH_CHARS, '\0');
        // An argument that is empty once unquoted stays empty through full_name and is reported
        // here like a name that can't be resolved.
        if (name.empty() || host->frompathname(host->ctx, name.c_str(), &path, filename.data()) != 0) {
            std::string line = "Plix: unable to open " + a + "\n";
            host->log(host->ctx, line.c_str());
            continue;
        }
        if (host->dropload(host->ctx, filename.c_str(), path)) {
            opened++;
            // Runs once for each file opened. This is the one hook that may be null; the others
            // are called untested.
            if (host->cancelwelcome)
                host->cancelwelcome(host->ctx);
        }
    }
    return opened;
}

// Quote marks toggle the quoted state but stay in the token, for cmdline_unquote to strip later.
// Thus a "b c" d gives three tokens, the second still quoted; an unclosed quote runs to the end of
// the text.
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
    // The caller owns the block and its strings and releases both with cmdline_freetokens. With no
    // tokens or no memory the result is 0 and *tokens stays null, which that function accepts.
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
        // A null argument adds no text but keeps its separator: "a", null, "b" become a and b with
        // two blanks between.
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
