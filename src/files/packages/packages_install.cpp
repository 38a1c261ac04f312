/*
** Package installation and removal, the start-up pass that carries out work deferred to it
** ("packages_install.json" in the "packages_install" folder of the preferences folder), and the package
** watcher that rebuilds the registry when a root changes. Invariants: a package name taken from an archive
** is a plain folder name before any backup, delete, create or rename; a failed install leaves the installed
** copy in place and enabled as it was (it is set aside during the unpack and put back on failure); the
** watchers are stopped while the installer changes folders, so its own changes raise no notice.
*/
#include "files/packages/packages_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"

#include <cassert>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *const k_installfolder = "packages_install";
const char *const k_installfile = "packages_install.json";
const char *const k_backupfolder = "Packages (removed)";

short install_folder(bool create)
{
    short prefs = 0, folder = 0;
    if (g_packages_seams.preferences_folder(1, &prefs) || !prefs)
        return 0;
    if (path_getpath(prefs, k_installfolder, &folder) == 0)
        return folder;
    if (!create || path_createfolder(prefs, k_installfolder, &folder))
        return 0;
    return folder;
}

// Appends one string to the list of the schedule file (made when missing) and writes it back whole.
bool schedule(const char *list, const char *value)
{
    short folder = install_folder(true);
    if (!folder)
        return false;
    t_dictionary *d = nullptr;
    if (!path_exists(folder, k_installfile) || dictionary_read(k_installfile, folder, &d) || !d)
        d = dictionary_new();
    if (!d)
        return false;
    object *arr = nullptr;
    if (dictionary_getatomarray(d, gensym(list), &arr) || !arr) {
        arr = (object *)atomarray_new(0, nullptr);
        dictionary_appendatomarray(d, gensym(list), arr);
    }
    atom a;
    atom_setsym(&a, gensym(value));
    atomarray_appendatom((t_atomarray *)arr, &a);
    bool ok = dictionary_write(d, k_installfile, folder) == 0;
    object_free(d);
    return ok;
}

// The strings of a list of the schedule file, in order; entries that are not text are skipped.
std::vector<std::string> scheduled(t_dictionary *d, const char *list)
{
    std::vector<std::string> out;
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(list), &ac, &av))
        return out;
    for (long i = 0; i < ac; i++) {
        if (atom_gettype(av + i) == A_SYM)
            out.push_back(atom_getsym(av + i)->s_name);
        else if (atom_gettype(av + i) == A_OBJ && atom_getobj(av + i) &&
                 object_classname(atom_getobj(av + i)) == csym_string)
            out.push_back(string_getptr((t_string *)atom_getobj(av + i)));
    }
    return out;
}

bool is_separator(char c)
{
    return c == '/' || c == ':' || c == '\\';
}

std::string folder_fullname(short folder, const char *name)
{
    char out[MAX_PATH_CHARS];
    if (path_topathname(folder, name ? name : "", out))
        return std::string();
    return out;
}

// The current date as a backup name's part: the short date and time with spaces and punctuation as "_".
std::string backup_date()
{
    t_datetime now;
    systime_datetime(&now);
    char text[128];
    sysdateformat_formatdatetime(&now, 0, 0, text, (long)sizeof text);
    for (char *p = text; *p; p++)
        if (std::isspace((unsigned char)*p) || std::ispunct((unsigned char)*p))
            *p = '_';
    return text;
}

// Archives the folder name (inside root) into the backup folder beside the root (the desktop when that
// cannot be made) as "<name>_<date>.plixpack"; false when it could not. The backup's place is given back.
bool backup_folder(object *zip, short root, const char *name, short *backups, std::string *backupname)
{
    t_pathobject rec, parent;
    *backups = 0;
    if (path_getrecord(root, &rec) == 0 && pathobject_getparent(&rec, &parent) == 0) {
        short pid = pathobject_genpath_dir(&parent);
        if (pid && path_getpath(pid, k_backupfolder, backups) && path_createfolder(pid, k_backupfolder, backups))
            *backups = 0;
    }
    if (!*backups)
        *backups = path_desktopfolder();
    if (!*backups)
        return false;
    std::string base = std::string(name) + "_" + backup_date();
    char target[MAX_PATH_CHARS];
    std::string src = folder_fullname(root, name);
    std::string dst = path_topotentialname(*backups, base.c_str(), target, 0) ? std::string() : target;
    if (src.empty() || dst.empty())
        return false;
    *backupname = base + ".plixpack";
    return (long)(intptr_t)object_method(zip, psym_zipext, src.c_str(), dst.c_str(), ".plixpack") == 0;
}

// Depth-first walk: true when an item's type is in the list.
bool holds_type(short folder, const t_fourcc *types, int ntypes, int depth)
{
    if (depth > 64)
        return false;
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return false;
    t_fourcc type = 0;
    char item[MAX_PATH_CHARS];
    std::vector<std::string> subs;
    bool found = false;
    while (!found && path_foldernextfile(f, &type, item, 0) == 1) {
        for (int i = 0; i < ntypes; i++)
            found = found || type == types[i];
        if (type == PLIX_FOURCC('f', 'o', 'l', 'd'))
            subs.push_back(item);
    }
    path_closefolder(f);
    for (size_t i = 0; !found && i < subs.size(); i++) {
        short sub = 0;
        if (path_getpath(folder, subs[i].c_str(), &sub) == 0 && sub)
            found = holds_type(sub, types, ntypes, depth + 1);
    }
    return found;
}

// Depth-first: the first item changed after the limit, reported to the system log.
bool newer_than(short folder, uint64_t limit, int depth)
{
    if (depth > 64)
        return false;
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return false;
    t_fourcc type = 0;
    char item[MAX_PATH_CHARS];
    std::vector<std::pair<std::string, bool>> items;
    while (path_foldernextfile(f, &type, item, 0) == 1)
        items.emplace_back(item, type == PLIX_FOURCC('f', 'o', 'l', 'd'));
    path_closefolder(f);
    for (const auto &it : items) {
        uint64_t date = 0;
        if (it.second) {
            short sub = 0;
            if (path_getpath(folder, it.first.c_str(), &sub) || !sub)
                continue;
            if (newer_than(sub, limit, depth + 1))
                return true;
            if (path_getmoddate(sub, &date) == 0 && date > limit) {
                cpost("Modified folder %s found (mod: %llu, install: %llu\n", it.first.c_str(),
                      (unsigned long long)date, (unsigned long long)limit);
                return true;
            }
        } else if (path_getfilemoddate(it.first.c_str(), folder, &date) == 0 && date > limit) {
            cpost("Modified file %s found (mod: %llu, install: %llu\n", it.first.c_str(), (unsigned long long)date,
                  (unsigned long long)limit);
            return true;
        }
    }
    return false;
}

void stamp_info(short folder)
{
    t_dictionary *d = nullptr;
    if (!folder || dictionary_read("package-info.json", folder, &d) || !d)
        return;
    t_datetime now;
    systime_datetime(&now);
    dictionary_appendlong(d, psym_nrvinstall, 1);
    dictionary_appendlong(d, psym_installdate,
                          (t_atom_long)systime_datetoseconds(&now) + (t_atom_long)systime_seconds_behind_utc());
    if (dictionary_write(d, "package-info.json", folder))
        error("package installer: cannot stamp the installed package-info.json");
    object_free(d);
}

// A name no file of the folder has: where an installed copy waits while its replacement is unpacked.
std::string aside_name(short root, const char *name)
{
    for (int k = 0; k < 1000; k++) {
        std::string n = "." + std::string(name) + ".previous-" + std::to_string((long)getpid()) +
                        (k ? "-" + std::to_string(k) : "");
        if (!path_exists(root, n.c_str()))
            return n;
    }
    return std::string();
}

// One install step after the archive was read: what the installer needs to remember.
struct Archive {
    object *zip = nullptr;
    t_atomarray *entries = nullptr;
    t_dictionary *info = nullptr;
    ~Archive()
    {
        if (info)
            object_free(info);
        if (entries)
            object_free(entries);
        if (zip)
            object_free(zip);
    }
};

// ---- the package watcher ---------------------------------------------------------------------------

struct t_packagewatcher {
    object ob;
    t_filewatcher *watchers[16];   // one per root, zero-terminated
};

plixclass *s_watcherclass = nullptr;
t_packagewatcher *s_watcher = nullptr;

void packagewatcher_filechanged(t_packagewatcher *, symbol *, short)
{
    packages_path_build();
    g_packages_seams.extras_update();
    packages_notifymanager();
}

void packagewatcher_free(t_packagewatcher *x)
{
    for (t_filewatcher *&w : x->watchers)
        if (w) {
            filewatcher_stop(w);
            object_free(w);
            w = nullptr;
        }
}

void packagewatcher_quit(void *)
{
    if (s_watcher) {
        object_free(s_watcher);
        s_watcher = nullptr;
    }
}

} // namespace

// ---- watcher calls shared with the registry ------------------------------------------------------------

void packagewatcher_ensure(void)
{
    if (s_watcher)
        return;
    if (!s_watcherclass) {
        plixclass *c = class_new("packagewatcher", nullptr, PLIX_METHOD(packagewatcher_free),
                                 (long)sizeof(t_packagewatcher), nullptr, 0);
        if (!c)
            return;
        class_addmethod(c, PLIX_METHOD(packagewatcher_filechanged), "filechanged", A_CANT, 0);
        class_register(csym_nobox, c);
        s_watcherclass = c;
    }
    s_watcher = (t_packagewatcher *)object_alloc(s_watcherclass);
    if (!s_watcher)
        return;
    std::memset(s_watcher->watchers, 0, sizeof s_watcher->watchers);
    int n = 0;
    for (int i = 0; i < PACKAGES_ROOT_COUNT; i++) {
        short root = packages_root(i);
        if (!root)
            continue;
        t_filewatcher *w = filewatcher_new((object *)s_watcher, root, "");
        if (w) {
            filewatcher_start(w);
            s_watcher->watchers[n++] = w;
        }
    }
    g_packages_seams.quittask_install(PLIX_METHOD(packagewatcher_quit), nullptr);
}

void packagewatcher_stopall(void)
{
    if (s_watcher)
        for (t_filewatcher *w : s_watcher->watchers)
            if (w)
                filewatcher_stop(w);
}

void packagewatcher_startall(void)
{
    if (s_watcher)
        for (t_filewatcher *w : s_watcher->watchers)
            if (w)
                filewatcher_start(w);
}

extern "C" {

void packages_notifymanager(void)
{
    object *manager = psym_pound_zavuviziz_pman->s_thing;
    if (manager)
        object_method(manager, psym_package_changed);
}

long packages_needsrestart(short packagefolder)
{
    if (!packagefolder)
        return 0;
    const t_fourcc types[] = {PLIX_FOURCC('i', 'L', 'a', 'X'), PLIX_FOURCC('j', 'a', 'r', ' ')};
    for (const char *const *k = packages_getsearchpaths(); *k; k++) {
        short sub = 0;
        if (path_getpath(packagefolder, *k, &sub) == 0 && sub && holds_type(sub, types, 2, 0))
            return 1;
    }
    return 0;
}

long packages_ismodified(symbol *name)
{
    t_dictionary *info = name ? packages_findinfo(name->s_name) : nullptr;
    if (!info || !dictionary_hasentry(info, psym_installdate))
        return 0;
    short vol = (short)packages_longat(info, "vol", 0);
    if (!vol)
        return 0;
    uint64_t limit = (uint64_t)packages_longat(info, "installdate", 0) + 5;
    return newer_than(vol, limit, 0) ? 1 : 0;
}

void packages_removepackage_infodict(symbol *name)
{
    if (!name)
        return;
    packages_enablepackage_internal(name->s_name, -1, 0);
    packages_removedset().insert(name->s_name);
    if (t_dictionary *table = packages_getinfodict())
        dictionary_deleteentry(table, name);
}

long packages_removepackage(symbol *name)
{
    t_dictionary *info = name ? packages_findinfo(name->s_name) : nullptr;
    short vol = info ? (short)packages_longat(info, "vol", 0) : 0;
    if (!info || !packages_longat(info, "removable", 0) || !vol)
        return -1;
    if (!g_packages_startuppass) {
        packages_enablepackage_internal(name->s_name, 0, 0);
        if (packages_needsrestart(vol)) {
            schedule("remove", name->s_name);
            cpost("package installer: scheduling for deletion on restart\n");
            packages_removepackage_infodict(name);
            packages_notifymanager();
            return 1;
        }
    }
    char folder[MAX_PATH_CHARS];
    short parent = 0;
    long r = -1;
    packagewatcher_stopall();
    if (path_getname(vol, folder, &parent) == 0 && parent && packages_plainname(folder))
        r = path_deletefolder(parent, folder) ? -1 : 0;
    packagewatcher_startall();
    packages_removepackage_infodict(name);
    packages_notifymanager();
    return r;
}

long packages_unpack(const char *name, short path, long overwrite, long stamp)
{
    if (!name)
        return -1;
    Archive ar;
    ar.zip = (object *)object_new(csym_nobox, psym_plixzlib);
    if (!ar.zip)
        return -1;
    std::string archive = folder_fullname(path, name);
    if (archive.empty())
        return -1;
    ar.entries = (t_atomarray *)object_method(ar.zip, psym_getfilelist, archive.c_str());
    long n = 0;
    atom *av = nullptr;
    if (!ar.entries || atomarray_getatoms(ar.entries, &n, &av) || n == 0)
        return -1;

    // The info entry, and the top folder: the first folder entry met up to it.
    std::string infoentry, top;
    for (long i = 0; i < n; i++) {
        if (atom_gettype(av + i) != A_OBJ)
            continue;
        std::string e = string_getptr((t_string *)atom_getobj(av + i));
        if (top.empty() && !e.empty() && is_separator(e.back()))
            top = e.substr(0, e.size() - 1);
        if (e.find("package-info.json") != std::string::npos) {
            infoentry = e;
            break;
        }
    }
    if (infoentry.empty())
        return -1;
    // Archives often carry no folder entries: the info entry's own folder is then the top folder.
    if (top.empty()) {
        size_t cut = infoentry.find_first_of("/:\\");
        if (cut != std::string::npos)
            top = infoentry.substr(0, cut);
    }
    if (!top.empty() && top.find_first_of("/:\\") != std::string::npos)
        top = top.substr(0, top.find_first_of("/:\\"));

    char *data = nullptr;
    long size = 0;
    if ((long)(intptr_t)object_method(ar.zip, psym_getfiledata, archive.c_str(), infoentry.c_str(), &data, &size) ||
        !data)
        return -1;
    ar.info = dictionary_fromjson(data);
    sysmem_freeptr(data);
    if (!ar.info)
        return -1;
    const char *pname = packages_textat(ar.info, "name");
    if (!pname) {
        cpost("package installer: package-info.json is missing package name. Can't extract.\n");
        return -1;
    }
    const std::string pkg = pname;
    // The name becomes a folder of the user package root: it must be one plain name, as must the archive's
    // top folder that is renamed to it.
    if (!packages_plainname(pkg.c_str()) || (!top.empty() && !packages_plainname(top.c_str()))) {
        error("package installer: '%s' is not a usable package name", pkg.c_str());
        return -1;
    }
    long forcerestart = 0;
    {
        object *extra = nullptr;
        if (dictionary_getdictionary(ar.info, psym_package_extra, &extra) == 0 && extra)
            forcerestart = (long)packages_longat((t_dictionary *)extra, "forcerestart", 0);
    }

    // An installed copy is disabled while it is replaced; on failure it is enabled again as it was.
    t_dictionary *old = packages_findinfo(pkg.c_str());
    short oldvol = 0;
    bool oldstamped = false, oldmodified = false, oldenabled = false;
    if (old) {
        oldstamped = packages_longat(old, "nrvinstall", 0) != 0;
        oldmodified = packages_ismodified(gensym(pkg.c_str())) != 0;
        oldvol = (short)packages_longat(old, "vol", 0);
        oldenabled = packages_getenable(pkg.c_str()) != 0;
        packages_enablepackage_internal(pkg.c_str(), 0, 0);
    }
    auto restore = [&]() {
        if (old && oldenabled)
            packages_enablepackage_internal(pkg.c_str(), 1, 0);
    };
    if (!overwrite && oldvol) {
        restore();
        return -1;
    }

    if (!g_packages_startuppass && (forcerestart || (oldvol && packages_needsrestart(oldvol)))) {
        short folder = install_folder(true);
        if (folder) {
            char here[MAX_PATH_CHARS];
            short where = 0;
            bool already = path_getname(path, here, &where) == 0 && path == folder;
            if (!already && path_copyfile(path, name, folder, name) == 0)
                schedule("install", name);
            else if (already)
                schedule("install", name);
        }
        cpost("package installer: scheduling '%s' for installation on restart\n", pkg.c_str());
        return 1;
    }

    short root = packages_userroot();
    if (!root) {
        restore();
        return -1;
    }
    packagewatcher_stopall();

    // The copy of this name in the user package root is set aside, to be deleted or backed up once the new
    // copy is in place, or put back when the unpack fails.
    enum { NONE, DELETE, BACKUP } oldaction = NONE;
    std::string aside;
    short oldparent = 0;
    char oldname[MAX_PATH_CHARS] = "";
    if (oldvol && path_getname(oldvol, oldname, &oldparent) == 0 && oldparent == root)
        oldaction = (oldstamped && !oldmodified) ? DELETE : BACKUP;
    const bool occupied = path_exists(root, pkg.c_str()) != 0;
    short backupdir = 0;
    std::string backupname;
    bool backed = false;
    if (occupied) {
        if (oldaction == NONE)
            oldaction = path_namesfolder(root, pkg.c_str(), 0) ? BACKUP : DELETE;
        if (oldaction == BACKUP)
            backed = backup_folder(ar.zip, root, pkg.c_str(), &backupdir, &backupname);
        aside = aside_name(root, pkg.c_str());
        if (aside.empty() || path_renamefile(pkg.c_str(), root, aside.c_str())) {
            packagewatcher_startall();
            restore();
            return -1;
        }
    }
    const bool toponly = infoentry == "package-info.json";
    if (!toponly && !top.empty() && top != pkg && path_exists(root, top.c_str())) {
        // The archive's folder would unpack over something else of the root: refuse rather than merge.
        if (!aside.empty())
            path_renamefile(aside.c_str(), root, pkg.c_str());
        packagewatcher_startall();
        restore();
        return -1;
    }
    auto fail = [&]() -> long {
        // Remove what the unpack left, put the old copy back.
        if (toponly || top.empty() || top == pkg)
            path_deletefolder(root, pkg.c_str());
        else
            path_deletefolder(root, top.c_str());
        if (!aside.empty())
            path_renamefile(aside.c_str(), root, pkg.c_str());
        if (backed)
            path_deletefile(backupname.c_str(), backupdir);
        packagewatcher_startall();
        restore();
        return -1;
    };
    short dest = root;
    if (toponly && path_createfolder(root, pkg.c_str(), &dest))
        return fail();
    std::string destname = folder_fullname(dest, "");
    if (destname.empty() || (long)(intptr_t)object_method(ar.zip, psym_unzip, archive.c_str(), destname.c_str()))
        return fail();
    if (!toponly && !top.empty() && top != pkg && path_renamefile(top.c_str(), root, pkg.c_str()))
        return fail();
    short installed = 0;
    if (path_getpath(root, pkg.c_str(), &installed) || !installed)
        return fail();

    // The old copy goes now: deleted when it was ours and untouched, else backed up (kept on the desktop
    // when even that fails).
    if (!aside.empty()) {
        const bool isfolder = path_namesfolder(root, aside.c_str(), 0) != 0;
        if (oldaction == BACKUP && !backed && isfolder) {
            // No backup could be made: the old copy is kept whole, on the desktop when it can go there.
            short desk = path_desktopfolder();
            if (!desk || path_movefile(root, aside.c_str(), desk, pkg.c_str()))
                error("package installer: the previous copy of '%s' is kept as '%s'", pkg.c_str(), aside.c_str());
        } else if (isfolder) {
            path_deletefolder(root, aside.c_str());
        } else {
            path_deletefile(aside.c_str(), root);
        }
    }
    if (stamp)
        stamp_info(installed);
    packages_removedset().erase(pkg);
    if (packages_setactivedomain(pkg.c_str(), PACKAGE_DOMAIN_USER))
        packages_enablepackage_internal(pkg.c_str(), 1, 0);
    packages_notifymanager();
    packagewatcher_startall();
    return 0;
}

void packages_startup(void)
{
    if (packages_safemode())
        return;
    packages_initpaths();
    g_packages_startuppass = 1;
    short folder = install_folder(false);
    if (folder) {
        t_dictionary *d = nullptr;
        if (path_exists(folder, k_installfile) && dictionary_read(k_installfile, folder, &d) == 0 && d) {
            for (const std::string &r : scheduled(d, "remove"))
                packages_removepackage(gensym(r.c_str()));
            for (const std::string &f : scheduled(d, "install"))
                if (packages_plainname(f.c_str()) && path_exists(folder, f.c_str()))
                    packages_unpack(f.c_str(), folder, 1, 1);
            object_free(d);
            path_deletefile(k_installfile, folder);
        }
        short prefs = 0;
        if (g_packages_seams.preferences_folder(0, &prefs) == 0 && prefs)
            path_deletefolder(prefs, k_installfolder);
    }
    g_packages_startuppass = 0;
}

} // extern "C"
