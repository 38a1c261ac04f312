/*
** The Extras menu: the patchers in the application's "extras" folder and in every package's "extras" folder,
** listed through the folder menus and opened from them; likewise the examples menu and the preference
** editors' menu. Each file table holds exactly the entries of its last enumeration (a new table replaces the
** old one); the package folder list is made once and rebuilt only by extras_update; the examples and editors
** folders are looked for once. Main thread only.
*/
#include "ui/interface/interface.h"

#include "data/translate/translate.h"
#include "files/files.h"
#include "files/packages/packages.h"
#include "files/search/search.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/kernhelpers.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstring>

namespace {

// A path of 0 means the folder was not found. The matching "searched" flag records that the lookup
// has been made, so a failed search is not repeated on every menu opening.
struct Extras {
    short folder = 0;
    bool searched = false;
    t_hashtab *table = nullptr;
    t_linklist *packageFolders = nullptr;
    t_hashtab *packageTable = nullptr;
    short examplesFolder = 0;
    bool examplesSearched = false;
    t_hashtab *examplesTable = nullptr;
    short editorsFolder = 0;
    bool editorsSearched = false;
    t_hashtab *editorsTable = nullptr;
};

Extras &extras()
{
    static Extras e;
    return e;
}

// The pointer is taken by reference, so the caller's field moves from the freed table straight to
// the new empty one. Ids from the earlier enumeration can no longer be looked up afterwards.
void replace_table(t_hashtab *&table)
{
    if (table)
        object_free(table);
    table = hashtab_new(0);
}

// The name and path are used only when the lookup returns 0. An id that the table does not hold
// opens nothing and gives no message.
void open_from(t_hashtab *table, t_atom_long id)
{
    char name[MAX_FILENAME_CHARS];
    short path = 0;
    if (jmenu_enumerate_getfile(table, id, nullptr, name, sizeof name, &path, nullptr) == 0)
        extras_openfile(name, path);
}

} // namespace

extern "C" {

void extras_initdefault(void)
{
    auto &e = extras();
    symbol *language = translation_getcurrent();
    // The folder is looked for only when the current language's name contains "(en)". Otherwise it
    // stays 0 and extras_enumerate lists nothing.
    if (!language || !std::strstr(language->s_name, "(en)"))
        return;
    short found = 0;
    // The system path is tried first and the general search path second. A lookup counts only if
    // it returns 0 and also gives a nonzero path.
    if (path_sysnameinpath("extras", &found) == 0 && found)
        e.folder = found;
    else if (nameinpath("extras", &found) == 0 && found)
        e.folder = found;
}

long extras_filter(t_fourcc, const char *name, short)
{
    // For the enumerator 0 keeps an entry and 1 leaves it out, so a null name is left out.
    return name && std::strstr(name, ".plixpat") ? 0 : 1;
}

void extras_enumerate(t_jmenu *m, t_jcommand *c)
{
    assert(systhread_ismainthread());
    auto &e = extras();
    if (!e.searched) {
        // Set before the lookup, so a search that finds nothing still counts as made.
        e.searched = true;
        extras_initdefault();
    }
    if (!e.folder)
        return;
    replace_table(e.table);
    jmenu_enumerate_path(m, c, e.folder, JMENU_ENUM_SUBFOLDERS | JMENU_ENUM_STRIPSUFFIX, extras_filter, 1, e.table,
                         nullptr);
}

void extras_packages_enumerate(t_jmenu *m, t_jcommand *c)
{
    assert(systhread_ismainthread());
    auto &e = extras();
    // A null list is the only mark of "not made yet", so if the call yields null it is tried again
    // at the next enumeration.
    if (!e.packageFolders)
        e.packageFolders = packages_createsubpathlist("extras", 0);
    const long n = e.packageFolders ? (long)linklist_getsize(e.packageFolders) : 0;
    if (n == 0)
        return;
    // One table is made before the loop and shared by all the package folders, so a single id
    // lookup in extras_packages_fromcmd covers them all.
    replace_table(e.packageTable);
    for (long i = 0; i < n; i++) {
        // The list stores path numbers directly in its pointer slots; they are not objects and
        // must not be dereferenced.
        const short path = (short)(t_ptr_int)linklist_getindex(e.packageFolders, i);
        // With three folders, the passes for i = 1 and i = 2 carry the append flag and i = 0 does
        // not, so only the first pass starts the listing afresh.
        const long flags = JMENU_ENUM_SUBFOLDERS | JMENU_ENUM_STRIPSUFFIX | (i ? JMENU_ENUM_APPEND : 0);
        jmenu_enumerate_path(m, c, path, flags, extras_filter, 1, e.packageTable, nullptr);
    }
}

void extras_update(void)
{
    auto &e = extras();
    t_linklist *previous = e.packageFolders;
    // The new list is in place before the application is told to refresh, so an enumeration run by
    // that message already reads it. The old list is freed last.
    e.packageFolders = packages_createsubpathlist("extras", 0);
    if (object *app = csym_plix->s_thing)
        object_method(app, psym_refreshmenu, psym_extrapackage);
    if (previous)
        object_free(previous);
}

void extras_fromcmd(t_atom_long id)
{
    open_from(extras().table, id);
}

void extras_packages_fromcmd(t_atom_long id)
{
    open_from(extras().packageTable, id);
}

void extras_fromname(symbol *name)
{
    auto &e = extras();
    char file[MAX_FILENAME_CHARS];
    short path = 0;
    // The application's own table is asked first and the packages' table only if that fails, so
    // for a name found in both the application's patcher is opened.
    if (jmenu_enumerate_getfilebyname(e.table, name, nullptr, file, sizeof file, &path, nullptr) == 0 ||
        jmenu_enumerate_getfilebyname(e.packageTable, name, nullptr, file, sizeof file, &path, nullptr) == 0)
        extras_openfile(file, path);
}

void extras_openfile(const char *name, short path)
{
    auto *result = static_cast<object *>(onecopy_fileload(name, path));
    // Anything that loads as something other than a patcher is left as it is; only a patcher goes
    // on to have its first view adjusted.
    if (!result || object_classname(result) != csym_jpatcher)
        return;
    object *view = nullptr;
    if (object_attr_getobj(result, csym_firstview))
        view = static_cast<object *>(object_attr_getobj(result, csym_firstview));
    if (view)
        object_attr_setlong(view, csym_listwindow, 0);
}

/* ---- Examples ---- */

long examples_filter(t_fourcc type, const char *name, short)
{
    if (!name)
        return 1;
    // One function serves as both filters of examples_enumerate, so it tells folders from files by
    // the type. The folder name must match exactly: "lib" is left out, "library" stays.
    if (type == PLIX_FOURCC('f', 'o', 'l', 'd'))
        return std::strcmp(name, "lib") == 0 ? 1 : 0;
    return std::strstr(name, ".plixpat") || std::strstr(name, ".plixhelp") || std::strstr(name, ".tqxd") ? 0 : 1;
}

void examples_enumerate(t_jmenu *m, t_jcommand *c)
{
    assert(systhread_ismainthread());
    auto &e = extras();
    if (!e.examplesSearched) {
        e.examplesSearched = true;
        e.examplesFolder = path_examplesfolder();
    }
    if (!e.examplesFolder)
        return;
    replace_table(e.examplesTable);
    jmenu_clearenums(m, c);
    jmenu_enumerate_path_ext(m, c, e.examplesFolder, JMENU_ENUM_SUBFOLDERS | JMENU_ENUM_STRIPSUFFIX,
                             examples_filter, examples_filter, 1, e.examplesTable, 0, nullptr);
}

void examples_fromcmd(t_atom_long id)
{
    open_from(extras().examplesTable, id);
}

void examples_fromname(symbol *name)
{
    char file[MAX_FILENAME_CHARS];
    short path = 0;
    if (jmenu_enumerate_getfilebyname(extras().examplesTable, name, nullptr, file, sizeof file, &path, nullptr) ==
        0)
        extras_openfile(file, path);
}

/* ---- Preference editors ---- */

long prefeditors_filter(t_fourcc, const char *name, short)
{
    // The sense is turned round from extras_filter: everything is kept except names containing
    // "Audio Status", and a null name is kept too.
    return name && std::strstr(name, "Audio Status") ? 1 : 0;
}

void prefeditors_enumerate(t_jmenu *m, t_jcommand *c)
{
    assert(systhread_ismainthread());
    auto &e = extras();
    if (!e.editorsSearched) {
        // Looked for once: a folder added to the search path later is not seen until the next run.
        e.editorsSearched = true;
        short found = 0;
        if (path_sysnameinpath("preference-editors", &found) == 0 && found)
            e.editorsFolder = found;
    }
    if (!e.editorsFolder)
        return;
    replace_table(e.editorsTable);
    // No subfolder flag is given here, unlike for the extras and examples menus.
    jmenu_enumerate_path(m, c, e.editorsFolder, JMENU_ENUM_STRIPSUFFIX | JMENU_ENUM_ELLIPSIS, prefeditors_filter,
                         0, e.editorsTable, nullptr);
}

void prefeditors_fromcmd(t_atom_long id)
{
    post("prefeditors_fromcmd cmd %lx", (unsigned long)id);
    char name[MAX_FILENAME_CHARS];
    short path = 0;
    // Loads the file directly and not through extras_openfile, so no view attribute is changed.
    if (jmenu_enumerate_getfile(extras().editorsTable, id, nullptr, name, sizeof name, &path, nullptr) == 0)
        onecopy_fileload(name, path);
}

void extras_shutdown(void)
{
    auto &e = extras();
    if (e.table)
        object_free(e.table);
    if (e.packageTable)
        object_free(e.packageTable);
    if (e.examplesTable)
        object_free(e.examplesTable);
    if (e.editorsTable)
        object_free(e.editorsTable);
    if (e.packageFolders)
        object_free(e.packageFolders);
    // Resetting the whole record drops the freed pointers and the "searched" flags together, so a
    // later enumeration would look for the folders again and build new tables.
    e = Extras();
}

} // extern "C"
