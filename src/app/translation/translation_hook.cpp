/*
** The application's half of the interface-text translation: the folders it reads and writes, the search
** path it changes, and the application's own seams that want their texts translated (the start-up list's
** and the patcher's are the shell's to fill: shell/shell_seams.cpp). Filled with the application's seams,
** before the start-up list reaches "translation_init". Folders go to the translation
** module as native names (absolute, no final '/'), and come back from it as native names.
*/
#include "app/translation/translation_hook.h"

#include "app/appobject/appsettings.h"
#include "app/prefs/prefs.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_files.h"

#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The native name of a folder: the translation module reads and writes through the C library, which knows
// nothing of the system's own form ("Computer:/...").
bool folder_of(short path, std::string *out)
{
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (!path || path_topathname(path, "", full) != 0 ||
        path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0 || native[0] != '/')
        return false;
    *out = native;
    while (out->size() > 1 && out->back() == '/')
        out->pop_back();
    return true;
}

long folder(long which, char *out, long size)
{
    std::string p;
    switch (which) {
    case TRANSLATION_FOLDER_TRANSLATIONS: {
        // "translations" of the support folder, else "Translations" of the shared product folder.
        std::string support, shared;
        std::error_code ec;
        if (folder_of(path_getsupportpath(), &support) &&
            std::filesystem::is_directory(support + "/translations", ec))
            p = support + "/translations";
        // The shared product folder only where the users' shared folder exists: asked for otherwise it reports
        // that folder missing, which says nothing of translations (translation_init says that plainly).
        else if (std::filesystem::is_directory(platform_files_sharedfolder(), ec) &&
                 folder_of(path_systemplixfolder(), &shared) &&
                 std::filesystem::is_directory(shared + "/Translations", ec))
            p = shared + "/Translations";
        else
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
    if (static_cast<long>(p.size()) >= size)
        return -1;
    std::memcpy(out, p.c_str(), p.size() + 1);
    return 0;
}

short path_fromfolder(const char *abspath)
{
    short path = 0;
    char name[4096];
    std::string withslash = std::string(abspath) + "/";
    return path_frompathname(withslash.c_str(), &path, name) == 0 ? path : 0;
}

short sysnameinpath(const char *name)
{
    short path = 0;
    return path_sysnameinpath(name, &path) == 0 ? path : 0;
}

// The language preference is ignored until the preferences file was read: its restore must not choose.
bool s_waiting_for_preferences = true;

t_plixerr pref_get(void *, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    if (!*ac || !*av) {
        *av = reinterpret_cast<atom *>(sysmem_newptr(sizeof(atom)));
        if (!*av)
            return PLIX_ERR_OUT_OF_MEM;
    }
    *ac = 1;
    atom_setsym(*av, translation_getcurrent());
    return PLIX_ERR_NONE;
}

t_plixerr pref_set(void *, void *, long ac, atom *av)
{
    if (s_waiting_for_preferences || ac < 1 || !av || atom_gettype(av) != A_SYM)
        return PLIX_ERR_NONE;
    symbol *language = atom_getsym(av);
    g_translation_seams.setdroponquit(translation_match(language, translation_getcurrent()) ? 0 : 1);
    translation_set(language);
    return PLIX_ERR_NONE;
}

// The system's first preferred language: the process's default locale, as the desktop session sets it.
void preferredlanguage(char **code, char **name)
{
    char lang[64];
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = uloc_getLanguage(uloc_getDefault(), lang, sizeof lang, &err);
    if (U_FAILURE(err) || n <= 0 || n >= static_cast<int32_t>(sizeof lang))
        return;
    UChar wide[256];
    char utf8[512];
    int32_t m = 0;
    err = U_ZERO_ERROR;
    int32_t w = uloc_getDisplayLanguage(lang, nullptr, wide, 256, &err);
    if (U_SUCCESS(err) && w > 0)
        u_strToUTF8(utf8, sizeof utf8, &m, wide, w, &err);
    if (U_FAILURE(err) || m <= 0 || m >= static_cast<int32_t>(sizeof utf8))
        m = 0;
    utf8[m] = '\0';
    if (code)
        *code = strdup(lang);
    if (name)
        *name = strdup(m ? utf8 : lang);
}

} // namespace

extern "C" void translation_initpreferences(void)
{
    if (plixclass *c = preferences_class())
        translation_definepreference(c);
}

extern "C" void translation_definepreference(plixclass *c)
{
    if (!c || !preferences_class_define(c, "translation", "symbol", "Language", "enum", "Language", 0,
                                        PLIX_METHOD(pref_get), PLIX_METHOD(pref_set), 0))
        return;
    class_attr_addattr_parse(c, "translation", "basic", csym_long, 0, "1");
    std::vector<char> list(4096);
    translation_enumvals(list.data(), list.size());
    class_attr_addattr_parse(c, "translation", "enumvals", csym_atom, 0, list.data());
}

extern "C" void translation_fill_seams(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        preferences_addclient([](long code, short) {
            if (code == PREFERENCES_CLIENT_RESTORED)
                s_waiting_for_preferences = false;
        });
    });
    if (g_translation_seams.folder == g_translation_seams_defaults.folder)
        g_translation_seams.folder = folder;
    if (g_translation_seams.path_fromfolder == g_translation_seams_defaults.path_fromfolder)
        g_translation_seams.path_fromfolder = path_fromfolder;
    if (g_translation_seams.preferredlanguage == g_translation_seams_defaults.preferredlanguage)
        g_translation_seams.preferredlanguage = preferredlanguage;
    if (g_translation_seams.path_sysnameinpath == g_translation_seams_defaults.path_sysnameinpath)
        g_translation_seams.path_sysnameinpath = sysnameinpath;
    // A translation's folders take the place of the search path's folders of the same name: the one found
    // by that name in the support, application or search paths goes, the translated one comes in.
    if (g_translation_seams.path_removenamed == g_translation_seams_defaults.path_removenamed)
        g_translation_seams.path_removenamed = [](const char *name, long children) {
            short id = 0;
            if (name && path_sysnameinpath(name, &id) == 0 && id)
                path_remove(path_searchlist(), id, static_cast<short>(children ? 1 : 0));
        };
    if (g_translation_seams.path_addfolder == g_translation_seams_defaults.path_addfolder)
        g_translation_seams.path_addfolder = [](const char *abspath, long children) {
            short id = 0;
            char file[MAX_PATH_CHARS] = "";
            if (!abspath || path_frompathname(abspath, &id, file) || !id)
                return;
            if (file[0] && path_getpath(id, file, &id))
                return;
            path_build(path_searchlist(), id, static_cast<short>(children ? 1 : 0));
        };
    // The packages a translation brings in its "packages" folder join the package registry.
    if (g_translation_seams.packages_settranslation == g_translation_seams_defaults.packages_settranslation)
        g_translation_seams.packages_settranslation = [](symbol *name, const char *folder) {
            short id = 0;
            char file[MAX_PATH_CHARS] = "";
            if (!folder || path_frompathname(folder, &id, file) || !id)
                return;
            if (file[0] && path_getpath(id, file, &id))
                return;
            packages_settranslation(name, id);
        };
}
