/*
** The project's file watchers (one per item file, six for its folders), organising the project folder,
** adding existing files and folders, and the file-usage messages (see projectitems.h).
** Invariants: the folder watchers exist only while autoorganize is on and are stopped around every move the
** project makes itself, so it never reacts to its own moves; an item watcher watches the folder that holds
** the item's file now; organising never deletes a file; nothing runs once the project is being freed.
*/
#include "browser/projects/items/projectitems.h"

#include "browser/projects/lookup/lookup_private.h"
#include "browser/projects/lookup/projectlookup.h"
#include "browser/projects/project.h"
#include "files/collectives/bundleprops.h"
#include "files/files.h"
#include "files/kinds/kinds.h"
#include "files/search/search.h"
#include "files/watch/filewatcher.h"
#include "kernel/text/strutils.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The project folder, then these sub-folders, each with its watcher in this order.
const char *const kWatched[PROJECT_WATCHER_COUNT] = {"", "patchers", "media", "data", "code", "other"};

bool contains(const char *s, const char *part)
{
    return std::strstr(s, part) != nullptr;
}

// One misplaced file, noted while the folder is listed and moved after the listing is closed, so
// that moves do not disturb it.
struct Note {
    std::string name;
    short folder;
    std::string category; // empty for a folder note
    bool isfolder;
};

// Compares date and size, not contents: two files of 4096 bytes dated 100 and 101 count as
// different. A reading that fails makes them different too, so they are not merged on doubt.
bool same_file(short a, short b, const char *name)
{
    uint64_t ma = 0, mb = 0, sa = 0, sb = 0;
    return !path_getfilemoddate(name, a, &ma) && !path_getfilemoddate(name, b, &mb) &&
           !path_getfilesize(name, a, &sa) && !path_getfilesize(name, b, &sb) && ma == mb && sa == sb;
}

// The organise pass over one folder and its sub-folders; with askempty, 1 when the folder is empty afterwards
// (a second listing, which the passes that do not ask leave out).
long do_organize(t_project *x, short folder, const char *foldername, long *changed, const char *duplicates,
                 long force, int depth, bool askempty)
{
    // The first folder has depth 0. The limit ends the recursion should a folder lead back to
    // itself. This return and the next two leave changed untouched, so the caller has to set it
    // beforehand.
    if (depth > PROJECT_WALK_MAXDEPTH)
        return 0;
    if (!force && !project_has_path(x))
        return 0;
    if (project_folder_filtered_impl(x, folder, "", 1))
        return 0;
    *changed = 0;
    // Misplaced files go to category folders directly under the project folder, however deep they
    // were found.
    short own = project_getprojectfolder(x);
    std::vector<Note> notes;
    std::map<std::string, short> subs; // by name: the listing order is not relied on
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return 0;
    t_fourcc type = 0;
    char entry[MAX_PATH_CHARS];
    t_fileref ref;
    while (path_foldernextfileref(f, &ref)) {
        // The listing read every entry: its folder or package is known without reading the disk again.
        if (!ref.f_name)
            continue;
        type = fileref_getfiletype(&ref, 0);
        strncpy_zero(entry, ref.f_name->s_name, long(sizeof entry));
        if (type == PROJECT_FOLDER_TYPE) {
            short sub = 0;
            if (!project_folder_filtered_impl(x, folder, entry, 1) && std::strcmp(entry, "_ConsolidateTemp") &&
                !path_getpath(folder, entry, &sub) && sub)
                subs[entry] = sub;
            continue;
        }
        // The last two tests match anywhere in the name, so "song.tqxd.bak" stays where it is as
        // well.
        if (entry[0] == '.' || !std::strcmp(entry, "openactions.txt") || !std::strcmp(entry, "package.json") ||
            contains(entry, ".tqxd") || contains(entry, PROJECT_SUFFIX))
            continue;
        // Without force only files that are items of the project are moved; is_unique answers 1
        // for a name no item has.
        if (!force && project_itemname_is_unique(x, gensym(entry), nullptr))
            continue;
        symbol *kind = nullptr;
        const bool plain = !(ref.f_flags & FILEREF_FOLDER);
        if ((plain ? filekind_getname_plainfile(entry, folder, &kind) : filekind_getname(entry, folder, &kind)) ||
            !kind)
            continue;
        t_project_category *c = project_category_forkind(kind);
        // Compared with the name of the folder being listed, not its path. A file of category
        // "media" stays in "media" and is noted in "code". In "media/old" the name is "old", so it
        // is noted there too and moves up to "media".
        if (c && std::strcmp(c->c_name->s_name, foldername))
            notes.push_back({entry, folder, c->c_name->s_name, false});
    }
    path_closefolder(f);
    // The sub-folders first, as listed.
    for (auto &s : subs) {
        long subchanged = 0;
        // Done before this folder's own files are moved, so those do not turn up again in the
        // listing of a sub-folder.
        do_organize(x, s.second, s.first.c_str(), &subchanged, duplicates, force, depth + 1, false);
        *changed |= subchanged;
    }
    // Set for files found out of place, before it is known how each one is settled.
    if (!notes.empty())
        *changed = 1;
    for (const Note &n : notes) {
        t_project_dataspec *item = nullptr;
        project_itemname_is_unique(x, gensym(n.name.c_str()), &item);
        // Released before the move: it watches the folder the file is about to leave and would
        // report the project's own move.
        if (item && item->d_watcher) {
            object_free(item->d_watcher);
            item->d_watcher = nullptr;
        }
        short catfolder = 0;
        if (!own || path_createfolder(own, n.category.c_str(), &catfolder) || !catfolder)
            continue;
        // The folder whose copy the item will use from now on: the category's, unless the file is
        // left where it is.
        short landed = catfolder;
        if (path_exists(catfolder, n.name.c_str())) {
            // Three ways to settle a name that is taken: a copy with the same date and size is
            // moved onto the other, a different one in the project's root is set aside, and a
            // different one in a sub-folder stays and is reported.
            if (same_file(n.folder, catfolder, n.name.c_str())) {
                object_warn(reinterpret_cast<object *>(x),
                            "Multiple identical files named %s were found in the project folder. Merged to %s.",
                            n.name.c_str(), n.category.c_str());
                path_movefile(n.folder, n.name.c_str(), catfolder, n.name.c_str());
            } else if (n.folder == own) {
                short dups = 0, dated = 0;
                // Both levels are needed, "duplicates" and the folder of this pass inside it. If
                // either cannot be made the file stays where it is.
                if (path_createfolder(own, "duplicates", &dups) || !dups ||
                    path_createfolder(dups, duplicates, &dated) || !dated)
                    continue;
                path_movefile(n.folder, n.name.c_str(), dated, n.name.c_str());
                // The item stays with the copy in use, the category folder's, not the one set aside.
                object_warn(reinterpret_cast<object *>(x),
                            "Multiple files named %s were found in the project folder. The copy in the root was "
                            "disabled to %s.",
                            n.name.c_str(), duplicates);
            } else {
                // The file was not moved, so the item's new watcher goes back to this folder.
                landed = n.folder;
                object_post(reinterpret_cast<object *>(x),
                            "Multiple files named %s were found in the project folder (this one in %s). Please "
                            "remove or rename any unused copies.",
                            n.name.c_str(), n.category.c_str());
            }
        } else {
            path_movefile(n.folder, n.name.c_str(), catfolder, n.name.c_str());
        }
        // Gives the item a watcher for the folder its file is in now, replacing the one released
        // above.
        if (item)
            project_watch_dataspec_forfile(x, item, landed);
    }
    if (!askempty)
        return 0;
    t_pathfolder *after = path_openfolder(folder);
    if (!after)
        return 0;
    // Empty when the very first read of the new listing finds no entry. A folder that cannot be
    // opened again counts as not empty.
    bool empty = !path_foldernextfile(after, &type, entry, 0);
    path_closefolder(after);
    return empty ? 1 : 0;
}

// The watcher comes first. Then an open patcher is told, within an event context that names the
// project.
long renew_item(t_project *x, t_project_dataspec *item, t_project_category *, void *)
{
    project_watch_dataspec(x, item);
    if (item->d_patcher) {
        eventcontext_begin(EVENTCONTEXT_KIND_UNKNOWN, 0, 0, reinterpret_cast<object *>(x));
        object_method(item->d_patcher, gensym("updatepathids"));
        eventcontext_end();
    }
    return PROJECT_ITER_CONTINUE;
}

// Answers -1 only when this folder cannot be opened. The answers of the sub-folders are dropped,
// so one unreadable sub-folder does not stop the rest.
long addfolder_walk(t_project *x, short folder, int depth)
{
    if (depth > PROJECT_WALK_MAXDEPTH)
        return 0;
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return -1;
    // Gathered first and added once the listing is closed, since adding may copy files and create
    // folders.
    std::vector<std::string> files, folders;
    t_fourcc type = 0;
    char entry[MAX_PATH_CHARS];
    while (path_foldernextfile(f, &type, entry, 0))
        (type == PROJECT_FOLDER_TYPE ? folders : files).push_back(entry);
    path_closefolder(f);
    // By name, so the items' order does not follow the file system's listing.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    // Files here come before those in sub-folders, and the first of a name wins: with "kick.wav"
    // here and in "old", this one becomes the item and the other finds the name taken.
    for (const auto &name : files)
        project_add_file(x, name.c_str(), folder, nullptr);
    for (const auto &name : folders) {
        short sub = 0;
        if (path_getpath(folder, name.c_str(), &sub) || !sub) {
            post("project_addfolder: could not add path %s\n", name.c_str());
            continue;
        }
        addfolder_walk(x, sub, depth + 1);
    }
    return 0;
}

// Message forms registered on the class.
void m_filechanged(t_project *x, const char *name, t_ptr_int path)
{
    project_filechanged(x, name, long(path));
}

long m_addfolder(t_project *x, t_ptr_int folder)
{
    // Folder ids are short; the message brings them in a wider integer.
    return project_addfolder(x, short(folder));
}

long m_setfilewantsglobal(t_project *x, symbol *name, t_ptr_int flag)
{
    return project_setfilewantsglobal(x, name, long(flag));
}

long m_filewantsglobal(t_project *x, symbol *name)
{
    return project_filewantsglobal(x, name);
}

void m_addfiletype(t_project *x, t_atom_long flags, symbol *name, t_atom_long folder)
{
    // The arguments arrive in the order registered below, long, symbol, long, and are narrowed to
    // the function's own types.
    project_fileusage_addfiletype(x, long(flags), name, short(folder));
}

void m_addfile(t_project *x, t_atom_long flags, symbol *name, t_atom_long folder)
{
    project_fileusage_addfile(x, long(flags), name, short(folder));
}

void m_addfilename(t_project *x, t_atom_long flags, symbol *name)
{
    project_fileusage_addfilename(x, long(flags), name);
}

} // namespace

extern "C" {

// Looks afresh for the item's file and moves the watcher there. When the file is not found the old
// watcher stays.
void project_watch_dataspec(t_project *x, t_project_dataspec *item)
{
    if (!x || !item || x->p_freeing)
        return;
    // Located without the watcher, which may watch a folder the file has left.
    t_filewatcher *aside = item->d_watcher;
    item->d_watcher = nullptr;
    char name[MAX_PATH_CHARS];
    short folder = 0;
    long found = project_locate_dataspec(x, item, name, &folder, nullptr);
    // Put back before the next call, which compares its folder and frees it if it is replaced;
    // left out, it would be lost without being freed.
    item->d_watcher = aside;
    if (!found && folder)
        project_watch_dataspec_forfile(x, item, folder);
}

// Makes the item's watcher watch the given folder. Folder 0 means unknown and goes through
// project_watch_dataspec, which comes back only with a folder other than 0, so the two cannot call
// each other without end.
void project_watch_dataspec_forfile(t_project *x, t_project_dataspec *item, short folder)
{
    if (!x || !item || x->p_freeing)
        return;
    if (folder == 0) {
        project_watch_dataspec(x, item);
        return;
    }
    // Already watching the right folder, so the running watcher is kept.
    if (item->d_watcher && item->d_watcher->path == folder)
        return;
    if (item->d_watcher)
        object_free(item->d_watcher);
    item->d_watcher = nullptr;
    // Only a file found in a folder with a negative id is watched. The old watcher is already gone
    // here, so a missing or embedded item ends up with none.
    if (item->d_missing || folder >= 0 || item->d_pinned == PROJECT_EMBEDDED)
        return;
    item->d_watcher = filewatcher_new(reinterpret_cast<object *>(x), folder, item->d_name->s_name);
    if (item->d_watcher)
        filewatcher_start(item->d_watcher);
}

// Can be called at any time: it makes the watchers that are absent, starts those that are not
// running and leaves the others alone. With autoorganize off it does nothing, so callers need not
// ask before they pair it with a stop.
void project_filewatchers_start(t_project *x)
{
    if (!x || !x->p_autoorganize || x->p_freeing)
        return;
    short own = project_getprojectfolder(x);
    if (!own)
        return;
    for (int i = 0; i < PROJECT_WATCHER_COUNT; i++) {
        // Slot 0 is the project folder itself, so it is not tested by name.
        bool exists = i == 0 || path_namesfolder(own, kWatched[i], 1);
        t_filewatcher *&w = x->p_watchers[i];
        // The sub-folder is gone, so its watcher goes too. Once the folder is back a later call
        // makes a new one.
        if (!exists) {
            if (w)
                object_free(w);
            w = nullptr;
            continue;
        }
        if (!w)
            w = filewatcher_new(reinterpret_cast<object *>(x), own, kWatched[i]);
        if (w && !w->started)
            filewatcher_start(w);
    }
}

// Keeps the watchers for the next start, unlike project_filewatchers_free. Stops are not counted:
// one start undoes several stops.
void project_filewatchers_stop(t_project *x)
{
    if (!x)
        return;
    for (auto *w : x->p_watchers)
        if (w)
            filewatcher_stop(w);
}

void project_filewatchers_free(t_project *x)
{
    if (!x)
        return;
    // Taken by reference so that the project's own slots are cleared, and a later start makes new
    // watchers instead of using freed ones.
    for (auto *&w : x->p_watchers) {
        if (w)
            object_free(w);
        w = nullptr;
    }
}

// The outside entry to the pass: fills in what may be left out and asks for the second listing, so
// the answer tells whether the folder is empty. It does not stop the watchers; project_organize
// does that for its own pass.
long project_do_organize(t_project *x, short folder, const char *foldername, long *changed, const char *duplicates,
                         long force)
{
    long dummy = 0;
    if (!x || !folder)
        return 0;
    return do_organize(x, folder, foldername ? foldername : "", changed ? changed : &dummy,
                       duplicates ? duplicates : "duplicates", force, 0, true);
}

// Answers nonzero when misplaced files were found; the path cache has then been rebuilt, which
// project_filechanged relies on. Without force an open patcher puts the pass off, so files are not
// moved under it.
long project_organize(t_project *x, long force)
{
    if (!x || x->p_freeing || !project_has_path(x))
        return 0;
    if (!force && x->p_openpatchers > 0)
        return 0;
    project_filewatchers_stop(x);
    t_datetime now;
    systime_datetime(&now);
    char dups[64];
    // Numbers are padded with zeros, month 4 becoming 04, so the folders sort by time. The name
    // takes 30 characters with a four-digit year and fits the buffer.
    std::snprintf(dups, sizeof dups, "duplicates_%.4u-%.2u-%.2u_%.2u-%.2u-%.2u", unsigned(now.datetime_year),
                  unsigned(now.datetime_month), unsigned(now.datetime_day), unsigned(now.datetime_hour),
                  unsigned(now.datetime_minute), unsigned(now.datetime_second));
    long changed = 0;
    if (short own = project_getprojectfolder(x)) // whether it is empty afterwards is not asked here
        do_organize(x, own, x->p_name->s_name, &changed, dups, force, 0, false);
    // Rebuilt while the watchers are still stopped, so the cache matches the moved files when they
    // report again.
    if (changed)
        project_pathcache_rebuild(x);
    project_filewatchers_start(x);
    return changed;
}

void project_organize_setup(t_project *x, long force)
{
    // Without a path cache there is nothing set up to organise.
    if (!x || !x->p_pathcache)
        return;
    if (x->p_autoorganize) {
        project_organize(x, force);
        // Needed even after organising, which returns before it starts the watchers when a patcher
        // is open or the project has no path.
        project_filewatchers_start(x);
    } else {
        project_filewatchers_free(x);
    }
}

// Uses the ordinary walk over the items, so it is subject to the same order and the same second
// look-up of each name.
void project_items_updatepathids(t_project *x)
{
    project_iterate_specs(x, renew_item, nullptr);
}

void project_filechanged(t_project *x, const char *name, long)
{
    if (!x || x->p_freeing)
        return;
    // A name means an item's file changed. One that belongs to no item is ignored.
    if (name && name[0]) {
        t_project_dataspec *item = project_finditem(x, name);
        if (!item)
            return;
        char located[MAX_PATH_CHARS];
        t_project_fileref ref;
        // Built before the parents are dropped, since that walk may free items. The name lies in
        // the local buffer, so the reference still holds for the notification.
        project_dataspec_topath(x, item, &ref, located);
        project_items_tellgone(x, item->d_name);
        object_notify(x, gensym("modified"), &ref);
        project_update(x);
        return;
    }
    // An organise pass that changed something has rebuilt the cache already. Otherwise, or with
    // autoorganize off, it is rebuilt here.
    if (!x->p_autoorganize || !project_organize(x, 0)) {
        project_filewatchers_stop(x);
        project_pathcache_rebuild(x);
        project_filewatchers_start(x);
    }
}

// Answers 0 when the project has no folder, the category has no name or the folder cannot be made.
// An existing sub-folder is answered without touching the watchers.
short project_getpathforcategory(t_project *x, symbol *category)
{
    short own = project_has_path(x) ? project_getprojectfolder(x) : 0;
    if (!own || !category || !category->s_name[0])
        return 0;
    short sub = 0;
    if (!path_getpath(own, category->s_name, &sub) && sub)
        return sub;
    project_filewatchers_stop(x);
    if (path_createfolder(own, category->s_name, &sub))
        sub = 0;
    project_filewatchers_start(x);
    return sub;
}

// An answer of 0 covers refusals, failures and a name that is already there; out is filled only
// together with 1.
long project_add_file(t_project *x, const char *name, short folder, t_project_dataspec **out)
{
    if (out)
        *out = nullptr;
    if (!x || !name || !name[0] || (folder > 0 && folder != PROJECT_EMBEDDED))
        return 0;
    if (std::strlen(name) > PROJECT_ITEMNAME_MAX) {
        object_error(reinterpret_cast<object *>(x), "%.64s...: file name too long for a project item, not added",
                     name);
        return 0;
    }
    symbol *kind = nullptr;
    if (filekind_getname(name, folder, &kind) || !kind)
        kind = gensym("file");
    t_project_category *cat = project_category_forkind(kind);
    if (!cat)
        return 0;
    // Externals can opt out through a property of their class, so both properties are asked before
    // anything is changed or copied.
    if (cat->c_name == gensym("externals")) {
        symbol *yes = gensym("yes");
        if (classfilename_getproperty(name, gensym("nrvfactoryexternal")) == yes) {
            object_warn(reinterpret_cast<object *>(x), "%s: cannot add Nrv factory externals to projects", name);
            return 0;
        }
        if (classfilename_getproperty(name, gensym("nrvexcludefromcollectives")) == yes) {
            object_warn(reinterpret_cast<object *>(x), "%s: cannot add excluded external to projects", name);
            return 0;
        }
    }
    t_dictionary *d = nullptr;
    if (!x->p_contents || dictionary_getdictionary(x->p_contents, cat->c_name, reinterpret_cast<object **>(&d)) ||
        !d)
        return 0;
    t_project_dataspec *existing = nullptr;
    if (!project_itemname_is_unique(x, gensym(name), &existing) && existing) {
        // The file is already an item. Adding it by hand makes an implicit item explicit, so it no
        // longer goes with its last parent, but nothing new was added.
        if (!existing->d_missing) {
            if (!existing->d_explicit) {
                existing->d_explicit = 1;
                project_update(x);
            }
            return 0;
        }
        // Forced, because a missing item that still has parents would otherwise only be turned
        // implicit and keep the name taken.
        project_delete_dataspec(x, existing, 1);
    }
    long local = 0;
    short pinned = 0;
    short where = folder;
    char buf[MAX_PATH_CHARS];
    strncpy_zero(buf, name, long(sizeof buf));
    short found = 0;
    t_fourcc type = 0;
    // With autolocalize the item uses a copy inside the project. One found there already is taken
    // as it is; otherwise the file is copied into its category's folder.
    if (project_has_path(x) && x->p_autolocalize) {
        local = 1;
        if (project_path_resolvefile_recursive(x, buf, project_getprojectfolder(x), &found, &type)) {
            short catfolder = project_getpathforcategory(x, cat->c_name);
            if (!catfolder)
                return 0;
            // Stopped only now, because project_getpathforcategory starts the watchers again after
            // making a folder.
            project_filewatchers_stop(x);
            long failed = path_copyfile(folder, name, catfolder, name);
            if (!failed)
                project_pathcache_rebuild(x);
            project_filewatchers_start(x);
            if (failed)
                return 0;
            found = catfolder;
        }
        where = found;
    } else if (!locatefile_extended_flags_internal(buf, &found, &type, nullptr, 0, LOCATEFILE_NOPATCHERFOLDER) &&
               found == folder) {
        // The ordinary search finds this very file, so the item can be global and needs no pin.
        local = 0;
    } else {
        local = 1;
        // The search before may have rewritten the buffer. The pin is set only if the project's
        // own search would miss the file: with folder -12, a hit in -30 or no hit pins -12, and a
        // hit in -12 needs none.
        strncpy_zero(buf, name, long(sizeof buf));
        if (project_doresolvefile(x, buf, &found, &type, nullptr, 0, 1) || found != folder)
            pinned = folder;
    }
    // The first item in an empty patchers category becomes the top-level one.
    long toplevel = cat->c_name == gensym("patchers") && dictionary_getentrycount(d) == 0;
    t_project_dataspec *item = project_create_dataspec_forfile(x, gensym(name), where, 1, local, toplevel, pinned);
    if (!item)
        return 0;
    // Filing failed, so nothing refers to the record and it has no watcher yet: freeing the memory
    // is enough, and no "delete" is sent for an item that was never announced.
    if (project_add_dataspec(x, item)) {
        sysmem_freeptr(item);
        return 0;
    }
    if (out)
        *out = item;
    project_setdirty(x);
    return 1;
}

// Answers 0 once the folder could be opened, whether or not files were added.
long project_addfolder(t_project *x, short folder)
{
    if (!x || !folder)
        return -1;
    return addfolder_walk(x, folder, 0);
}

long project_setfilewantsglobal(t_project *x, symbol *name, long flag)
{
    t_project_dataspec *item = name ? project_finditem(x, name->s_name) : nullptr;
    if (!item)
        return -1;
    // The flag is the reverse of d_local: 1 stores 0. The file is neither moved nor located again
    // here.
    item->d_local = flag ? 0 : 1;
    project_setdirty(x);
    return 0;
}

// An unknown name answers 0, the same as a local item.
long project_filewantsglobal(t_project *x, symbol *name)
{
    t_project_dataspec *item = name ? project_finditem(x, name->s_name) : nullptr;
    return item && !item->d_local ? 1 : 0;
}

// Copies a file a patcher uses into the project's folder for its category. It makes no item.
void project_fileusage_addfiletype(t_project *x, long flags, symbol *name, short folder)
{
    if (!x || !name || !name->s_name[0])
        return;
    symbol *kind = nullptr;
    if (filekind_getname(name->s_name, folder, &kind) || !kind)
        kind = gensym("file");
    t_project_category *cat = project_category_forkind(kind);
    // A flags value with its lowest bit set copies nothing: 3 ends here, 2 goes on.
    if (flags & 1)
        return;
    if (!cat)
        return;
    short catfolder = project_getpathforcategory(x, cat->c_name);
    // A file of that name already in the category folder is kept and not overwritten.
    if (!catfolder || path_exists(catfolder, name->s_name))
        return;
    // The project's own copy: its folder watchers do not hear it.
    project_filewatchers_stop(x);
    long copied = !path_copyfile(folder, name->s_name, catfolder, name->s_name);
    if (copied)
        project_pathcache_rebuild(x);
    project_filewatchers_start(x);
}

void project_fileusage_addfile(t_project *x, long flags, symbol *name, short folder)
{
    project_fileusage_addfiletype(x, flags, name, folder);
}

// Finds the file by name first, then copies it like the form that brings a folder. A name that is
// not found is ignored.
void project_fileusage_addfilename(t_project *x, long flags, symbol *name)
{
    // The test keeps room for the terminating zero, so the name is not cut short in the buffer.
    if (!x || !name || !name->s_name[0] || std::strlen(name->s_name) >= MAX_PATH_CHARS)
        return;
    char buf[MAX_PATH_CHARS];
    strncpy_zero(buf, name->s_name, long(sizeof buf));
    short folder = 0;
    t_fourcc type = 0;
    long local = 0;
    // The search may have changed the spelling in buf, so the symbol is made from buf and not
    // taken from the message.
    if (!project_locatefile_flags(x, buf, &folder, &type, nullptr, 0, &local, 0))
        project_fileusage_addfiletype(x, flags, gensym(buf), folder);
}

// Accepts a message and does nothing with it.
void project_fileusage_ignored(t_project *, symbol *, long, atom *) {}

// Registers the short message forms where arguments have to be narrowed, and the functions
// themselves where the types already fit.
void project_items_addmethods(void *projectclass)
{
    auto *c = static_cast<plixclass *>(projectclass);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(m_filechanged), "filechanged", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_addfolder), "addfolder", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_setfilewantsglobal), "setfilewantsglobal", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_filewantsglobal), "filewantsglobal", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(project_filewatchers_free), "releaseresources", A_CANT, 0);
    // The file-usage messages arrive typed, from a file-usage list bound to the project.
    class_addmethod(c, PLIX_METHOD(m_addfiletype), "addfiletype", A_LONG, A_SYM, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(m_addfile), "addfile", A_LONG, A_SYM, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(m_addfilename), "addfilename", A_LONG, A_SYM, 0);
    // These four share one empty method; A_GIMME lets them come with whatever arguments they have.
    for (const char *ignored : {"addpathname", "copyfolder", "makefolder", "addpackage"})
        class_addmethod(c, PLIX_METHOD(project_fileusage_ignored), ignored, A_GIMME, 0);
}

} // extern "C"
