/*
** The preferences folder: in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config), the
** maker's folder, then the application's, then "Settings", each made on first use when asked to. The
** configuration folder is read on every call, so a changed $XDG_CONFIG_HOME is followed.
*/
#include "app/prefs/prefs.h"
#include "app/prefs/prefs_private.h"

#include "files/files.h"
#include "platform/platform_files.h"

#include <string>
#include <sys/stat.h>

namespace {

const char *const k_maker = "Norvane";
/* What the shipped string list names: it stands for the maker's folder. There are no resource files on
** this system, so the default name is this one. */
const char *const k_shipped = "Plix 8 Preferences";

bool s_named = false;
std::string *s_defaultname = nullptr;   // read once, on the first folder request

/* The configuration folder's path id, made when missing and asked to. */
short appsupport(short create, short *path)
{
    std::string native = platform_files_confighome();
    if (native.empty())
        return -1;
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) {
        if (!create || platform_files_makefolder(native.c_str(), 0700) != 0)
            return -1;
    } else if (!S_ISDIR(st.st_mode)) {
        return -1;
    }
    t_pathobject p;
    if (pathobject_fromstring(&p, native.c_str()))
        return -1;
    short id = pathobject_genpath_dir(&p);
    if (!id)
        return -1;
    *path = id;
    return 0;
}

/* The named sub-folder, made when missing and asked to. */
short subfolder(const char *name, short parent, short create, short *out)
{
    if (path_getpath(parent, name, out) == 0)
        return 0;
    if (!create)
        return -1;
    return path_createfolder(parent, name, out);
}

} // namespace

extern "C" {

short preferences_subpath(const char *name, short parent, short create, short *path)
{
    if (!name || !*name || !path)
        return -1;
    return subfolder(name, parent, create, path);
}

short preferences_dopath(const char *name, short create, short *path, long)
{
    if (!path)
        return -1;
    short support = 0;
    short err = appsupport(create, &support);
    if (err)
        return err;
    if (!s_named) {
        s_named = true;
        s_defaultname = new std::string(k_shipped);
    }
    std::string folder = (name && *name) ? name : *s_defaultname;
    if (folder == k_shipped)
        folder = k_maker;
    // a folder that cannot be made falls back once to the maker's folder
    short found = 0;
    err = subfolder(folder.c_str(), support, create, &found);
    if (err && create && folder != k_maker) {
        folder = k_maker;
        err = subfolder(folder.c_str(), support, create, &found);
    }
    if (err)
        return err;
    if (folder != k_maker) {
        *path = found;
        return 0;
    }
    short app = 0, settings = 0;
    if ((err = subfolder(path_userplixfoldername(), found, create, &app)) != 0)
        return err;
    if ((err = subfolder("Settings", app, create, &settings)) != 0)
        return err;
    *path = settings;
    return 0;
}

short preferences_path(const char *name, short create, short *path)
{
    return preferences_dopath(name, create, path, PREFERENCES_RESID);
}

} // extern "C"

void preferences_folder_reset_for_tests(void)
{
    s_named = false;
    delete s_defaultname;
    s_defaultname = nullptr;
}
