/*
** System queries on Linux. The version numbers come from the kernel release text ("6.1.0-18-amd64"
** gives 6, 1, 0); the processor count is the set this process may run on, never less than 1.
*/
#include "platform/platform_sysinfo.h"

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

// Answers questions about the host and this process from /proc, the environment, libc and ICU. It
// keeps no state, so each call asks the system again. List queries hand text to a callback, which
// must copy what it wants to keep; buffer queries cut their text to the caller's size, terminate
// it, and do nothing for a null buffer or a size below 1. The packed version builds on the release
// parser, and the first weekday builds on the locale id.
extern char **environ;

extern "C" {

void platform_arguments(platform_text_fn fn, void *ctx)
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at < all.size();) {
        // Arguments are separated by NUL bytes. An empty argument makes end equal at and reaches
        // fn as "".
        size_t end = all.find('\0', at);
        if (end == std::string::npos)
            end = all.size();
        if (!fn(ctx, all.substr(at, end - at).c_str()))
            return;
        at = end + 1;
    }
}

long platform_environment(platform_pair_fn fn, void *ctx)
{
    long count = 0;
    if (!environ)
        return 0;
    for (char **e = environ; *e; e++) {
        // Counted before the name check, so an entry skipped below, such as "=x", is still part of
        // the answer although fn never sees it.
        count++;
        const char *eq = std::strchr(*e, '=');
        if (!eq || eq == *e)
            continue;
        const std::string name(*e, (size_t)(eq - *e));
        fn(ctx, name.c_str(), eq + 1);
    }
    return count;
}

void platform_hostname(char *buf, long size)
{
    if (!buf || size <= 0)
        return;
    char name[256];
    if (gethostname(name, sizeof name) != 0)
        name[0] = 0;
    // gethostname may leave a name it had to cut without a terminator.
    name[sizeof name - 1] = 0;
    std::snprintf(buf, (size_t)size, "%s", name);
}

int64_t cocoa_utils_get_physicalmemory(void)
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pagesize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pagesize <= 0)
        return 0;
    // Widened before the multiplication, so the product does not overflow where long has 32 bits.
    return (int64_t)pages * pagesize;
}

long cocoa_utils_get_pid(void)
{
    return (long)getpid();
}

const char *platform_processname(void)
{
    return program_invocation_short_name ? program_invocation_short_name : "";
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
    // Reached when the affinity call fails, for example because the kernel's processor mask is
    // larger than cpu_set_t. This counts online processors, whether or not the process may run on
    // them.
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? n : 1;
}

void platform_systemversion(char *buf, long size)
{
    if (!buf || size <= 0)
        return;
    struct utsname u;
    if (uname(&u) != 0) {
        std::snprintf(buf, (size_t)size, "Linux");
        return;
    }
    std::snprintf(buf, (size_t)size, "%s %s", u.sysname, u.release);
}

void cocoa_utils_get_sysvers(int64_t *major, int64_t *minor, int64_t *patch)
{
    long v[3] = {0, 0, 0};
    struct utsname u;
    if (uname(&u) == 0) {
        // Only leading dot-separated numbers count: "6.1.0-18-amd64" stops at the dash.
        const char *p = u.release;
        // The digit test comes before strtol, which would otherwise accept signs and spaces.
        // "6.1-rc3" gives 6 and 1, and the third number stays 0.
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
    // Each number fills one byte with two decimal digits: 6.12.34 gives 0x061234. Only the last
    // two digits fit, so a patch number of 234 is stored as 0x34.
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
    // With no locale in the environment, null makes ICU use its own default.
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
    // The first variable that is set and not empty decides; later ones are not looked at.
    for (const char *n : names) {
        const char *v = getenv(n);
        if (v && *v) {
            std::string id = v;
            // ICU wants no charset or modifier here: "de_DE.UTF-8" becomes "de_DE".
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
    // The 64-bit casts matter, since nanoseconds times 60 can reach about 6e10. An uptime of 2.5 s
    // gives 120 + 30 = 150 ticks.
    return (uint32_t)((uint64_t)ts.tv_sec * 60 + (uint64_t)ts.tv_nsec * 60 / 1000000000);
}

} // extern "C"
