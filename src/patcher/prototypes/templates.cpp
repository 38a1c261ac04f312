/*
** Template names, the user's template folder and the default template of each class namespace. A name comes
** from a dialog or from a message, so it is checked as a plain file name before any folder is made or file
** written: a name with "/" or ".." would reach outside the folder.
*/
#include "patcher/prototypes/templates.h"

#include "app/prefs/prefs.h"
#include "files/files.h"
#include "files/packages/packages.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/symbols/atom.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_services.h"

#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<symbol *, symbol *> s_defaults; // class namespace -> template name; never "<none>"

// A null and an empty namespace both become csym_box, so they share one default. Reading and
// setting the default both go through here; a key that skipped it would not be found again.
symbol *templates_namespace_of(symbol *ns)
{
    return ns && ns->s_name[0] ? ns : csym_box;
}

// When this is not empty it replaces the search altogether, and its first folder is also where
// templates_savepatcher writes.
std::vector<short> s_folders; // given by templates_setfolders; empty: searched for

// The template folders: the user's "Templates", then each "templates" folder of the application and packages.
std::vector<short> template_folders()
{
    if (!s_folders.empty())
        return s_folders;
    // The order is a rule: templates_find takes the first folder that has the file, so a user's
    // template hides one of the same name from the application or a package.
    std::vector<short> out;
    short user = path_userplixfolder(), mine = 0;
    if (user && path_getpath(user, "Templates", &mine) == 0 && mine)
        out.push_back(mine);
    if (t_linklist *l = packages_createsubpathlist("templates", 1)) {
        for (long i = 0; i < (long)linklist_getsize(l); i++) {
            const short f = (short)(t_ptr_int)linklist_getindex(l, i);
            // A folder that is already listed keeps its earlier place, so the user's folder stays
            // in front and no folder is read twice.
            if (std::find(out.begin(), out.end(), f) == out.end())
                out.push_back(f);
        }
        object_free(l);
    }
    return out;
}

// The suffix must stand at the very end, with at least one character before it: a file named just
// ".plixpat" has length 8 and is refused. templates_getfilenames relies on this when it cuts 8
// characters off.
bool is_patcher_file(const char *name)
{
    const size_t n = std::strlen(name);
    return n > 8 && std::strcmp(name + n - 8, ".plixpat") == 0;
}

// The template keys copied to a patcher besides its saved and style attributes.
const char *const k_templatekeys[] = {
    "defrect", "locked_bgcolor", "editing_bgcolor", "bglocked", "openinpresentation", "default_fontsize",
    "default_fontface", "default_fontname", "gridonopen", "gridsize", "gridsnaponopen", "statusbarvisible",
    "toolbarvisible", "lefttoolbarpinned", "toptoolbarpinned", "righttoolbarpinned", "bottomtoolbarpinned",
    "toolbars_unpinned_last_save", "tallnewobj", "boxanimatetime", "enablehscroll", "enablevscroll",
    "devicewidth", "style", "showrootpatcherontab", "objectsnaponopen", "subpatcher_template",
    "default_bgcolor", "rect"};

// A key passes if any one test accepts it: the fixed list, a name containing "bgfillcolor"
// anywhere, an attribute the patcher has and marks as saved, or a style attribute. Everything else
// in the template's patcher dictionary is passed over by the key loop.
bool copied_key(t_jpatcher *p, symbol *key)
{
    for (const char *k : k_templatekeys)
        if (std::strcmp(k, key->s_name) == 0)
            return true;
    if (std::strstr(key->s_name, "bgfillcolor"))
        return true;
    if (object_attr_get(p, key) && object_attr_attr_getlong(p, key, csym_save))
        return true;
    return object_attr_isstyleattr((object *)p, key) != 0;
}

// Some keys in a patcher dictionary are set through an attribute of another name. The table is
// applied once and not followed further: "default_bgcolor" sets bgcolor, while "bgcolor" sets
// locked_bgcolor. Following it twice would send both to the same attribute.
symbol *attribute_for_key(symbol *key)
{
    const struct {
        const char *key;
        symbol *attr;
    } renamed[] = {{"default_bgcolor", csym_bgcolor},
                   {"bgcolor", psym_locked_bgcolor},
                   {"default_fontname", csym_fontname},
                   {"default_fontface", csym_fontface},
                   {"default_fontsize", csym_fontsize}};
    for (const auto &r : renamed)
        if (std::strcmp(r.key, key->s_name) == 0)
            return r.attr;
    return key;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void templates_setfolders(const short *folders, long count)
{
    // A null pointer or a count of 0 or less empties the list, which brings the folder search
    // back.
    s_folders.assign(folders, folders + (folders && count > 0 ? count : 0));
}

// Answers -1 for a name that is refused as well as for one not found, so a caller that must tell
// them apart checks the name first. filename is filled in once the name is accepted, even when no
// folder has the file; folder is written only on success.
long templates_find(const char *name, char *filename, long size, short *folder)
{
    if (templates_filename(name, filename, size) != 0)
        return -1;
    for (short f : template_folders())
        if (path_exists(f, filename)) {
            if (folder)
                *folder = f;
            return 0;
        }
    return -1;
}

// Answers how many folders there are, not how many were copied, so the result can be greater than
// max. A null array just asks for the count.
long templates_folderlist(short *folders, long max)
{
    const std::vector<short> found = template_folders();
    for (long i = 0; folders && i < max && i < (long)found.size(); i++)
        folders[i] = found[(size_t)i];
    return (long)found.size();
}

t_jpatcher *templates_openfile(const char *filename, short folder)
{
    assert(systhread_ismainthread());
    if (!filename || !filename[0]) {
        object_error(nullptr, "New From Template: no template file given");
        return nullptr;
    }
    t_dictionary *d = nullptr;
    if (dictionary_read(filename, folder, &d) != 0 || !d) {
        object_error(nullptr, "New From Template: %s could not be read as a patcher", filename);
        return nullptr;
    }
    t_dictionary *pd = nullptr;
    if (dictionary_getdictionary(d, csym_patcher, (object **)&pd) != 0 || !pd) {
        object_error(nullptr, "New From Template: %s holds no patcher", filename);
        object_free(d);
        return nullptr;
    }
    // pd is still part of d, so it is cloned before d is freed. After this only the copy has to be
    // released.
    t_dictionary *copy = dictionary_clone(pd);
    object_free(d);
    if (!copy)
        return nullptr;
    // A top-level patcher: nothing being loaded stands around it.
    object *savedP = csym_pound_P->s_thing;
    csym_pound_P->s_thing = nullptr;
    atom a;
    atom_setobj(&a, copy);
    auto *p = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    // Put back before the result is tested, so a patcher that could not be made also leaves the
    // symbol as it was found.
    csym_pound_P->s_thing = savedP;
    object_free(copy);
    if (!p) {
        object_error(nullptr, "New From Template: no patcher could be made from %s", filename);
        return nullptr;
    }
    // Untitled: saving asks where, and the template itself is never written over by it.
    symbol *untitled = g_jpatcher_seams.window_nextuntitled();
    p->p_name = untitled && untitled->s_name[0] ? untitled : gensym("Untitled");
    char full[MAX_PATH_CHARS];
    // The patcher remembers its template only when an absolute path can be formed; failing that,
    // it opens all the same without the entry.
    if (path_toabsolutesystempath(folder, filename, full) == 0)
        object_obex_storesym(p, gensym("##template_file_pathname##"), gensym(full));
    // These come last, when the patcher already has its title and its template path.
    jpatcher_vis(p);
    jpatcher_loadbang(p);
    return p;
}

t_jpatcher *templates_openbyname(symbol *name)
{
    char filename[MAX_PATH_CHARS];
    short folder = 0;
    const char *text = name ? name->s_name : "";
    // Checked here although templates_find checks again, because that function's -1 would not tell
    // a malformed name from a missing template. A null name counts as an empty one and is reported
    // here.
    if (templates_checkname(text) != 0) {
        object_error(nullptr, "New From Template: \"%s\" is not a template name (a plain file name)", text);
        return nullptr;
    }
    if (templates_find(text, filename, (long)sizeof filename, &folder) != 0) {
        object_error(nullptr, "New From Template: no template named \"%s\"", text);
        return nullptr;
    }
    return templates_openfile(filename, folder);
}

// On success the caller owns the array, which comes from sysmem_newptr. Its first entry is
// csym_angle_none and the names follow in byte order: files b, a and a second a in another folder
// give a count of 3, with a before b. When nothing is found the count is 0 and the array null,
// without even the first entry.
void templates_getfilenames(long *count, symbol ***names)
{
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    std::vector<std::string> found;
    for (short f : template_folders()) {
        t_pathfolder *pf = path_openfolder(f);
        if (!pf)
            continue;
        char name[MAX_PATH_CHARS];
        t_fourcc type = 0;
        while (path_foldernextfile(pf, &type, name, 0)) {
            if (!is_patcher_file(name))
                continue;
            char full[MAX_PATH_CHARS];
            if (path_toabsolutesystempath(f, name, full) == 0)
                cpost("appending file %s\n", full);
            std::string base(name, std::strlen(name) - 8);
            // A name found in several folders is listed once, in line with templates_find, which
            // only ever reaches the first of them.
            if (std::find(found.begin(), found.end(), base) == found.end()) {
                cpost("name %ld is %s\n", (long)found.size(), base.c_str());
                found.push_back(base);
            }
        }
        path_closefolder(pf);
    }
    if (found.empty() || !count || !names)
        return;
    std::sort(found.begin(), found.end());
    auto **out = (symbol **)sysmem_newptr((t_ptr_size)((found.size() + 1) * sizeof(symbol *)));
    if (!out)
        return;
    out[0] = csym_angle_none;
    for (size_t i = 0; i < found.size(); i++)
        out[i + 1] = gensym(found[i].c_str());
    *count = (long)found.size() + 1;
    *names = out;
}

// Expects the whole file dictionary, with the patcher under its "patcher" key, and answers -1
// without touching p when that is not there. The dictionary stays the caller's.
t_plixerr templates_applyattributesfrompatcherdictionary(t_jpatcher *p, struct _dictionary *d)
{
    if (!p || !d)
        return -1;
    t_dictionary *pd = nullptr;
    if (dictionary_getdictionary(d, csym_patcher, (object **)&pd) != 0 || !pd)
        return -1;
    long n = 0;
    symbol **keys = nullptr;
    dictionary_getkeys(pd, &n, &keys);
    for (long i = 0; i < n; i++) {
        symbol *key = keys[i];
        if (!key || !copied_key(p, key))
            continue;
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms(pd, key, &ac, &av) != 0 || ac <= 0)
            continue;
        // This general set has to come before the two grid cases below, which overwrite the fields
        // directly: a stored gridonopen of 1 ends as 0 and a stored 2 ends as 1, whatever the
        // attribute made of it.
        object_attr_setvalueof(p, attribute_for_key(key), ac, av);
        // A stored 2 means "on"; anything else, including 1, "off".
        if (std::strcmp(key->s_name, "gridonopen") == 0)
            p->p_gridonopen = atom_getlong(av) == 2 ? 1 : 0;
        else if (std::strcmp(key->s_name, "gridsnaponopen") == 0)
            p->p_gridsnaponopen = atom_getlong(av) == 2 ? 1 : 0;
    }
    if (keys)
        dictionary_freekeys(pd, n, keys);
    // Toolbar changes and styles are taken from the patcher dictionary as a whole, outside the key
    // filter, and after the single attributes are set.
    jpatcher_toolbarmods_fromdictionary(p, pd);
    jpatcher_definestylesfromdictionary(p, pd, nullptr, nullptr);
    return 0;
}

t_plixerr templates_applyattributes(t_jpatcher *p, symbol *name)
{
    if (!p || !name)
        return -1;
    char filename[MAX_PATH_CHARS];
    short folder = 0;
    if (templates_find(name->s_name, filename, (long)sizeof filename, &folder) != 0)
        return -1;
    t_dictionary *d = nullptr;
    if (dictionary_read(filename, folder, &d) != 0 || !d)
        return -1;
    // The file's dictionary belongs to this function, so it is freed whether or not the attributes
    // could be applied.
    const t_plixerr err = templates_applyattributesfrompatcherdictionary(p, d);
    object_free(d);
    return err;
}

// Calls that the preferences make through these three entries reach the functions here only after
// this has run.
void templates_fillseams(void)
{
    g_preferences_seams.templates_getdefaultname = templates_getdefaultname;
    g_preferences_seams.templates_setdefaultname = templates_setdefaultname;
    g_preferences_seams.templates_getfilenames = templates_getfilenames;
}

// The two failures differ on purpose: -1 is a blank or null name, -2 one that is not a plain file
// name, and templates_savepatcher words its error by them. ".." is refused anywhere, so "a..b"
// fails too.
long templates_checkname(const char *name)
{
    if (!name || !name[0])
        return -1;
    // A leading "." would make a hidden file, which no template listing shows.
    if (name[0] == '.' || std::strchr(name, '/') || std::strstr(name, ".."))
        return -2;
    return 0;
}

// The suffix is added unless the name already contains it: "Jazz" and "Jazz.plixpat" both give
// "Jazz.plixpat". Nothing is written to out when the name is refused.
long templates_filename(const char *name, char *out, long size)
{
    const long check = templates_checkname(name);
    if (check)
        return check;
    const int n = std::strstr(name, ".plixpat") ? std::snprintf(out, (size_t)size, "%s", name)
                                                : std::snprintf(out, (size_t)size, "%s.plixpat", name);
    // snprintf answers the length it needed, so a result of size or more means the name was cut.
    // "Jazz.plixpat" has 12 characters and needs a size of at least 13.
    return n > 0 && n < size ? 0 : -2;
}

t_plixerr templates_savepatcher(t_jpatcher *p, symbol *name, long makedefault)
{
    if (!p)
        return -1;
    const char *text = name ? name->s_name : "";
    char filename[MAX_PATH_CHARS];
    const long check = templates_filename(text, filename, (long)sizeof filename);
    if (check == -1) {
        object_error((object *)p, "can't create template with a blank name");
        return -1;
    }
    if (check) {
        object_error((object *)p,
                     "%s: a template name is a plain file name (no \"/\", \"..\" or leading \".\"): nothing saved",
                     text);
        return -1;
    }
    short user = path_userplixfolder();
    // A new user has no product folder in the documents folder yet: it is made, as the templates folder is.
    if (!user) {
        const short docs = path_userdocfolder();
        if (!docs || path_createfolder(docs, path_userplixfoldername(), &user) != 0)
            user = 0;
    }
    // A folder given by templates_setfolders is used as it is. Otherwise "Templates" in the user's
    // folder is looked up first and made only when it is not there.
    short folder = s_folders.empty() ? 0 : s_folders.front();
    if (!folder &&
        (!user || (path_getpath(user, "Templates", &folder) != 0 && path_createfolder(user, "Templates", &folder)))) {
        object_error((object *)p, "%s: can't create templates folder", text);
        return -1;
    }
    t_dictionary *top = dictionary_new();
    t_dictionary *pd = dictionary_new();
    if (!top || !pd) {
        if (top)
            object_free(top);
        if (pd)
            object_free(pd);
        return -1;
    }
    jpatcher_appendtodictionary(p, pd);
    // top takes pd over, so freeing top releases both. The nesting is the one templates_openfile
    // and templates_applyattributes expect when they read the file back.
    dictionary_appenddictionary(top, csym_patcher, (object *)pd);
    const t_plixerr err = dictionary_write(top, filename, folder);
    object_free(top);
    // Only a template that was really written becomes the default, and only for this patcher's own
    // class namespace.
    if (!err && makedefault)
        templates_setdefaultname(name, p->p_classnamespace);
    return err;
}

// Without a default the answer is the empty symbol, not null.
symbol *templates_getdefaultname(symbol *ns)
{
    auto it = s_defaults.find(templates_namespace_of(ns));
    return it == s_defaults.end() ? csym_emptyname : it->second;
}

void templates_setdefaultname(symbol *name, symbol *ns)
{
    ns = templates_namespace_of(ns);
    if (!name || !name->s_name[0] || std::strcmp(name->s_name, "<none>") == 0)
        s_defaults.erase(ns);
    else
        s_defaults[ns] = name;
}

PLIX_EXTERN_C_END
