/*
** The folders the system knows by role, found on this system from the executable (/proc/self/exe) and
** the XDG folders, and the path system's start-up. Ids found once are kept; a folder that cannot be found
** answers 0, which name conversions and callers take as "no folder". The install layout: <prefix>/bin/plix
** with its resources in <prefix>/share/plix; the build tree puts the resources beside the executable.
*/
#include "files/files.h"
#include "files/paths/paths_private.h"
#include "files/search/search.h"
#include "files/packages/packages.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_files.h"

#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const k_product = "Plix";      // the product folders' name
const char *const k_maker = "Norvane";

std::mutex g_folders_lock;
short g_support_id = 0;
std::string *g_supportname = new std::string("resources"); // lives for the process
short g_shared = 0;
bool g_standalone = false;
short g_presfile = -1; // the preferences' resource file number: none on this system

bool is_folder(const std::string &s)
{
    struct stat st;
    return !s.empty() && ::stat(s.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parent_of(const std::string &s)
{
    size_t slash = s.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? "/" : s.substr(0, slash);
}

short id_of(const std::string &native)
{
    if (!is_folder(native))
        return 0;
    t_pathobject p;
    if (pathobject_fromstring(&p, native.c_str()))
        return 0;
    return pathobject_genpath_dir(&p);
}

std::string standardfolders_native_of(short id)
{
    t_pathobject p;
    if (!id || path_getrecord(id, &p))
        return std::string();
    return paths_fsref_native(&p.p_ref);
}

std::string app_folder()
{
    return parent_of(platform_files_executable());
}

std::string resources_folder()
{
    std::string app = app_folder();
    if (app.empty())
        return std::string();
    std::string installed = parent_of(app) + "/share/plix";
    if (is_folder(installed))
        return installed;
    std::string beside = app + "/share/plix";
    return is_folder(beside) ? beside : std::string();
}

// The support folder: "Nrv" or else "resources" in the resources folder, else "resources" beside the
// executable, else the executable's folder.
std::string find_support()
{
    std::string res = resources_folder();
    for (const char *n : {"Nrv", "resources"})
        if (!res.empty() && is_folder(res + "/" + n))
            return res + "/" + n;
    std::string app = app_folder();
    if (is_folder(app + "/resources"))
        return app + "/resources";
    return app;
}

std::string documents_folder()
{
    return platform_files_userdir("DOCUMENTS", "Documents");
}

} // namespace

bool paths_specialfolder_native(int kind, std::string *out)
{
    std::string s;
    switch (kind) {
    case PATH_TYPE_RELATIVE: s = app_folder(); break;
    case PATH_TYPE_SUPPORT: {
        short id;
        {
            std::lock_guard<std::mutex> hold(g_folders_lock);
            id = g_support_id;
        }
        s = id ? standardfolders_native_of(id) : find_support();
        break;
    }
    case PATH_TYPE_DESKTOP: s = platform_files_userdir("DESKTOP", "Desktop"); break;
    case PATH_TYPE_TILDE: s = platform_files_home(); break;
    case PATH_TYPE_TEMPFOLDER: s = standardfolders_native_of(path_tempfolder()); break;
    case PATH_TYPE_USERMAX: s = documents_folder() + "/" + k_product; break;
    case PATHS_PREFS_FOLDER:
        s = platform_files_confighome();
        if (!s.empty())
            s += std::string("/") + k_maker + "/" + k_product;
        *out = s;
        return !s.empty();
    default: return false;
    }
    if (!is_folder(s))
        return false;
    *out = s;
    return true;
}

void paths_standardfolders_reset(void)
{
    std::lock_guard<std::mutex> hold(g_folders_lock);
    g_support_id = 0;
    g_shared = 0;
    g_standalone = false;
    *g_supportname = "resources";
}

extern "C" {

short path_getappfileref(t_fileref *out)
{
    std::string exe = platform_files_executable();
    if (!out || exe.empty())
        return -1;
    return fileref_fromstring(out, exe.c_str());
}

short path_getapppath(void)
{
    // Asked for every box made in a patcher without a folder: the folder's id is kept and only checked
    // against the path table (which a reset may have renumbered), never looked up on disk again.
    static std::mutex lock;
    static short cached = 0;
    const std::string folder = app_folder();
    {
        std::lock_guard<std::mutex> hold(lock);
        if (cached && standardfolders_native_of(cached) == folder)
            return cached;
    }
    short id = id_of(folder);
    std::lock_guard<std::mutex> hold(lock);
    cached = id;
    return id;
}

short path_resourcespath(void)
{
    return id_of(resources_folder());
}

short path_getsupportpath(void)
{
    {
        std::lock_guard<std::mutex> hold(g_folders_lock);
        if (g_support_id)
            return g_support_id;
    }
    return id_of(find_support());
}

short path_userfolder(void)
{
    return id_of(platform_files_home());
}

short path_desktopfolder(void)
{
    return id_of(platform_files_userdir("DESKTOP", "Desktop"));
}

short path_userdocfolder(void)
{
    std::string docs = documents_folder();
    if (docs.empty())
        return 0;
    if (!is_folder(docs))
        platform_files_makefolder(docs.c_str(), 0755);
    return id_of(docs);
}

const char *path_userplixfoldername(void)
{
    return k_product;
}

short path_userplixfolder(void)
{
    g_files_dbseams.update_setready(1);
    return id_of(documents_folder() + "/" + k_product);
}

short path_systemplixfolder(void)
{
    {
        std::lock_guard<std::mutex> hold(g_folders_lock);
        if (g_shared)
            return g_shared;
    }
    std::string shared = platform_files_sharedfolder();
    if (!is_folder(shared)) {
        error("could not locate shared folder");
        return 0;
    }
    short id = id_of(shared + "/" + k_product);
    std::lock_guard<std::mutex> hold(g_folders_lock);
    g_shared = id;
    return id;
}

short path_appsupport_nrvfolder(void)
{
    std::string data = platform_files_datahome();
    return data.empty() ? 0 : id_of(data + "/" + k_maker);
}

short path_examplesfolder(void)
{
    return 0;
}

short path_isknownlocation(short path)
{
    if (path == 0)
        return 1;
    if (path > 0)
        return 0;
    short known[] = {path_getapppath(), path_getsupportpath(), path_desktopfolder(), path_tempfolder(),
                     path_userfolder(), path_userdocfolder(), path_appsupport_nrvfolder()};
    for (short k : known)
        if (k && k == path)
            return 1;
    short shared;
    {
        std::lock_guard<std::mutex> hold(g_folders_lock);
        shared = g_shared;
    }
    return shared && shared == path ? 1 : 0;
}

short path_isstandalone(void)
{
    std::lock_guard<std::mutex> hold(g_folders_lock);
    return g_standalone ? 1 : 0;
}

void path_init(void)
{
    // Separately loaded libraries find these calls and values through the symbols' value slots.
    psym_pound_temppath->s_thing = reinterpret_cast<struct object *>(&path_tempfolder);
    path_getboot();
    {
        std::lock_guard<std::mutex> hold(g_folders_lock);
        g_support_id = 0;
    }
    path_setexistingfile(nullptr, 0);
    path_allocate_internal(1024, 1);
    short app = path_getapppath();
    path_setdefault(app, 0);
    std::string res = resources_folder();
    std::string exe = platform_files_executable();
    std::string base = exe.substr(exe.rfind('/') + 1);
    {
        std::lock_guard<std::mutex> hold(g_folders_lock);
        g_standalone = !res.empty() && !base.empty() && ::access((res + "/" + base + ".qxf").c_str(), F_OK) == 0;
    }
    path_getplugpaths();
    path_getapppaths();
    search_publishhooks();
    psym___pref_resfile__->s_thing = reinterpret_cast<struct object *>(&g_presfile);
}

void path_initprefs(void)
{
    packages_path_build();
}

void path_copyexamples(void)
{
}

void path_saveprefpaths(void)
{
}

void path_setpermanent(void)
{
}

void path_getplugpaths(void)
{
    std::string s = find_support();
    short id = id_of(s);
    {
        std::lock_guard<std::mutex> hold(g_folders_lock);
        g_support_id = id;
        std::string last = s.substr(s.rfind('/') + 1);
        *g_supportname = last.empty() ? "resources" : last;
    }
    path_buildresources();
}

void path_buildresources(void)
{
    short support;
    {
        std::lock_guard<std::mutex> hold(g_folders_lock);
        support = g_support_id;
    }
    const files_searchseams &seams = g_files_searchseams;
    if (!support)
        return;
    seams.addfolder(FILES_LIST_SEARCH, support, support, 0, 1, 0);
    const char *const *names = packages_getsearchpaths();
    path_skiplist_enable(1, "unibrowser");
    for (long i = 0; names[i]; i++) {
        short sub = 0;
        if (!path_getpath(support, names[i], &sub))
            seams.addfolder(FILES_LIST_SEARCH, sub, support, support, 1, 1);
    }
    path_skiplist_enable(0, nullptr);
}

void path_getapppaths(void)
{
    const files_searchseams &seams = g_files_searchseams;
    short app = path_getapppath();
    if (!app)
        return;
    bool standalone = path_isstandalone() != 0;
    if (!path_isroot(app))
        seams.addfolder(FILES_LIST_SEARCH, app, app, 0, standalone ? 0 : 1, 1);
    if (standalone) {
        short res = path_resourcespath();
        if (res) {
            seams.addfolder(FILES_LIST_SEARCH, res, res, 0, 1, 1);
            seams.addfolder(FILES_LIST_SUPPORT, res, res, 0, 1, 1);
        }
    }
}

short path_xvt_apppath(t_pathobject *out)
{
    if (!out)
        return -1;
    std::string folder = app_folder();
    if (folder.empty() || pathobject_fromstring(out, folder.c_str())) {
        cpost("Could not locate the Plix executable. The Plix installation is probably broken.\n");
        std::memset(out, 0, sizeof *out);
        return -1;
    }
    return 0;
}

short path_xvt_getapppath(char *out)
{
    if (!out)
        return -1;
    *out = 0;
    std::string exe = platform_files_executable();
    if (exe.empty())
        return -1;
    return path_nameconform(exe.c_str(), out, PATH_STYLE_PLIX, PATH_TYPE_ABSOLUTE);
}

short path_xvt_appl_isplix(const char *name)
{
    if (!name)
        return 0;
    char native[MAX_PATH_CHARS];
    if (path_nameconform(name, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT))
        return 0;
    char *a = realpath(native, nullptr);
    if (!a)
        return 0;
    std::string exe = platform_files_executable();
    bool same = strcasecmp(a, exe.c_str()) == 0;
    free(a);
    return same ? 1 : 0;
}

} // extern "C"
