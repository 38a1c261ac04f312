/*
** The symbol table: names are interned once and kept for the whole run.
*/
#include "kernel/symbol.h"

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

} // extern "C"
