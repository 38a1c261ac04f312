/*
** The paste-from menus: one submenu per clipping or snippet folder (the packages' "clippings" folders, then the
** user's and the packages' "snippets" folders) with the files of one clipping kind. Each kind has one file
** table, remade at each listing, that maps a generated entry's id to its file. Main thread.
*/
#include "ui/interface/interface.h"
#include "ui/services/commands/commands_private.h"

#include "files/files.h"
#include "files/packages/packages.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// kind -> file table. Lives for the process like the menus that use it (emptied by the interface's shutdown):
// a static map would be destroyed at exit before the tables it holds were freed.
std::unordered_map<symbol *, t_hashtab *> &s_tables = *new std::unordered_map<symbol *, t_hashtab *>;

bool ends_with(const char *name, const char *suffix)
{
    // The length test comes first: for "a.b" and ".plixsnip", 3 - 9 would point before the start
    // of the name.
    const size_t n = strlen(name), k = strlen(suffix);
    return n >= k && strcmp(name + n - k, suffix) == 0;
}

// "patcher" -> "snippetinfo" -> "type" of a snippet file; null when the file cannot be read.
symbol *snippet_type(const char *name, short path)
{
    t_dictionary *d = nullptr;
    if (dictionary_read(name, path, &d) != PLIX_ERR_NONE || !d)
        return nullptr;
    // Stays when the file reads but records no type. Callers rely on the difference: null is an
    // unreadable file, csym_emptyname a snippet without a type.
    symbol *type = csym_emptyname;
    t_dictionary *patcher = nullptr, *info = nullptr;
    if (dictionary_getdictionary(d, csym_patcher, reinterpret_cast<object **>(&patcher)) == PLIX_ERR_NONE &&
        patcher &&
        dictionary_getdictionary(patcher, psym_snippetinfo, reinterpret_cast<object **>(&info)) == PLIX_ERR_NONE &&
        info) {
        symbol *s = nullptr;
        if (dictionary_getsym(info, csym_type, &s) == PLIX_ERR_NONE && s)
            type = s;
    }
    // Frees only the outer dictionary, through which the inner ones were reached; the type is a
    // symbol and outlives it.
    object_free(d);
    return type;
}

// 0 includes the file.
long filter_of(symbol *kind, t_fourcc type, const char *name, short path)
{
    const bool snippet = ends_with(name, ".plixsnip");
    if (kind == csym_box) {
        if (ends_with(name, ".plixpat"))
            return 0;
        if (!snippet)
            return 1;
        symbol *t = snippet_type(name, path);
        // A box snippet is one with no type recorded; an unreadable file gives null and is left
        // out.
        return t && t == csym_emptyname ? 0 : 1;
    }
    // Any kind other than box and dsp is treated as the gmr kind.
    const bool dsp = kind == psym_dsp_kolvo;
    if (type == (dsp ? PLIX_FOURCC('g', 'D', 'S', 'P') : PLIX_FOURCC('g', 'G', 'M', 'R')))
        return 0;
    if (!snippet)
        return 1;
    symbol *t = snippet_type(name, path);
    return t && strcmp(t->s_name, dsp ? "kolvoaudio" : "kolvoglimr") == 0 ? 0 : 1;
}

// A jmenu_filefilter has no argument for the kind, so each kind needs a function of its own.
long filter_box(t_fourcc type, const char *name, short path) { return filter_of(csym_box, type, name, path); }
long filter_dsp(t_fourcc type, const char *name, short path) { return filter_of(psym_dsp_kolvo, type, name, path); }
long filter_gmr(t_fourcc type, const char *name, short path) { return filter_of(psym_gmr_kolvo, type, name, path); }

// Takes over the list and frees it; a null list adds nothing.
void append_paths(std::vector<short> &out, t_linklist *list)
{
    if (!list)
        return;
    const long n = (long)linklist_getsize(list);
    // The list holds the folder ids themselves in its pointer slots, so they are cast, not
    // dereferenced.
    for (long i = 0; i < n; i++)
        out.push_back((short)(t_ptr_int)linklist_getindex(list, i));
    object_free(list);
}

} // namespace

PLIX_EXTERN_C_BEGIN

long interface_clippings_filter(symbol *kind, t_fourcc type, const char *name, short path)
{
    return filter_of(kind, type, name, path);
}

// Collects the folders, then enumerates each into a submenu of m named after the folder's parent.
void interface_listclippings(t_jmenu *m, t_jcommand *c, symbol *kind)
{
    assert(systhread_ismainthread());
    if (!m || !c || !kind)
        return;
    jmenu_filefilter filter = kind == csym_box ? filter_box : kind == psym_dsp_kolvo ? filter_dsp : filter_gmr;
    // A reference into the map: a new kind gets a null slot, and the table made below is stored
    // there by plain assignment.
    t_hashtab *&table = s_tables[kind];
    if (table)
        object_free(table);
    table = hashtab_new(0);
    std::vector<short> folders;
    // The order of collection is the order in which submenus are added: package clippings, user
    // snippets, package snippets.
    append_paths(folders, packages_createsubpathlist("clippings", 1));
    short user = path_userplixfolder(), snippets = 0;
    if (user && path_getpath(user, "snippets", &snippets) == 0 && snippets)
        folders.push_back(snippets);
    append_paths(folders, packages_createsubpathlist("snippets", 0));
    for (short folder : folders) {
        char name[MAX_PATH_CHARS];
        short parent = 0;
        if (path_getname(folder, name, &parent) != 0)
            continue;
        std::string title;
        // The title tells whose folder it is: "Foo/clippings" is listed as "Foo", and the folder's
        // own name is used only when its parent has none to give.
        if (parent == user)
            title = "User Snippets";
        else if (parent == path_getsupportpath())
            title = "Nrv";
        else {
            char parentname[MAX_PATH_CHARS];
            short grand = 0;
            title = path_getname(parent, parentname, &grand) == 0 ? parentname : name;
        }
        char subname[MAX_PATH_CHARS + 128];
        // Built from the parent, not the folder: title "Foo", kind "box" and parent 12 give
        // "enumeratepath_Foo_box_12", so the clippings and snippets folders of one package share a
        // submenu.
        snprintf_zero(subname, sizeof subname, "enumeratepath_%s_%s_%d", title.c_str(), kind->s_name, (int)parent);
        t_jmenu *sub = jmenu_lookup(gensym(subname));
        if (!sub) {
            sub = jmenu_new(gensym(subname), gensym(title.c_str()), nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, 0, 0, 0, nullptr);
            if (!sub)
                continue;
            // Only a newly made submenu is attached; one found by name was attached when it was
            // made.
            jmenu_addsubmenu(m, sub, nullptr);
        }
        // Appending matters because two folders can share a submenu and all share the command; the
        // second would otherwise replace the first's entries.
        jmenu_enumerate_path(sub, c, folder, JMENU_ENUM_SUBFOLDERS | JMENU_ENUM_STRIPSUFFIX | JMENU_ENUM_APPEND,
                             filter, 0, table, nullptr);
    }
}

void interface_clippings_shutdown(void)
{
    for (auto &kv : s_tables)
        if (kv.second)
            object_free(kv.second);
    // Drops the freed pointers, so a later listing starts from null slots and does not free a
    // table twice.
    s_tables.clear();
}

PLIX_EXTERN_C_END
