/*
** The application's half of the interface-text translation: the folders it reads and writes, the search
** path it changes, and the seams of other modules that want their texts translated. Filled with the
** application's seams, before the start-up list reaches "translation_init".
*/
#include "app/startup/translation_hook.h"

#include "app/appobject/appsettings.h"
#include "app/prefs/prefs.h"
#include "app/startup/startup.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/search/search.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_document.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Connects the translation module to the application by putting the helpers here, and some of that
// module's own functions, into seams that are still empty. Outward, folder turns a folder kind
// into a path text with the help of folder_of; inward, two small lookups turn a path or a name
// into a path id. In both directions the id 0 means no folder. The helpers keep no state between
// calls.
bool folder_of(short path, std::string *out)
{
    char buf[4096];
    buf[0] = '\0';
    if (!path || path_topathname(path, "", buf) != 0 || !buf[0])
        return false;
    *out = buf;
    // Strips closing slashes so callers can append "/name": "/a/b//" becomes "/a/b", while a lone
    // "/" stays.
    while (out->size() > 1 && out->back() == '/')
        out->pop_back();
    return true;
}

// Writes to out only on success; every failure answers -1 first.
long folder(long which, char *out, long size)
{
    std::string p;
    switch (which) {
    case TRANSLATION_FOLDER_TRANSLATIONS: {
        std::string support;
        if (!folder_of(path_getsupportpath(), &support))
            return -1;
        // With an error code passed, a failed lookup counts as no directory instead of throwing.
        std::error_code ec;
        p = support + "/translations";
        if (!std::filesystem::is_directory(p, ec))
            return -1;
        break;
    }
    case TRANSLATION_FOLDER_PREFERENCES: {
        short path = 0;
        if (preferences_path(nullptr, 1, &path) != 0 || !folder_of(path, &p))
            return -1;
        break;
    }
    case TRANSLATION_FOLDER_SUPPORT:
        if (!folder_of(path_getsupportpath(), &p))
            return -1;
        break;
    default:
        return -1;
    }
    // Equality is refused too, because the terminator needs a byte: size 10 takes at most 9
    // characters.
    if (static_cast<long>(p.size()) >= size)
        return -1;
    std::memcpy(out, p.c_str(), p.size() + 1);
    return 0;
}

short path_fromfolder(const char *abspath)
{
    short path = 0;
    char name[4096];
    // Puts back the closing slash that folder_of strips, marking the last component as a folder.
    std::string withslash = std::string(abspath) + "/";
    return path_frompathname(withslash.c_str(), &path, name) == 0 ? path : 0;
}

short sysnameinpath(const char *name)
{
    short path = 0;
    return path_sysnameinpath(name, &path) == 0 ? path : 0;
}

} // namespace

// Each test keeps a seam that is already filled, so repeated calls change nothing.
extern "C" void translation_fill_seams(void)
{
    if (!g_translation_seams.folder)
        g_translation_seams.folder = folder;
    if (!g_translation_seams.path_fromfolder)
        g_translation_seams.path_fromfolder = path_fromfolder;
    if (!g_translation_seams.path_sysnameinpath)
        g_translation_seams.path_sysnameinpath = sysnameinpath;
    if (!g_startup_seams.translation_init)
        g_startup_seams.translation_init = translation_init;
    if (!g_startup_seams.translation_initpaths)
        g_startup_seams.translation_initpaths = translation_initpaths;
    if (!g_appsettings_seams.translation_set)
        g_appsettings_seams.translation_set = [](symbol *language) { translation_set(language); };
    if (!g_preferences_seam.str_tr)
        g_preferences_seam.str_tr = str_tr;
    if (!g_jpatcher_seams.str_tr)
        g_jpatcher_seams.str_tr = str_tr;
    if (!g_jpatchline_seams.str_tr)
        g_jpatchline_seams.str_tr = str_tr;
}
