/*
** The font-name map: the active map, in which substitutions are looked up, and the save list, which only
** collects pairs for saving. The active map holds at most one record per font name (an index by name keeps
** look-ups constant time); the save list keeps every pair given, in order.
*/
#include "graphics/fonts/fontinfo.h"

#include <cassert>
#include <unordered_map>
#include <vector>

namespace {

struct maprecord {
    symbol *name;
    symbol *mapped;
    long long generic;
};

struct fontmaps {
    std::vector<maprecord> active;
    std::unordered_map<symbol *, size_t> index;   // name -> position in active
    std::vector<maprecord> save;
};

fontmaps *s_maps = nullptr;

fontmaps &maps()
{
    if (!s_maps)
        s_maps = new fontmaps;   // lives for the process
    return *s_maps;
}

void add_active(symbol *name, symbol *mapped, long long generic)
{
    if (!name || !mapped)
        return;
    fontmaps &m = maps();
    auto found = m.index.find(name);
    if (found != m.index.end()) {
        m.active[found->second].mapped = mapped;   // the mark stays
    } else {
        m.index.emplace(name, m.active.size());
        m.active.push_back({name, mapped, generic});
    }
    assert(m.index.size() == m.active.size());
}

void add_save(symbol *name, symbol *mapped, long long generic)
{
    if (name && mapped)
        maps().save.push_back({name, mapped, generic});
}

} // namespace

extern "C" {

void fontmap_init(void)
{
    maps();
}

void fontmap_add(symbol *name, symbol *mapped)
{
    add_active(name, mapped, 0);
}

void fontmap_addgeneric(symbol *name, symbol *mapped)
{
    add_active(name, mapped, 1);
}

void fontmap_addsave(symbol *name, symbol *mapped)
{
    add_save(name, mapped, 0);
}

void fontmap_addsavegeneric(symbol *name, symbol *mapped)
{
    add_save(name, mapped, 1);
}

symbol *fontmap_getmapping(symbol *name, long *found)
{
    if (s_maps && name) {
        auto it = s_maps->index.find(name);
        if (it != s_maps->index.end()) {
            if (found)
                *found = 1;
            return s_maps->active[it->second].mapped;
        }
    }
    if (found)
        *found = 0;
    return name;
}

long fontmap_getentry(long list, long index, symbol **name, symbol **mapped, long *generic)
{
    if (!s_maps || (list != 0 && list != 1))
        return 0;
    const std::vector<maprecord> &v = list == 0 ? s_maps->active : s_maps->save;
    if (index < 0 || static_cast<size_t>(index) >= v.size())
        return 0;
    const maprecord &r = v[static_cast<size_t>(index)];
    if (name)
        *name = r.name;
    if (mapped)
        *mapped = r.mapped;
    if (generic)
        *generic = static_cast<long>(r.generic);
    return 1;
}

} // extern "C"
