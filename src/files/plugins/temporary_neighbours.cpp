/*
** TEMPORARY, delete once the loaders' and the name table's branches are merged: stand-ins with their
** documented "nothing" answers (no abstraction loads, an empty name table, no file kinds) and the loader's
** one-shot preset, so creation by name links and runs until the real modules are on this branch.
*/
#include "files/files.h"
#include "files/plugins/temporary_neighbours.h"
#include "kernel/symbols/symbol.h"

#include <cstdio>
#include <map>
#include <string>

namespace {
t_fourcc g_presettype = 0;
short g_presetpath = 0;
std::map<symbol *, symbol *> &entries()
{
    static std::map<symbol *, symbol *> m;
    return m;
}
} // namespace

extern "C" {

void *intload_type(const char *, short, t_fourcc, long, short, atom *, long)
{
    return nullptr;
}

void loader_setpath(t_fourcc type, short path)
{
    g_presettype = type;
    g_presetpath = path;
}

void loader_getpath(t_fourcc *type, short *path)
{
    if (type)
        *type = g_presettype;
    if (path)
        *path = g_presetpath;
}

void nametab_add(symbol *objectname, symbol *filename, symbol *, long)
{
    if (objectname && filename)
        entries()[objectname] = filename;
}

long nametab_filename(char *out, symbol *objectname)
{
    auto it = entries().find(objectname);
    std::snprintf(out, NAMETAB_FILENAME_SIZE, "%s",
                  it != entries().end() ? it->second->s_name : objectname ? objectname->s_name : "");
    return it != entries().end();
}

long nametab_objectname(const char *filename, symbol **objectname)
{
    auto strip = [](const char *name) {
        char bare[NAMETAB_FILENAME_SIZE];
        std::snprintf(bare, sizeof bare, "%s", name ? name : "");
        const t_fourcc types[] = {PLIX_FOURCC('i', 'L', 'a', 'X'), PLIX_FOURCC('p', 'l', 'x', 'b'),
                                  PLIX_FOURCC('T', 'E', 'X', 'T')};
        fileformat_stripsuffix(bare, types, 3);
        return gensym(bare);
    };
    symbol *bare = strip(filename);
    for (auto &e : entries())
        if (strip(e.second->s_name) == bare) {
            *objectname = e.first;
            return 1;
        }
    *objectname = bare;
    return 0;
}

t_plixerr filekind_getname(const char *name, short path, symbol **out)
{
    (void)name;
    (void)path;
    *out = gensym("file");
    return -1;
}

} // extern "C"
