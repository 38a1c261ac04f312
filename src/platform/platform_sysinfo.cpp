/*
** System queries on Linux. The version numbers come from the kernel release text ("6.1.0-18-amd64"
** gives 6, 1, 0); the processor count is the set this process may run on, never less than 1.
*/
#include "platform/platform_sysinfo.h"
#include "data/dictionary.h"
#include "kernel/symbols/atom.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/object.h"
#include "kernel/containers/stringobj.h"
#include "kernel/symbols/symbol.h"

#include <unicode/ucal.h>
#include <unicode/uloc.h>

#include <sched.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char **environ;

extern "C" {

struct _atomarray *cocoa_utils_get_arguments(void)
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<atom> av;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\0', at);
        if (end == std::string::npos)
            end = all.size();
        atom a;
        t_string *str = string_new(all.substr(at, end - at).c_str());
        if (!str)
            break;
        atom_setobj(&a, str);
        av.push_back(a);
        at = end + 1;
    }
    if (av.empty())
        return nullptr;
    t_atomarray *x = atomarray_new((long)av.size(), av.data());
    if (!x) {
        for (atom &a : av)
            object_free(a.a_w.w_obj);
        return nullptr;
    }
    atomarray_flags(x, ATOMARRAY_FLAG_FREECHILDREN);
    return x;
}

struct _dictionary *cocoa_utils_get_environment(void)
{
    if (!environ || !environ[0])
        return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    for (char **e = environ; *e; e++) {
        const char *eq = std::strchr(*e, '=');
        if (!eq || eq == *e)
            continue;
        const std::string name(*e, (size_t)(eq - *e));
        const char *value = eq + 1;
        // Each atom takes at least one character of its text.
        size_t room = std::strlen(value);
        if (room > TEXT_TOATOMS_MAX)
            room = TEXT_TOATOMS_MAX;
        std::vector<atom> av(room ? room : 1);
        short ac = 0;
        text_toatoms(value, &ac, av.data());
        dictionary_appendatoms(d, gensym(name.c_str()), ac, av.data());
    }
    return d;
}

symbol *cocoa_utils_get_hostname(void)
{
    char name[256];
    if (gethostname(name, sizeof name) != 0)
        name[0] = 0;
    name[sizeof name - 1] = 0;
    return gensym(name);
}

int64_t cocoa_utils_get_physicalmemory(void)
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pagesize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pagesize <= 0)
        return 0;
    return (int64_t)pages * pagesize;
}

long cocoa_utils_get_pid(void)
{
    return (long)getpid();
}

symbol *cocoa_utils_get_processname(void)
{
    return gensym(program_invocation_short_name ? program_invocation_short_name : "");
}

long cocoa_utils_get_processorcount(void)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? n : 1;
}

symbol *cocoa_utils_get_systemversion(void)
{
    struct utsname u;
    if (uname(&u) != 0)
        return gensym("Linux");
    std::string s = std::string(u.sysname) + " " + u.release;
    return gensym(s.c_str());
}

void cocoa_utils_get_sysvers(int64_t *major, int64_t *minor, int64_t *patch)
{
    long v[3] = {0, 0, 0};
    struct utsname u;
    if (uname(&u) == 0) {
        // Only leading dot-separated numbers count: "6.1.0-18-amd64" stops at the dash.
        const char *p = u.release;
        for (int i = 0; i < 3 && *p >= '0' && *p <= '9'; i++) {
            char *end;
            v[i] = std::strtol(p, &end, 10);
            p = end;
            if (*p != '.')
                break;
            p++;
        }
    }
    if (major)
        *major = v[0];
    if (minor)
        *minor = v[1];
    if (patch)
        *patch = v[2];
}

long cocoa_utils_get_sysv(void)
{
    int64_t v[3];
    cocoa_utils_get_sysvers(&v[0], &v[1], &v[2]);
    long packed = 0;
    for (int i = 0; i < 3; i++) {
        long n = (long)(v[i] % 100);
        packed = (packed << 8) | ((n / 10) << 4) | (n % 10);
    }
    return packed;
}

long cocoa_utils_getfirstweekday(void)
{
    UErrorCode err = U_ZERO_ERROR;
    char loc[64];
    platform_locale_id(loc, sizeof loc);
    UCalendar *cal = ucal_open(nullptr, 0, loc[0] ? loc : nullptr, UCAL_GREGORIAN, &err);
    if (U_FAILURE(err) || !cal)
        return 1;
    long day = ucal_getAttribute(cal, UCAL_FIRST_DAY_OF_WEEK);
    ucal_close(cal);
    return (day >= 1 && day <= 7) ? day : 1;
}

void platform_locale_id(char *buf, long size)
{
    if (!buf || size <= 0)
        return;
    buf[0] = 0;
    const char *names[] = {"LC_ALL", "LC_TIME", "LANG"};
    for (const char *n : names) {
        const char *v = getenv(n);
        if (v && *v) {
            std::string id = v;
            size_t cut = id.find_first_of(".@");
            if (cut != std::string::npos)
                id.resize(cut);
            if (id == "C" || id == "POSIX")
                id = "en_US_POSIX";
            std::snprintf(buf, (size_t)size, "%s", id.c_str());
            return;
        }
    }
}

void platform_machine_name(char *buf, long size)
{
    if (!buf || size <= 0)
        return;
    struct utsname u;
    if (uname(&u) != 0)
        u.machine[0] = 0;
    std::snprintf(buf, (size_t)size, "%s", u.machine);
}

uint32_t platform_tickcount(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)((uint64_t)ts.tv_sec * 60 + (uint64_t)ts.tv_nsec * 60 / 1000000000);
}

} // extern "C"
