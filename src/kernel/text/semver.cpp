/*
** Semantic versions. Precedence: major, minor, patch numerically; a pre-release is earlier than the
** release; pre-release identifiers compare one by one (numeric ones numerically, by digits so any length
** works, before alphanumeric ones, which compare in ASCII order); fewer identifiers first when the rest
** are equal. Metadata is kept but never compared.
*/
#include "kernel/text/semver.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char VERSION_CHARS[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-+";
const char DIGIT_CHARS[] = "0123456789";

// The breakdown of a pre-release part: its dot-separated identifiers, in order.
struct prerelease_breakdown {
    std::vector<std::string> identifiers;
};

long has_valid_chars(const char *text, const char *set)
{
    for (const char *p = text; *p; p++)
        if (!std::strchr(set, *p))
            return 0;
    return 1;
}

// Cuts text at the first c and answers a malloc'd copy of what followed it, or null when c is absent.
char *parse_slice(char *text, char c)
{
    char *at = std::strchr(text, c);
    if (!at)
        return nullptr;
    *at = 0;
    return strdup(at + 1);
}

// A decimal piece of at most SEMVER_PIECE_MAX digits; -1 when it is not digits or leaves 32 bits.
long parse_int(const char *text)
{
    if (!*text || !has_valid_chars(text, DIGIT_CHARS))
        return -1;
    long long v = 0;
    for (const char *p = text; *p; p++) {
        v = v * 10 + (*p - '0');
        if (v > INT32_MAX)
            return -1;
    }
    return (long)v;
}

long semver_parse_version(char *text, t_semver *record)
{
    int index = 0;
    char *save = nullptr;
    for (char *piece = strtok_r(text, ".", &save); piece && index < 4; piece = strtok_r(nullptr, ".", &save)) {
        if (std::strlen(piece) > SEMVER_PIECE_MAX)
            return -1;
        long v = parse_int(piece);
        if (v < 0)
            return -1;
        if (index == 0)
            record->major = (int32_t)v;
        else if (index == 1)
            record->minor = (int32_t)v;
        else if (index == 2)
            record->patch = (int32_t)v;
        index++;
    }
    return 0;
}

long semver_parse_prerelease(const char *text, prerelease_breakdown *breakdown)
{
    breakdown->identifiers.clear();
    const char *start = text;
    for (const char *p = text;; p++) {
        if (*p == '.' || *p == 0) {
            if (p > start)
                breakdown->identifiers.emplace_back(start, (size_t)(p - start));
            if (*p == 0)
                break;
            start = p + 1;
        }
    }
    return 0;
}

bool is_numeric(const std::string &id)
{
    return !id.empty() && id.find_first_not_of(DIGIT_CHARS) == std::string::npos;
}

int compare_identifiers(const std::string &x, const std::string &y)
{
    bool xn = is_numeric(x), yn = is_numeric(y);
    if (xn && yn) {
        size_t xs = x.find_first_not_of('0'), ys = y.find_first_not_of('0');
        std::string xd = xs == std::string::npos ? "" : x.substr(xs);
        std::string yd = ys == std::string::npos ? "" : y.substr(ys);
        if (xd.size() != yd.size())
            return xd.size() < yd.size() ? -1 : 1;
        int c = xd.compare(yd);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (xn != yn)
        return xn ? -1 : 1; // numeric identifiers come first
    int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Compares the pre-release text x with the broken-down pre-release y: 1 when x is later.
long compare_metadata_prerelease(const char *x, const prerelease_breakdown *y)
{
    prerelease_breakdown xb;
    semver_parse_prerelease(x, &xb);
    size_t n = xb.identifiers.size() < y->identifiers.size() ? xb.identifiers.size() : y->identifiers.size();
    for (size_t i = 0; i < n; i++) {
        int c = compare_identifiers(xb.identifiers[i], y->identifiers[i]);
        if (c)
            return c;
    }
    if (xb.identifiers.size() != y->identifiers.size())
        return xb.identifiers.size() < y->identifiers.size() ? -1 : 1;
    return 0;
}

// Pre-release parts: a version without one is later than a version with one.
long compare_metadata(const char *x, const char *y)
{
    if (!x && !y)
        return 0;
    if (!y)
        return -1;
    if (!x)
        return 1;
    prerelease_breakdown yb;
    semver_parse_prerelease(y, &yb);
    return compare_metadata_prerelease(x, &yb);
}

} // namespace

extern "C" {

long semver_is_valid(const char *text)
{
    if (!text || strnlen(text, SEMVER_MAXLEN) >= SEMVER_MAXLEN)
        return 0;
    return has_valid_chars(text, VERSION_CHARS);
}

long semver_parse(const char *text, t_semver *record)
{
    if (!record || !semver_is_valid(text))
        return -1;
    char work[SEMVER_MAXLEN];
    std::strcpy(work, text); // fits: semver_is_valid bounded the length
    record->metadata = parse_slice(work, '+');
    record->prerelease = parse_slice(work, '-');
    return semver_parse_version(work, record);
}

long semver_compare(const t_semver *a, const t_semver *b)
{
    if (a->major != b->major)
        return a->major > b->major ? 1 : -1;
    if (a->minor != b->minor)
        return a->minor > b->minor ? 1 : -1;
    if (a->patch != b->patch)
        return a->patch > b->patch ? 1 : -1;
    return compare_metadata(a->prerelease, b->prerelease);
}

} // extern "C"
