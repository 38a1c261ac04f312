/*
** Creation by name: the search order of newload_internal (loaded class, class loader, creator named by the
** name table, bundle or abstraction found on the search path, else "No such object" and the package that
** has it), extload, the loaded-class look-ups, and the kernel's class loader. The patcher being built ("#P")
** is the same after the search as before it on every way out but the creator and bundle branches, which
** hand over to code that sets it itself. Main thread only.
*/
#include "files/plugins/plugins.h"
#include "files/files_private.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/load/load.h"
#include "files/load/seams.h"
#include "kernel/memory/memoryheap.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

using files_private::TYPE_PLUGIN;

const t_fourcc kTextType = PLIX_FOURCC('T', 'E', 'X', 'T');

// The type lists creation by name uses: plug-in bundles and patcher kinds (3) and plug-in bundles alone (2),
// in the groups' fixed order (bundles first).
const t_fourcc kTypesExternalsAndPatchers[] = {
    TYPE_PLUGIN,
    PLIX_FOURCC('J', 'S', 'O', 'N'), PLIX_FOURCC('p', 'l', 'x', 'b'), kTextType,
    PLIX_FOURCC('K', 'v', 'o', 'X'), PLIX_FOURCC('m', 'P', 'r', 'j'), PLIX_FOURCC('m', 'Z', 'i', 'p'),
    PLIX_FOURCC('m', 'L', 's', 'n'), PLIX_FOURCC('m', 'P', 'a', 'k'),
};
const short kCountExternalsAndPatchers = sizeof kTypesExternalsAndPatchers / sizeof(t_fourcc);
const t_fourcc kTypesExternals[] = {TYPE_PLUGIN};
const short kCountExternals = 1;

bool is_external_type(t_fourcc type)
{
    return std::find(kTypesExternals, kTypesExternals + kCountExternals, type) != kTypesExternals + kCountExternals;
}

symbol *sym_box()
{
    return csym_box;
}

object *thing_of(const char *name)
{
    return gensym(name)->s_thing;
}

bool is_patcher(void *x)
{
    return x && object_classname(x) == csym_jpatcher;
}

void newload_copy_text(char *out, size_t size, const char *text)
{
    std::snprintf(out, size, "%s", text ? text : "");
}

// After "No such object": the first server package listing a bundle of this name among its "externals".
void post_providing_package(object *box, symbol *name)
{
    t_dictionary *packages =
        g_plugins_seams.packages_getserverpackages();
    if (!packages)
        return;
    long count = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys(packages, &count, &keys) != 0 || !keys)
        return;
    std::vector<symbol *> ordered(keys, keys + count);
    dictionary_freekeys(packages, count, keys);
    std::sort(ordered.begin(), ordered.end(),
              [](symbol *a, symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    for (symbol *key : ordered) {
        object *entry = nullptr, *filelist = nullptr;
        if (dictionary_getdictionary(packages, key, &entry) != 0 || !entry)
            continue;
        if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(entry), psym_filelist, &filelist) != 0 ||
            !filelist)
            continue;
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms(reinterpret_cast<t_dictionary *>(filelist), psym_externals, &ac, &av) != 0)
            continue;
        for (long i = 0; i < ac; i++) {
            if (av[i].a_type != A_SYM || !av[i].a_w.w_sym)
                continue;
            std::string file = av[i].a_w.w_sym->s_name;
            size_t dot = file.rfind('.');
            if (dot != std::string::npos)
                file.erase(dot);
            if (file == name->s_name) {
                object_bug(box, "%s: object is available in the %s package", name->s_name, key->s_name);
                return;
            }
        }
    }
}

// The kernel's class loader: the name table's file for the name, found among plug-in bundles and patcher
// files; a bundle is loaded under the object name the table gives for the file. A patcher file makes no class.
long plugins_class_load(symbol *name)
{
    if (!name)
        return -1;
    char file[MAX_PATH_CHARS];
    char mapped[NAMETAB_FILENAME_SIZE];
    nametab_filename(mapped, name);
    newload_copy_text(file, sizeof file, mapped);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(file, &path, &type, kTypesExternalsAndPatchers, kCountExternalsAndPatchers) != 0)
        return -1;
    symbol *objectname = nullptr;
    nametab_objectname(file, &objectname);
    if (!is_external_type(type))
        return -1;
    return external_load(file, path, objectname ? objectname : name);
}

long plugins_stripsuffix(char *name)
{
    if (!name)
        return 0;
    size_t before = std::strlen(name);
    fileformat_stripsuffix(name, kTypesExternals, kCountExternals);
    return std::strlen(name) != before;
}

} // namespace

extern "C" {

void plugins_fill_kernel_seams(void)
{
    g_obex_seams.class_load = plugins_class_load;
    g_obex_seams.stripsuffix = plugins_stripsuffix;
}

long plugins_load_file(const char *name, short path, t_fourcc)
{
    symbol *objectname = nullptr;
    nametab_objectname(name, &objectname);
    return external_load(name, path, objectname);
}

void *auxtable_search(long *found, symbol *name, short ac, atom *av)
{
    long dummy = 0;
    long &f = found ? *found : dummy;
    f = 0;
    if (g_plix_memislow) {
        f = 1;
        return nullptr;
    }
    if (!name)
        return nullptr;
    plixclass *c = class_getifloaded_casefree(sym_box(), name);
    if (!c)
        return nullptr;
    f = 1;
    return object_new_typed(sym_box(), c->c_sym, ac, av);
}

void *auxtable_checkname(const char *filename, short ac, atom *av)
{
    if (!filename || !*filename)
        return nullptr;
    plixclass *c = class_findbyname_casefree(sym_box(), gensym(filename));
    return c ? object_new_typed(sym_box(), c->c_sym, ac, av) : nullptr;
}

symbol *auxtable_checksym(symbol *name)
{
    plixclass *c = name ? class_getifloaded_casefree(sym_box(), name) : nullptr;
    return c ? c->c_sym : nullptr;
}

void *extload(const char *filename, short path, symbol *classname, short ac, atom *av, long)
{
    if (g_plix_memislow || !filename || !classname)
        return nullptr;
    if (external_load(filename, path, classname) != 0)
        return nullptr;
    long found = 0;
    void *x = auxtable_search(&found, classname, ac, av);
    if (x)
        return x;
    if (std::strcmp(filename, classname->s_name) != 0) {
        char bare[MAX_PATH_CHARS];
        newload_copy_text(bare, sizeof bare, filename);
        fileformat_stripsuffix(bare, kTypesExternals, kCountExternals);
        x = auxtable_search(&found, gensym(bare), ac, av);
    }
    return x;
}

void *newload_internal(symbol *name, short ac, atom *av, long setclass)
{
    if (!name)
        return nullptr;
    symbol *patcherbinding = csym_pound_P;
    object *patcher = patcherbinding->s_thing;
    auto done = [&](void *x) {
        patcherbinding->s_thing = patcher;
        return x;
    };

    long found = 0;
    void *x = auxtable_search(&found, name, ac, av);
    if (x || found)
        return done(x);
    if (class_load(name) == 0) {
        x = auxtable_search(&found, name, ac, av);
        if (x || found)
            return done(x);
    }

    char mapped[NAMETAB_FILENAME_SIZE];
    long hasentry = nametab_filename(mapped, name);
    if (hasentry) {
        object *creator = thing_of("#N");
        if (creator && zgetfn(creator, gensym(mapped)))
            return typedmess(creator, gensym(mapped), ac, av);
    }

    char file[MAX_PATH_CHARS];
    newload_copy_text(file, sizeof file, mapped);
    t_fourcc presettype = 0;
    short presetpath = 0;
    loader_getpath(&presettype, &presetpath);
    t_fourcc type = presettype ? presettype : 0;
    short path = 0;
    bool notfound = false;
    if (!presetpath &&
        locatefile_extended(file, &path, &type, kTypesExternalsAndPatchers, kCountExternalsAndPatchers) != 0)
        notfound = true;

    if (!notfound) {
        if (!hasentry && is_external_type(type)) {
            x = auxtable_checkname(file, ac, av);
            if (x)
                return done(x);
        }
        if (presetpath) {
            path = presetpath;
            type = presettype;
            loader_setpath(0, 0);
        }
        if (is_external_type(type))
            return extload(file, path, name, ac, av, 0);
        symbol *kind = nullptr;
        bool reference = type == kTextType && filekind_getname(file, path, &kind) == 0 && kind == csym_reffile;
        if (!reference) {
            x = intload_type(file, path, type, 0, ac, av, 0);
            if (x && setclass && is_patcher(x))
                typedmess(static_cast<object *>(x), psym_setclass, 0, nullptr);
            if (x)
                return done(x);
        }
    }

    object *box = thing_of("#B");
    object_error(box, "%s: %s", name->s_name, str_tr("No such object"));
    post_providing_package(box, name);
    return done(nullptr);
}

void *newload(symbol *name, short ac, atom *av)
{
    void *x = newload_internal(name, ac, av, 1);
    loader_setpath(0, 0);
    return x;
}

} // extern "C"
