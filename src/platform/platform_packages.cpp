/*
** Package decisions: a folder whose last name ends in a package suffix of the table below. The table is
** short and fixed; it holds the bundles the system loads or shows (object bundles, applications, audio
** units, frameworks and plain bundles). Decided from the name alone; the caller has seen the folder.
*/
#include "platform/platform_packages.h"

#include <cassert>
#include <cstring>
#include <strings.h>

namespace {

struct PackageSuffix {
    const char *suffix;
    t_fourcc type;
};

const PackageSuffix kPackageSuffixes[] = {
    {".qxo", PLIX_FOURCC('i', 'L', 'a', 'X')},  {".app", PLIX_FOURCC('A', 'P', 'P', 'L')},
    {".component", PLIX_FOURCC('A', 'U', 'p', 'i')}, {".framework", PLIX_FOURCC('F', 'M', 'W', 'K')},
    {".bundle", PLIX_FOURCC('B', 'N', 'D', 'L')}, {".vst", PLIX_FOURCC('B', 'N', 'D', 'L')},
    {".vst3", PLIX_FOURCC('B', 'N', 'D', 'L')},
};

// The suffix of the last name of a full name (dot included), or null.
const char *last_suffix(const char *fullname, size_t len)
{
    while (len > 1 && fullname[len - 1] == '/')
        len--;
    const char *end = fullname + len;
    const char *p = end;
    while (p > fullname && p[-1] != '/')
        p--;
    const char *dot = nullptr;
    for (const char *q = p; q < end; q++)
        if (*q == '.')
            dot = q;
    return dot == p ? nullptr : dot; // a leading dot names a hidden item, not a suffix
}

} // namespace

extern "C" {

t_fourcc platform_package_suffixtype(const char *suffix)
{
    if (!suffix)
        return 0;
    for (const PackageSuffix &s : kPackageSuffixes)
        if (strcasecmp(s.suffix, suffix) == 0)
            return s.type;
    return 0;
}

int platform_package_ofname(const char *name, char *ext, size_t extsize, t_fourcc *type)
{
    if (!name || !*name)
        return 0;
    size_t len = strnlen(name, 4096);
    if (len >= 4096)
        return 0;
    const char *dot = last_suffix(name, len);
    if (!dot)
        return 0;
    // The suffix runs to the end of the last name (a final separator is not part of it).
    size_t n = size_t(name + len - dot);
    while (n > 1 && dot[n - 1] == '/')
        n--;
    char suffix[256];
    if (n >= sizeof suffix)
        return 0;
    std::memcpy(suffix, dot, n);
    suffix[n] = 0;
    t_fourcc t = platform_package_suffixtype(suffix);
    if (!t)
        return 0;
    if (ext && extsize) {
        size_t m = n - 1 < extsize - 1 ? n - 1 : extsize - 1;
        std::memcpy(ext, suffix + 1, m);
        ext[m] = 0;
    }
    if (type)
        *type = t;
    assert(t != 0);
    return 1;
}

} // extern "C"
