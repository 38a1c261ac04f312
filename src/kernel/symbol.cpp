/*
** The symbol table: names are interned once and kept for the whole run.
*/
#include "kernel/symbol.h"
#include "kernel/atom.h"

#include <cstdio>

#include <mutex>
#include <string>
#include <unordered_map>

namespace {

std::mutex &table_mutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<std::string, symbol *> &table()
{
    static auto *t = new std::unordered_map<std::string, symbol *>();
    return *t;
}

} // namespace

extern "C" {

void mess_init(void)
{
    gensym("");
}

symbol *gensym(const char *s)
{
    if (!s)
        s = "";
    std::lock_guard<std::mutex> lock(table_mutex());
    auto it = table().find(s);
    if (it != table().end())
        return it->second;
    auto *sym = new symbol;
    auto inserted = table().emplace(s, sym).first;
    sym->s_name = const_cast<char *>(inserted->first.c_str());
    sym->s_thing = nullptr;
    return sym;
}

symbol *getdollsym(symbol *s, t_atom_long argc, const atom *argv)
{
    if (!s || argc <= 0 || !argv)
        return nullptr;
    const char *name = s->s_name;
    if (name[0] < '0' || name[0] > '9')
        return nullptr;
    t_atom_long d = name[0] - '0';
    if (d >= argc) // element d must exist
        return nullptr;
    char buf[1024];
    std::snprintf(buf, sizeof buf, "%s%s", atom_string(&argv[d]), name + 1);
    return gensym(buf);
}

} // extern "C"
