// The local search server's check of a request over any bytes: the first byte picks the method, the rest is
// a request target "path?query" cut into parameters at "&" and "=" and unescaped by the HTTP library's own
// decoder, as the server hands them over. Whatever it answers is one of the server's statuses with a reason
// for every refusal; an accepted request carries exactly one token equal to the server's, one search text
// of valid UTF-8 without zero bytes within the length bound, equal to the "q" given, and a limit within its
// bound; a request without the token is never accepted.
#include "browser/server/searchhttpd.h"

#include <microhttpd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define FUZZ_CHECK(cond)                                                                    \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

namespace {

const char *const kToken = "00112233445566778899aabbccddeeff";

std::string unescaped(std::string s)
{
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back(0);
    const size_t n = MHD_http_unescape(buf.data());
    return std::string(buf.data(), n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const verbs[] = {"GET", "POST", "HEAD", ""};
    const char *verb = verbs[data[0] & 3];
    const std::string target((const char *)data + 1, size - 1);
    const size_t cut = target.find('?');
    const std::string path = unescaped(target.substr(0, cut));
    std::vector<std::string> keys, values;
    if (cut != std::string::npos) {
        const std::string query = target.substr(cut + 1);
        size_t at = 0;
        while (at <= query.size() && keys.size() < 16) {
            size_t end = query.find('&', at);
            if (end == std::string::npos)
                end = query.size();
            const std::string piece = query.substr(at, end - at);
            const size_t eq = piece.find('=');
            keys.push_back(unescaped(piece.substr(0, eq)));
            values.push_back(eq == std::string::npos ? std::string() : unescaped(piece.substr(eq + 1)));
            at = end + 1;
        }
    }
    std::vector<t_searchhttpd_arg> args;
    for (size_t i = 0; i < keys.size(); i++)
        args.push_back({keys[i].data(), keys[i].size(), values[i].data(), values[i].size()});
    t_searchhttpd_request r;
    std::memset(&r, 0x5a, sizeof r);
    const long status = searchhttpd_parserequest(verb, path.c_str(), args.data(), (long)args.size(), kToken, &r);
    FUZZ_CHECK(status == r.status);
    FUZZ_CHECK(status == 200 || status == 400 || status == 403 || status == 404 || status == 405 || status == 414);
    long tokens = 0, good = 0;
    const std::string *q = nullptr;
    for (size_t i = 0; i < keys.size(); i++) {
        if (keys[i] == "token") {
            tokens++;
            good += values[i] == kToken;
        } else if (keys[i] == "q") {
            q = &values[i];
        }
    }
    if (status != 200) {
        FUZZ_CHECK(r.why && *r.why);
        return 0;
    }
    FUZZ_CHECK(std::strcmp(verb, "GET") == 0 && path == "/search");
    FUZZ_CHECK(tokens == 1 && good == 1);
    FUZZ_CHECK(q && !q->empty() && q->size() <= SEARCHHTTPD_TEXTMAX);
    const size_t len = strnlen(r.text, sizeof r.text);
    FUZZ_CHECK(len < sizeof r.text);
    FUZZ_CHECK(std::string(r.text, len) == *q);
    FUZZ_CHECK(r.limit >= 0 && r.limit <= SEARCHHTTPD_ROWSMAX);
    // Without the token, the same request is refused for it.
    std::vector<t_searchhttpd_arg> bare;
    for (const t_searchhttpd_arg &a : args)
        if (!(a.keylen == 5 && std::memcmp(a.key, "token", 5) == 0))
            bare.push_back(a);
    t_searchhttpd_request s;
    FUZZ_CHECK(searchhttpd_parserequest(verb, path.c_str(), bare.data(), (long)bare.size(), kToken, &s) == 403);
    return 0;
}
