/*
** The browser layer's start (see browser_startup.h): the file database answers the file layer's,
** the packages', the translation's, the application object's and the console's calls.
** Invariants: the seams are filled once, before any file-layer walk can reach them.
*/
#include "browser/browser_startup.h"

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "browser/calendar/calendar.h"
#include "browser/catalogue/catalogue_startup.h"
#include "browser/catalogue/objdata.h"
#include "browser/db/db.h"
#include "browser/db/plixdb.h"
#include "browser/lessons/lesson.h"
#include "browser/lessons/lessoncatalogue.h"
#include "browser/projects/lookup/projectlookup.h"
#include "browser/projects/projects_startup.h"
#include "browser/search/search_language.h"
#include "console/console_seams.h"
#include "data/translate/translate.h"
#include "files/packages/packages.h"
#include "files/files.h"
#include "files/paths/seams.h"
#include "files/usage/usage.h"
#include "kernel/objects/object.h"
#include "patcher/document/seams.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

void db_reset(void)
{
    plixdb_reset();
}

// The preferences hand the default project folders over as constant text; the setter rewrites its buffer.
void set_defaultprojectsfolder(const char *path, long device)
{
    char buf[MAX_PATH_CHARS];
    if (!path || std::strlen(path) >= sizeof buf)
        return;
    std::strcpy(buf, path);
    project_setdefaultpotentialpath(buf, device);
}

// The first record of a snippet query, its columns copied out; -1 without a database.
long snippet_dbrow(const char *sql, long count, const char *const *values, long columns, char *out, long size)
{
    t_database *db = plixdb_getdb();
    if (!db)
        return -1;
    t_db_result *result = nullptr;
    const long err = db_query_bound(db, &result, sql, count, values);
    long answer = 1;
    if (err == 0 && result && db_result_numrecords(result) > 0) {
        answer = 0;
        for (long k = 0; k < columns; k++) {
            const char *text = k < db_result_numfields(result) ? db_result_string(result, 0, k) : nullptr;
            std::snprintf(out + k * size, (size_t)size, "%s", text ? text : "");
        }
    } else if (err != 0) {
        answer = -1;
    }
    if (result)
        object_free(result);
    return answer;
}

// The loaders open a lesson and forget it: the caller's reference goes back at once, and the lesson lives on
// while its work patcher is open.
void *lesson_open_forloader(const char *name, short path, long show)
{
    t_lesson *x = lesson_open(name, path, show);
    if (!x)
        return nullptr;
    const bool working = x->l_workpatcher != nullptr;
    lesson_release(x);
    return working ? x : nullptr;
}

void lesson_open_forusage(const char *name, short path, long show)
{
    lesson_open_forloader(name, path, show);
}

} // namespace

void browser_fill_seams(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_files_dbseams.pathname_conform = plixdb_db_pathname_conform;
        g_files_dbseams.update_setready = plixdb_update_setready;
        g_files_dbseams.addfolder = plixdb_addfolder;
        g_files_dbseams.removefolder = plixdb_removefolder;
        g_files_dbseams.enablenotifications = plixdb_enablenotifications;
        g_files_dbseams.addfile = plixdb_addfile;
        g_files_dbseams.removefile = plixdb_removefile;
        g_files_dbseams.user_singleton_add = plixdb_user_singleton_add;
        g_files_dbseams.user_singleton_remove = plixdb_user_singleton_remove;
        g_files_dbseams.user_singleton_exists = plixdb_user_singleton_exists;
        g_files_dbseams.transaction_start = plixdb_transaction_start;
        g_files_dbseams.transaction_end = plixdb_transaction_end;
        g_packages_seams.plixdb_config = plixdb_config;
        g_packages_seams.lessons_harvest = lessonbrowser_harvestlessons;
        g_translation_seams.setdroponquit = plixdb_setdroponquit;
        g_appobject_seams.db_reset = db_reset;
        g_appobject_seams.userdb_reset = plixdb_user_singleton_drop;
        g_appobject_seams.userdb_purge = plixdb_user_singleton_purge;
        g_console_browserseams.plixdb_getlistener = plixdb_getlistener;
        g_preferences_seams.project_getdefaultpotentialpath = project_getdefaultpotentialpath;
        g_preferences_seams.project_setdefaultpotentialpath = set_defaultprojectsfolder;
        g_jpatcher_seams.snippet_dbrow = snippet_dbrow;
        g_files_documentseams.lesson_open = lesson_open_forloader;
        g_files_usageseams.lesson_open = lesson_open_forusage;
        project_lookup_fillseams();
        catalogue_fill_seams();
    });
    projects_fill_seams();
}

void browser_startup(void)
{
    db_init();
    unibrowser_search_initclass();
    calendar_init();
    lesson_initclass();
    objdata_init();
    g_files_usageseams.calendar_fileopened = calendar_recordfile;
    projects_startup();
}

void browser_shutdown(void)
{
    plixdb_shutdown();
}
