/*
** The standalone start and the host entry points. The collective's name comes from the executable's file
** name (with no suffix on Linux there is nothing to remove) and is looked for in the resources folder.
*/
#include "app/cmdline/standalone.h"

#include "app/startup/startup.h"
#include "files/files.h"
#include "kernel/scheduling/service.h"
#include "platform/platform_files.h"

#include <cstring>
#include <string>

namespace {

bool s_single_has = false;
void *s_single_xpcoll = nullptr;

} // namespace

extern "C" {

void *(*g_single_xpcoll_open)(const char *name, short path, t_fourcc type, long load) = nullptr;

void single_filename(char *buf)
{
    const std::string exe = platform_files_executable();
    std::string name = exe.substr(exe.rfind('/') + 1) + ".qxf";
    if (name.size() >= SINGLE_FILENAME_BYTES)
        name.resize(SINGLE_FILENAME_BYTES - 1);
    std::memcpy(buf, name.c_str(), name.size() + 1);
}

long single_check(void)
{
    char name[SINGLE_FILENAME_BYTES];
    single_filename(name);
    const short res = path_resourcespath();
    return res && path_exists(res, name) ? 1 : 0;
}

void single_open(void)
{
    s_single_has = single_check() != 0;
}

void *single_checkappforfiles(void)
{
    // The file may have gone between the start-up's test and this queued job: then nothing opens.
    if (!s_single_has || !single_check() || !g_single_xpcoll_open)
        return nullptr;
    char name[SINGLE_FILENAME_BYTES];
    single_filename(name);
    s_single_xpcoll = g_single_xpcoll_open(name, path_resourcespath(), PLIX_FOURCC('q', 'x', '@', 'c'), 1);
    return s_single_xpcoll;
}

void collective_load(void) {}

void plug_setoptions(long audio, long midi, void *extra)
{
    g_plug_audiooptions = audio;
    g_plug_midioptions = midi;
    g_plug_extraoptions = extra;
}

void plug_getoptions(long *audio, long *midi, void **extra)
{
    if (audio)
        *audio = g_plug_audiooptions;
    if (midi)
        *midi = g_plug_midioptions;
    if (extra)
        *extra = g_plug_extraoptions;
}

void plug_init(void) {}
void plug_free(void) {}
void xvt_init(void) {}

long xvt_idle(void)
{
    sched_dequeue();
    return 0;
}

void appbuilder_register(void) {}
void appbuilder_keyword(void) {}

long plix_debug_is_debugger_attached(void)
{
    return 0;
}

} // extern "C"
