// Command lines of any bytes: a file-open request's text split into tokens and processed with a host that
// opens nothing. Tokens are never empty and hold no blank outside quotes; every argument reaching the
// host is not empty and not an option; processing stops at "/sms" or "xvt_<number>".
#include "fuzz_support.h"

#include "shell/cmdline/cmdline.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

short check_name(void *, const char *name, short *path, char *filename)
{
    FUZZ_CHECK(name[0] != '-' && name[0] != 0);
    *path = 1;
    std::strncpy(filename, name, 2047);
    filename[2047] = 0;
    return (name[0] & 1) ? 0 : -1;
}

short open_nothing(void *, const char *, short)
{
    return 0;
}

void log_line(void *, const char *line)
{
    FUZZ_CHECK(std::strncmp(line, "Plix: unable to open ", 21) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    char **tokens = nullptr;
    const long n = cmdline_split(text.c_str(), &tokens);
    for (long i = 0; i < n; i++) {
        FUZZ_CHECK(tokens[i][0] != 0);
        bool quoted = false;
        for (const char *p = tokens[i]; *p; p++) {
            if (*p == '"')
                quoted = !quoted;
            FUZZ_CHECK(quoted || !blank(*p));
        }
    }
    const cmdline_host host = {nullptr, check_name, open_nothing, nullptr, log_line, nullptr, nullptr};
    FUZZ_CHECK(cmdline_process(tokens, n, &host) == 0);
    cmdline_freetokens(tokens, n);
    return 0;
}
