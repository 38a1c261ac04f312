/*
** The checked formatter behind sprintf_tr and format_tr: a translated format is used only when its
** conversions take the same arguments, in the same order, as the original's (the arguments were pushed for
** the original). "%n", positional arguments and conversions this formatter does not know are refused. A
** refused translation is posted once per original text. Output is bounded by the caller's buffer.
*/
#include "data/translate/translate.h"
#include "data/translate/translate_private.h"

#include "kernel/services/post.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

/* What one conversion reads from the arguments: '*' ints first, then a value of a class and length. */
struct conv {
    int stars;
    char cls;       // 'i' signed, 'u' unsigned, 'f' floating, 'c' char, 's' string, 'p' pointer
    char len[3];    // length modifier as written ("", "h", "hh", "l", "ll", "j", "z", "t", "L")
    bool operator==(const conv &o) const
    {
        return stars == o.stars && cls == o.cls && std::strcmp(len, o.len) == 0;
    }
};

/* The widest field a format may ask for: a wider one makes the C library pad in vain (it counts the padding
** even when the buffer is full), and past INT_MAX it fails outright. */
const long MAX_FIELD = 4096;

bool skip_number(const char **p)
{
    long v = 0;
    for (; **p >= '0' && **p <= '9'; (*p)++) {
        v = v * 10 + (**p - '0');
        if (v > MAX_FIELD)
            return false;
    }
    return true;
}

bool parse_format(const char *f, std::vector<conv> *out)
{
    for (const char *p = f; *p; p++) {
        if (*p != '%')
            continue;
        p++;
        if (*p == '%')
            continue;
        conv c{0, 0, {0, 0, 0}};
        while (*p && std::strchr("-+ #0'", *p))
            p++;
        if (*p == '*') {
            c.stars++;
            p++;
        } else {
            if (!skip_number(&p))
                return false;
            if (*p == '$')
                return false;  // positional arguments would reorder what was pushed
        }
        if (*p == '.') {
            p++;
            if (*p == '*') {
                c.stars++;
                p++;
            } else if (!skip_number(&p)) {
                return false;
            }
        }
        int n = 0;
        while (*p && std::strchr("hljztL", *p) && n < 2)
            c.len[n++] = *p++;
        if (n == 2 && !((c.len[0] == 'h' && c.len[1] == 'h') || (c.len[0] == 'l' && c.len[1] == 'l')))
            return false;
        switch (*p) {
        case 'd': case 'i': c.cls = 'i'; break;
        case 'o': case 'u': case 'x': case 'X': c.cls = 'u'; break;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': c.cls = 'f'; break;
        case 'c': c.cls = 'c'; break;
        case 's': c.cls = 's'; break;
        case 'p': c.cls = 'p'; break;
        default: return false;  // "%n", wide and unknown conversions, a "%" at the end
        }
        if ((c.cls == 'f' && n && std::strcmp(c.len, "L") != 0 && std::strcmp(c.len, "l") != 0) ||
            (c.cls != 'f' && c.len[0] == 'L') || (c.cls == 'p' && n) || (c.cls == 's' && n) ||
            (c.cls == 'c' && n))
            return false;  // lengths the argument type does not take (wide strings included)
        out->push_back(c);
    }
    return true;
}

std::mutex s_reported_lock;
std::unordered_set<std::string> *s_reported;  // originals whose translation was refused and posted

/* True the first time the original's translation is refused. Recorded before anything is posted, so a
** console that formats the report through a refused translation of its own does not report again. */
bool first_refusal(const char *original)
{
    std::lock_guard<std::mutex> l(s_reported_lock);
    if (!s_reported)
        s_reported = new std::unordered_set<std::string>();
    return s_reported->insert(original).second;
}

} // namespace

extern "C" {

long translation_formats_agree(const char *original, const char *translated)
{
    std::vector<conv> a, b;
    if (!original || !translated || !parse_format(original, &a) || !parse_format(translated, &b))
        return 0;
    return a == b ? 1 : 0;
}

const char *translation_checkformat(const char *original, const char *translated)
{
    if (!original || !translated || translated == original || std::strcmp(original, translated) == 0)
        return original;
    if (translation_formats_agree(original, translated))
        return translated;
    if (first_refusal(original))
        error("translation of \"%s\" refused: it does not take the same values; the original text is used",
              original);
    return original;
}

void translation_forget_refusals(void)
{
    std::lock_guard<std::mutex> l(s_reported_lock);
    if (s_reported)
        s_reported->clear();
}

int translation_vformat(char *buf, size_t size, const char *original, const char *translated, va_list ap)
{
    std::vector<conv> a;
    if (!original || !parse_format(original, &a)) {
        if (buf && size)
            buf[0] = '\0';
        return -1;
    }
    const char *f = translation_checkformat(original, translated);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::vsnprintf(buf, size, f, ap);
#pragma GCC diagnostic pop
    if (n < 0 && buf && size)
        buf[0] = '\0';
    return n;
}

} // extern "C"
