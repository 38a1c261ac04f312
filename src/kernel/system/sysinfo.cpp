/*
** System information and input state over the platform layer. On Linux the application is its
** executable: both names come from /proc/self/exe, in the composed Unicode form the path layer expects.
*/
#include "kernel/system/sysinfo.h"
#include "kernel/text/strutils.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "platform/platform_input.h"
#include "kernel/system/systemfacts.h"
#include "platform/platform_sysinfo.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

char g_plix_appname[256];
char g_plix_appfilename[512];

namespace {

bool s_sysinfo_acquired = false;
char s_osversion[512];
int64_t s_lastunique = 0;

// Copies the text into buf (bounded, never splitting a character), in its composed form when
// plixstring_conform gives one.
void copy_composed(const std::string &text, char *buf, size_t size)
{
    std::string out = text;
    char *composed = nullptr;
    long composedsize = 0;
    if (plixstring_conform(text.c_str(), (long)text.size(), &composed, &composedsize) && composed) {
        out = composed;
        sysmem_freeptr(composed);
    }
    size_t n = out.size();
    if (n > size - 1) {
        n = size - 1;
        while (n > 0 && ((unsigned char)out[n] & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(buf, out.data(), n);
    buf[n] = 0;
}

} // namespace

extern "C" {

long sysinfo_acquire(void)
{
    if (s_sysinfo_acquired)
        return 1;
    s_sysinfo_acquired = true;
    sysinfo_copyappname();
    return 0;
}

void sysinfo_copyappname(void)
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string name;
    if (n > 0) {
        path[n] = 0;
        const char *slash = std::strrchr(path, '/');
        name = slash ? slash + 1 : path;
    }
    copy_composed(name, g_plix_appfilename, sizeof g_plix_appfilename);
    if (!name.empty())
        copy_composed(name, g_plix_appname, sizeof g_plix_appname);
    else
        std::snprintf(g_plix_appname, sizeof g_plix_appname, "%s", "Plix");
}

void sysinfo_getappname(void)
{
    gensym("__#appname#__")->s_thing = reinterpret_cast<object *>(g_plix_appname);
}

const char *sysinfo_getosversionstring(void)
{
    char machine[256];
    platform_machine_name(machine, sizeof machine);
    std::snprintf(s_osversion, sizeof s_osversion, "%s %s", cocoa_utils_get_systemversion()->s_name, machine);
    return s_osversion;
}

void sysinfo_getosversion(long *major, long *minor, long *patch)
{
    int64_t v[3];
    cocoa_utils_get_sysvers(&v[0], &v[1], &v[2]);
    if (major)
        *major = (long)v[0];
    if (minor)
        *minor = (long)v[1];
    if (patch)
        *patch = (long)v[2];
}

void sysinfo_gestalt_get_sysvers(long *major, long *minor, long *patch)
{
    sysinfo_getosversion(major, minor, patch);
}

long sysinfo_gestalt_get_sysv(void)
{
    return cocoa_utils_get_sysv();
}

symbol *sysinfo_gestalt_get_systemversion(void)
{
    return cocoa_utils_get_systemversion();
}

long sysinfo_gestalt_get_pid(void)
{
    return cocoa_utils_get_pid();
}

symbol *sysinfo_gestalt_get_processname(void)
{
    return cocoa_utils_get_processname();
}

long sysinfo_gestalt_get_processorcount(void)
{
    return cocoa_utils_get_processorcount();
}

int64_t sysinfo_gestalt_get_physicalmemory(void)
{
    return cocoa_utils_get_physicalmemory();
}

symbol *sysinfo_gestalt_get_hostname(void)
{
    return cocoa_utils_get_hostname();
}

struct _atomarray *sysinfo_gestalt_get_arguments(void)
{
    return cocoa_utils_get_arguments();
}

struct _dictionary *sysinfo_gestalt_get_environment(void)
{
    return cocoa_utils_get_environment();
}

short OptionKeyDown(void)
{
    return (short)cocoa_utils_optiondown();
}

short ShiftKeyDown(void)
{
    return (short)cocoa_utils_shiftdown();
}

short CmdKeyDown(void)
{
    return (short)cocoa_utils_cmddown();
}

short CtrlKeyDown(void)
{
    return (short)cocoa_utils_ctrldown();
}

short CmdPeriodDown(void)
{
    return (short)cocoa_utils_cmdperioddown();
}

short IsKeyDown(short keycode)
{
    return (short)cocoa_utils_keydown((unsigned short)keycode);
}

short IsLeftMouseButtonDown(void)
{
    return (short)cocoa_utils_leftmousebuttondown();
}

short AnyKeyDown(void)
{
    return 0;
}

long CurrentOptionKeysDown(void)
{
    long bits = 0;
    if (cocoa_utils_optiondown())
        bits |= SYSINFO_MOD_OPTION;
    if (cocoa_utils_shiftdown())
        bits |= SYSINFO_MOD_SHIFT;
    if (cocoa_utils_cmddown())
        bits |= SYSINFO_MOD_COMMAND;
    if (cocoa_utils_alphalockdown())
        bits |= SYSINFO_MOD_CAPSLOCK;
    if (cocoa_utils_ctrldown())
        bits |= SYSINFO_MOD_CONTROL;
    return bits;
}

int64_t UniqueTickCount(void)
{
    const int64_t ticks = platform_tickcount();
    s_lastunique = ticks > s_lastunique ? ticks : s_lastunique + 1;
    return s_lastunique;
}

} // extern "C"
