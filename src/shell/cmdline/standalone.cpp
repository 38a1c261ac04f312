/*
** The standalone start and the host entry points. The collective's name comes from the executable's file
** name (with no suffix on Linux there is nothing to remove) and is looked for in the resources folder. The
** bundle of running code is found from the file of the image that holds it, one "Contents" level at a time.
*/
#include "shell/cmdline/standalone.h"

#include "shell/startup/startup.h"
#include "files/files.h"
#include "kernel/scheduling/service.h"
#include "platform/platform_files.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>

namespace {

bool s_single_has = false;
void *s_single_xpcoll = nullptr;

// The longest file name of an image that is looked at: a longer one is no bundle's.
constexpr size_t kMaxImagePath = 2048;

// The bundle folder of a bundle record (its executable is "<folder>/Contents/Linux/<stem>.so").
std::string folder_of(const platform_bundle *b)
{
    const std::string exe = platform_bundle_executablepath(b);
    const size_t at = exe.rfind("/Contents/Linux/");
    return at == std::string::npos ? std::string() : exe.substr(0, at);
}

// The file of the image holding the address: the loaded object's own name, or the running executable for
// the main program (whose name the loader does not keep).
std::string image_of(const void *code)
{
    Dl_info info;
    void *extra = nullptr;
    if (!code || !dladdr1(code, &info, &extra, RTLD_DL_LINKMAP) || !extra)
        return std::string();
    const char *name = static_cast<struct link_map *>(extra)->l_name;
    return name && *name ? std::string(name) : platform_files_executable();
}

} // namespace

extern "C" {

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
    if (!s_single_has || !single_check())
        return nullptr;
    char name[SINGLE_FILENAME_BYTES];
    single_filename(name);
    s_single_xpcoll = g_standalone_seams.xpcoll_open(name, path_resourcespath(), PLIX_FOURCC('q', 'x', '@', 'c'), 1);
    return s_single_xpcoll;
}

long BundleIsPlix(const platform_bundle *b)
{
    if (!b)
        return 0;
    const std::string folder = folder_of(b);
    const std::string exe = platform_files_executable();
    const std::string contents = folder + "/Contents/";
    return !folder.empty() && exe.compare(0, contents.size(), contents) == 0 ? 1 : 0;
}

platform_bundle *GetCurrentlyExecutingBundleOfFunction(const void *code)
{
    std::string path = image_of(code);
    if (path.empty() || path.size() >= kMaxImagePath || path.find("Contents") == std::string::npos)
        return nullptr;
    std::string innermost;
    // Outwards one bundle at a time: a plug-in inside the application answers the application's bundle.
    for (size_t cut = path.rfind("/Contents"); cut != std::string::npos && cut > 0; cut = path.rfind("/Contents")) {
        path.erase(cut);
        platform_bundle *b = platform_bundle_create(path.c_str());
        if (!b)
            break;
        if (innermost.empty())
            innermost = path;
        if (BundleIsPlix(b))
            return b;
        platform_bundle_release(b, 0);
    }
    return innermost.empty() ? nullptr : platform_bundle_create(innermost.c_str());
}

platform_bundle *GetCurrentlyExecutingBundle(void)
{
    return GetCurrentlyExecutingBundleOfFunction(reinterpret_cast<const void *>(&GetCurrentlyExecutingBundle));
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
