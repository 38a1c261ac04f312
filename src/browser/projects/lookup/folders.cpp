/*
** The project folder, the default folders that hold projects and device projects, the development folder of
** a device project, and the file layer's project seams (see projectlookup.h).
** Invariants: a default folder is never itself a project folder; a cached default is an id together with its
** full name, or neither; a development folder made on request never lies outside the device's folder; a
** relative name is resolved name by name, so "a/../x" stays inside its base.
*/
#include "browser/projects/lookup/projectlookup.h"

#include "browser/projects/items/projectitems.h"
#include "browser/projects/lookup/lookup_private.h"
#include "browser/projects/project.h"
#include "browser/projects/relativepath.h"
#include "files/files.h"
#include "files/paths/seams.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

const char *const kProjects = "Projects";
const char *const kOldProjects = "Plix 6 Projects";
const char *const kDevices = "Plix for Tarvix Devices";

// One cached default folder. A name with an id of 0 stands for a folder that was not found when it
// was cached; project_get_defaultpath_kind tries to make it when asked.
struct DefaultFolder {
    short id = 0;
    symbol *name = nullptr;
};
DefaultFolder s_default[2];

const char *target_name(long device)
{
    return device ? kDevices : kProjects;
}

bool name_valid(t_project *x)
{
    return x && x->p_name && x->p_name->s_name[0];
}

bool full_name(short folder, const char *file, char *out)
{
    return folder && !path_topathname(folder, file ? file : "", out) && out[0];
}

// The folder a full (or relative-to-application) name names, or 0; potential: a missing last folder gives
// its parent's id and the last name in *last.
short folder_of(const char *name, bool potential, std::string *last)
{
    short id = 0;
    char file[MAX_PATH_CHARS];
    if (!path_frompathname(name, &id, file)) {
        // An empty file part means the whole name was a folder. Otherwise the last part may still
        // be a folder under id; if it is not, the result is 0 and not the folder around it.
        if (!file[0])
            return id;
        short sub = 0;
        if (!path_getpath(id, file, &sub))
            return sub;
        return 0;
    }
    if (potential && !path_frompotentialpathname(name, &id, file) && id) {
        if (last)
            *last = file;
        return id;
    }
    return 0;
}

std::string own_name(short folder, short *parent)
{
    char name[MAX_PATH_CHARS];
    short p = 0;
    if (path_getname(folder, name, &p))
        return "";
    if (parent)
        *parent = p;
    return name;
}

// A relative name resolved against a base folder: the folder reached and the file name (empty for a folder),
// or 0.
short resolve_relative(short base, const char *rel, bool create, std::string *file)
{
    char name[MAX_FILENAME_CHARS];
    short folder = 0;
    // Cleared first, so a failed call never leaves the text of an earlier one behind. Callers test
    // it for being empty to tell a folder from a file.
    file->clear();
    if (!base || path_fromrelativepath(base, rel, name, &folder, create ? 1 : 0) || !folder)
        return 0;
    *file = name;
    return folder;
}

} // namespace

symbol *project_searchpath_resolvestored(t_project *x, t_dictionary *stored)
{
    if (!x || !stored)
        return nullptr;
    char full[MAX_PATH_CHARS];
    symbol *rel = nullptr;
    // The name relative to the project's folder comes first, since it still fits after the project
    // and its files have moved together. It counts only when it leads to a folder with no file
    // name left over; otherwise the stored full names below are tried.
    if (x->p_folder && x->p_folder != PROJECT_EMBEDDED &&
        !dictionary_getsym(stored, gensym("projectrelativepath"), &rel) && rel && rel->s_name[0]) {
        std::string file;
        short at = resolve_relative(x->p_folder, rel->s_name, false, &file);
        if (at && file.empty() && full_name(at, "", full))
            return gensym(full);
    }
    symbol *abs = nullptr;
    // dictionary_getsym returns nonzero when it finds no value. "bootpath" is read only when
    // "path" is missing or null, not when "path" names a folder that cannot be found.
    if ((dictionary_getsym(stored, gensym("path"), &abs) || !abs) &&
        (dictionary_getsym(stored, gensym("bootpath"), &abs) || !abs))
        return nullptr;
    short at = folder_of(abs->s_name, false, nullptr);
    if (at && full_name(at, "", full))
        return gensym(full);
    return nullptr;
}

extern "C" {

long project_has_path(t_project *x)
{
    if (!x)
        return 0;
    if (!name_valid(x)) {
        object_warn(reinterpret_cast<object *>(x), "project has invalid name (project_has_path()): what went wrong?");
        return 0;
    }
    return x->p_folder != 0 && x->p_folder != PROJECT_EMBEDDED;
}

void project_getprojectfoldername(t_project *x, char *out)
{
    if (!out)
        return;
    out[0] = 0;
    if (!name_valid(x))
        return;
    // An empty result has a meaning of its own here: when the development path of a device leads
    // to a folder, that folder is itself the project folder, and project_getprojectfolder takes it
    // without looking for a subfolder.
    bool device = project_is_device(x) != 0;
    if (device && x->p_devpathtype != 0 && project_get_devpath(x))
        return;
    std::string name = x->p_name->s_name;
    if (device) {
        // "Synth.tqxd" has 10 characters, so the last 5 are cut and the result is "Synth Project".
        // The size test must come first: for a shorter name the subtraction would wrap and compare
        // would throw.
        if (name.size() >= 5 && name.compare(name.size() - 5, 5, ".tqxd") == 0)
            name.erase(name.size() - 5);
        name += " Project";
    }
    if (name.size() < MAX_PATH_CHARS)
        std::strcpy(out, name.c_str());
}

short project_getprojectfolder(t_project *x)
{
    if (!x)
        return 0;
    if (!name_valid(x)) {
        object_warn(reinterpret_cast<object *>(x),
                    "project has invalid name (project_getprojectfolder()): what went wrong?");
        return 0;
    }
    if (x->p_folder && x->p_folder != PROJECT_EMBEDDED)
        return x->p_folder;
    // The default folder is fetched even when a development folder is found, because the
    // comparison at the end needs it. That call can create the default folder on disk.
    short base = project_get_devpath(x);
    short deflt = project_get_defaultpath(x);
    if (!base)
        base = deflt;
    if (!base)
        return 0;
    char name[MAX_PATH_CHARS];
    project_getprojectfoldername(x, name);
    short folder = 0;
    if (!name[0])
        folder = base;
    else if (path_getpath(base, name, &folder))
        folder = 0;
    // A development path can point at the default folder itself, and the empty name above would
    // then hand it back. The answer is 0 in that case, as a default folder is no project folder.
    return folder == deflt ? 0 : folder;
}

void project_getfoldername(t_project *x, char *out)
{
    if (!out)
        return;
    out[0] = 0;
    short folder = project_getprojectfolder(x);
    if (!folder)
        return;
    std::string name = own_name(folder, nullptr);
    if (name.size() < MAX_PATH_CHARS)
        std::strcpy(out, name.c_str());
}

short project_setdefaultpath(short folder, long device)
{
    if (!folder)
        return 0;
    device = device ? 1 : 0;
    std::string target = target_name(device);
    short parent = 0;
    std::string own = own_name(folder, &parent);
    // A folder that already bears the target name is swapped for its parent, so "Work/Projects"
    // leads to "Work/Projects" again and not to "Work/Projects/Projects". For plain projects the
    // older folder name is recognised and kept in the same way; for devices it is an ordinary
    // parent.
    if (!device && own == kOldProjects) {
        folder = parent;
        target = kOldProjects;
    } else if (own == target) {
        folder = parent;
    }
    short sub = 0;
    if (!folder || path_createfolder(folder, target.c_str(), &sub) || !sub)
        return sub;
    char full[MAX_PATH_CHARS];
    if (!full_name(sub, "", full))
        return sub;
    s_default[device].id = sub;
    s_default[device].name = gensym(full);
    return sub;
}

short project_get_defaultpath_kind(long device)
{
    device = device ? 1 : 0;
    DefaultFolder &d = s_default[device];
    if (d.id)
        return d.id;
    if (d.name && d.name->s_name[0]) {
        std::string last;
        // If the named folder exists by now, this gives that folder and not its parent.
        // project_setdefaultpath then steps up from it by its name, so both cases end at the same
        // place.
        short folder = folder_of(d.name->s_name, true, &last);
        if (folder) {
            // A folder that does not exist yet: its parent is made to hold it.
            if (short made = project_setdefaultpath(folder, device))
                return made;
        }
    }
    short user = path_userplixfolder();
    return user ? project_setdefaultpath(user, device) : 0;
}

short project_get_defaultpath(t_project *x)
{
    return project_get_defaultpath_kind(x && project_is_device(x) ? 1 : 0);
}

void project_clean_defaultpath(short folder)
{
    if (!folder)
        return;
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return;
    t_fourcc type = 0;
    char entry[MAX_PATH_CHARS];
    // One listed entry is enough to keep the folder. The listing is closed before the deletion,
    // since an open one can block it on Windows.
    bool empty = !path_foldernextfile(f, &type, entry, 0);
    path_closefolder(f);
    if (!empty)
        return;
    short parent = 0;
    std::string own = own_name(folder, &parent);
    if (parent && !own.empty())
        path_deletefolder(parent, own.c_str());
}

// Gives the name that the default folder has or would have, without creating it. buf must hold
// MAX_PATH_CHARS and is left untouched when no name can be worked out, so callers clear it first.
void project_getdefaultpotentialpath(char *buf, long device)
{
    if (!buf)
        return;
    device = device ? 1 : 0;
    DefaultFolder &d = s_default[device];
    if (d.name && d.name->s_name[0]) {
        std::strcpy(buf, d.name->s_name);
        return;
    }
    char full[MAX_PATH_CHARS];
    if (d.id && full_name(d.id, "", full)) {
        d.name = gensym(full);
        std::strcpy(buf, full);
        return;
    }
    short user = path_userplixfolder();
    if (!user || path_topotentialname(user, target_name(device), full, 0) || !full[0])
        return;
    std::strcpy(buf, full);
    d.name = gensym(full);
    std::string last;
    d.id = folder_of(full, false, &last);
}

void project_setdefaultpotentialpath(char *buf, long device)
{
    if (!buf || !buf[0])
        return;
    device = device ? 1 : 0;
    std::string target = target_name(device);
    char full[MAX_PATH_CHARS];
    std::string name = buf;
    short existing = folder_of(buf, false, nullptr);
    std::string last;
    short potential = existing ? 0 : folder_of(buf, true, &last);
    if (!existing && !potential) {
        buf[0] = 0;
        return;
    }
    if (existing) {
        std::string own = own_name(existing, nullptr);
        // "/Work" becomes "/Work/Projects", while "/Work/Projects" stays as given.
        bool istarget = own == target || (!device && own == kOldProjects);
        if (!istarget && full_name(existing, "", full))
            name = std::string(full) + "/" + target;
    } else {
        short docs = path_userdocfolder();
        short user = path_userplixfolder();
        // The last folder is missing here. The older project folder name is moved under the user's
        // folder wherever it was asked for, and so is the device folder when it was asked for
        // directly in the documents folder. Another missing name, such as "New", keeps its place
        // and gets the target below it: "New/Projects".
        if ((last == kOldProjects || (device && last == kDevices && potential == docs)) && user &&
            full_name(user, "", full))
            name = std::string(full) + "/" + (last == kOldProjects ? kOldProjects : target);
        else if (last != target && full_name(potential, "", full))
            name = std::string(full) + "/" + last + "/" + target;
    }
    if (name.size() >= MAX_PATH_CHARS)
        return;
    std::strcpy(buf, name.c_str());
    // The previous default folder goes if it is empty. That can be the very folder now chosen, so
    // the id is looked up only after the clean-up; the name is kept in either case and lets the
    // folder be made later.
    project_clean_defaultpath(s_default[device].id);
    s_default[device].id = folder_of(buf, false, nullptr);
    s_default[device].name = gensym(buf);
}

short project_getdefaultpotentialvol(long device)
{
    device = device ? 1 : 0;
    if (!s_default[device].id && !s_default[device].name) {
        char buf[MAX_PATH_CHARS] = "";
        project_getdefaultpotentialpath(buf, device);
    }
    return s_default[device].id;
}

short project_defaultpotentialvol_name(long device, char *out)
{
    if (!out)
        return -1;
    // Cleared first because project_getdefaultpotentialpath leaves its buffer alone when it fails;
    // a buffer that is still empty becomes -1.
    out[0] = 0;
    project_getdefaultpotentialpath(out, device);
    return out[0] ? 0 : -1;
}

void project_defaultpaths_reset(void)
{
    s_default[0] = DefaultFolder();
    s_default[1] = DefaultFolder();
}

short project_get_devpath(t_project *x)
{
    if (!x || !project_is_device(x) || x->p_devpathtype <= 0 || !x->p_devpath || !x->p_devpath->s_name[0])
        return 0;
    // A folder once found is reused until project_set_devpath clears it. A failed look-up leaves 0
    // here, so the next call tries again.
    if (x->p_devfolder)
        return x->p_devfolder;
    const char *dp = x->p_devpath->s_name;
    short found = 0;
    if (x->p_pluginvol && path_isrelativepath(dp)) {
        // Folders are made only inside the device's own folder; a name that climbs out of it is refused.
        std::string file;
        short at = resolve_relative(x->p_pluginvol, dp, true, &file);
        if (at && file.empty())
            found = at;
    }
    if (!found) {
        std::string last;
        found = folder_of(dp, false, &last);
    }
    if (found)
        x->p_devfolder = found;
    return x->p_devfolder;
}

void project_set_devpath(t_project *x, symbol *s, long rebuild)
{
    if (!x)
        return;
    bool device = project_is_device(x) != 0;
    if (!device) {
        x->p_devpath = gensym(".");
        return;
    }
    if (!s || !s->s_name[0]) {
        x->p_devpath = gensym(".");
    } else if (x->p_devpathtype == 2) {
        // Type 2 stores the full name and type 1 the name relative to the device's folder; a name
        // that cannot be converted is kept as given. Type 0 stores it unchanged.
        char full[MAX_PATH_CHARS];
        x->p_devpath = s;
        if (path_isrelativepath(s->s_name)) {
            std::string file;
            short at = x->p_pluginvol ? resolve_relative(x->p_pluginvol, s->s_name, false, &file) : 0;
            if (at && full_name(at, file.c_str(), full))
                x->p_devpath = gensym(full);
        } else if (!path_nameconform(s->s_name, full, PATH_STYLE_PLIX, PATH_TYPE_ABSOLUTE) && full[0]) {
            x->p_devpath = gensym(full);
        }
    } else if (x->p_devpathtype == 1) {
        x->p_devpath = s;
        char rel[RELATIVEPATH_MAX];
        if (x->p_pluginvol && !path_isrelativepath(s->s_name) &&
            !path_torelativepath(x->p_pluginvol, s->s_name, rel) && rel[0])
            x->p_devpath = gensym(rel);
    } else {
        x->p_devpath = s;
    }
    x->p_devfolder = 0;
    // With a real id in p_folder, project_getprojectfolder would return at once. The embedded
    // marker takes it past that point, so it resolves the new path and fills p_devfolder again;
    // its result is not needed here.
    x->p_folder = PROJECT_EMBEDDED;
    project_getprojectfolder(x);
    if (rebuild) {
        project_searchpath_addself(x);
        project_pathcache_rebuild(x);
    }
}

void project_set_devpathtype(t_project *x, long type)
{
    if (!x)
        return;
    // A project that is not a device, or a type outside 0 to 2, ends up as type 0.
    if (!project_is_device(x) || type < 0 || type >= 3)
        type = 0;
    x->p_devpathtype = type;
    if (type) {
        x->p_savedautoorganize = x->p_autoorganize;
        x->p_autoorganize = 0;
    } else {
        x->p_autoorganize = x->p_savedautoorganize;
    }
    project_organize_setup(x, 0);
    // With type 0 project_get_devpath ignores the path, so the attribute is disabled as well.
    object_attr_setdisabled(reinterpret_cast<object *>(x), gensym("devpath"), type == 0);
}

void project_lookup_fillseams(void)
{
    // The file layer reaches projects through these pointers, so a change to one of the four
    // signatures must be matched in the seam structure.
    g_files_projectseams.event_getproject = project_event_getproject;
    g_files_projectseams.locatefile = project_object_locatefile;
    g_files_projectseams.getsearchpath = project_event_getsearchpath;
    g_files_projectseams.getdefaultpotentialvol = project_defaultpotentialvol_name;
}

} // extern "C"
