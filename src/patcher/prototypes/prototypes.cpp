/*
** Object prototypes: files in "object-prototypes" folders (the application's, then each enabled package's)
** that give boxes of one class a prepared set of attributes. Each folder holds one subfolder per class ("plix"
** and "p4x" subfolders hold class folders one level down); the first file of a name found for a class wins.
** Invariants: a class record lists each folder once and each prototype name once; the table is gathered
** once per run (a run without any prototype folder tries again). Main thread only.
*/
#include "patcher/patcher_editing.h"
#include "patcher/prototypes/prototypes.h"

#include "files/files.h"
#include "files/packages/packages.h"
#include "files/search/search.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/text/toolfile.h"
#include "kernel/threads/systhread.h"
#include "patcher/legacy/legacy.h"

#include <cassert>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct classrecord {
    std::vector<t_prototype> prototypes; // in the order found
    std::vector<short> folders;          // each once
};

std::map<symbol *, classrecord> s_table;
bool s_gathered = false;

const t_fourcc k_folder = PLIX_FOURCC('f', 'o', 'l', 'd');

bool is_folder(t_fourcc type)
{
    return type == k_folder;
}

// The patcher file kinds a prototype may be.
bool is_prototype_file(const char *name, t_fourcc type)
{
    if (std::strstr(name, ".plixproto") || std::strstr(name, ".plixpat"))
        return true;
    return type == PLIX_FOURCC('J', 'S', 'O', 'N') || type == PLIX_FOURCC('T', 'E', 'X', 'T') ||
           type == PLIX_FOURCC('p', 'l', 'x', 'b');
}

std::string prototypes_without_suffix(const char *name)
{
    std::string s(name);
    const size_t dot = s.rfind('.');
    return dot == std::string::npos || dot == 0 ? s : s.substr(0, dot);
}

void prototypes_each_entry(short folder, void (*fn)(void *, const char *, t_fourcc), void *data)
{
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return;
    char name[MAX_PATH_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(f, &type, name, PATH_REPORTPACKAGEASFOLDER))
        fn(data, name, type);
    path_closefolder(f);
}

// Every prototype file of folder and its subfolders, added to the record unless its name is already there.
void search(classrecord &r, short folder, int depth)
{
    if (depth > 16) // a folder linked into itself ends here
        return;
    struct walk {
        classrecord *r;
        short folder;
        int depth;
    } w{&r, folder, depth};
    prototypes_each_entry(folder, [](void *data, const char *name, t_fourcc type) {
        auto *at = static_cast<walk *>(data);
        if (is_folder(type)) {
            short sub = 0;
            if (path_getpath(at->folder, name, &sub) == 0 && sub)
                search(*at->r, sub, at->depth + 1);
            return;
        }
        if (!is_prototype_file(name, type))
            return;
        symbol *base = gensym(prototypes_without_suffix(name).c_str());
        for (const t_prototype &p : at->r->prototypes)
            if (p.name == base)
                return;
        at->r->prototypes.push_back({gensym(name), base, at->folder});
    }, &w);
}

void add_classfolder(symbol *cls, short folder)
{
    classrecord &r = s_table[cls];
    for (short f : r.folders)
        if (f == folder)
            return;
    r.folders.push_back(folder);
}

// The class folders of one prototype folder: its subfolders, those of "plix" and "p4x" one level down.
void gather_folder(short folder, bool nested)
{
    struct walk {
        short folder;
        bool nested;
    } w{folder, nested};
    prototypes_each_entry(folder, [](void *data, const char *name, t_fourcc type) {
        auto *at = static_cast<walk *>(data);
        if (!is_folder(type))
            return;
        short sub = 0;
        if (path_getpath(at->folder, name, &sub) != 0 || !sub)
            return;
        if (!at->nested && (std::strcmp(name, "plix") == 0 || std::strcmp(name, "p4x") == 0))
            gather_folder(sub, true);
        else
            add_classfolder(gensym(name), sub);
    }, &w);
}

const t_prototype *find(symbol *cls, symbol *name)
{
    if (!name)
        return nullptr;
    if (cls) {
        auto it = s_table.find(cls);
        if (it == s_table.end())
            return nullptr;
        for (const t_prototype &p : it->second.prototypes)
            if (p.name == name)
                return &p;
        return nullptr;
    }
    for (auto &kv : s_table)
        for (const t_prototype &p : kv.second.prototypes)
            if (p.name == name)
                return &p;
    return nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void prototype_gatherfolders(const short *folders, long count)
{
    assert(systhread_ismainthread());
    s_table.clear();
    gensym("#XXX")->s_thing = jpatcher_legacy_sink();
    for (long i = 0; i < count; i++) {
        gather_folder(folders[i], false);
        // Every folder of every record is searched again: a class met in a later package adds its files
        // after the earlier ones, whose names win.
        for (auto &kv : s_table) {
            classrecord &r = kv.second;
            for (short f : r.folders)
                search(r, f, 0);
        }
    }
    s_gathered = count > 0;
}

void prototype_init5(void)
{
    if (s_gathered)
        return;
    t_linklist *l = packages_createsubpathlist("object-prototypes", 1);
    std::vector<short> folders;
    if (l) {
        for (long i = 0; i < (long)linklist_getsize(l); i++)
            folders.push_back((short)(t_ptr_int)linklist_getindex(l, i));
        object_free(l);
    }
    if (folders.empty())
        return;
    // The first folder is the one found by name on the search path (when there is one there).
    short onpath = 0;
    const bool first_on_path = path_sysnameinpath("object-prototypes", &onpath) == 0 && onpath == folders.front();
    prototype_gatherfolders(folders.data(), (long)folders.size());
    // Gathered, it leaves the search path: a prototype file never answers a look-up of a patcher by name.
    if (first_on_path)
        path_removepath(folders.front());
}

void prototype_forget(void)
{
    s_table.clear();
    s_gathered = false;
}

const t_prototype *prototype_getnamed(symbol *classname, symbol *name)
{
    return classname ? find(classname, name) : nullptr;
}

long prototype_list(symbol *classname, long max, symbol **names)
{
    auto it = classname ? s_table.find(classname) : s_table.end();
    if (it == s_table.end())
        return 0;
    long n = 0;
    for (const t_prototype &p : it->second.prototypes) {
        if (names && n < max)
            names[n] = p.name;
        n++;
    }
    return n;
}

t_plixerr prototype_getdictionary(symbol *classname, symbol *name, struct _dictionary **out)
{
    if (out)
        *out = nullptr;
    const t_prototype *p = find(classname, name);
    if (!p || !out || !std::strstr(p->filename->s_name, ".plixproto"))
        return -1;
    if (!path_exists(p->folder, p->filename->s_name))
        return -1;
    return dictionary_read(p->filename->s_name, p->folder, out);
}

t_plixerr prototype_getbinbuf(symbol *classname, symbol *name, struct _binbuf **out)
{
    if (out)
        *out = nullptr;
    const t_prototype *p = find(classname, name);
    if (!p || !out)
        return -1;
    t_binbuf *b = binbuf_new();
    if (!b)
        return -1;
    const long err = binbuf_read(b, p->filename->s_name, p->folder, 0);
    if (err) {
        object_free(b);
        return (t_plixerr)err;
    }
    *out = b;
    return 0;
}

PLIX_EXTERN_C_END
