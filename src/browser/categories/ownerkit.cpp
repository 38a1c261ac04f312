/*
** The category owners' shared pieces (see ownerkit.h).
*/
#include "browser/categories/ownerkit.h"

#include "data/translate/translate.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstring>

t_dictionary *ownerkit_tabs(bool all, const std::vector<symbol *> &names, const char *owner, bool *said)
{
    t_dictionary *d = dictionary_new();
    t_atomarray *tabs = atomarray_new(0, nullptr);
    if (!d || !tabs) {
        if (d)
            object_free(d);
        if (tabs)
            object_free(tabs);
        return nullptr;
    }
    atomarray_flags(tabs, ATOMARRAY_FLAG_FREECHILDREN);
    long count = 0;
    auto add = [&](symbol *label) {
        t_dictionary *tab = dictionary_new();
        if (!tab)
            return;
        dictionary_appendsym(tab, gensym("label"), label);
        atom a;
        atom_setobj(&a, tab);
        atomarray_appendatom(tabs, &a);
        count++;
    };
    if (all)
        add(gensym_tr("All"));
    size_t i = 0;
    for (; i < names.size() && count < OWNERKIT_MAXTABS; i++)
        add(names[i]);
    if (i < names.size() && said && !*said) {
        *said = true;
        error("%s: %ld categories left out of the tabs (at most %d tabs)", owner, (long)(names.size() - i),
              OWNERKIT_MAXTABS);
    }
    assert(count <= OWNERKIT_MAXTABS);
    dictionary_appendatomarray(d, gensym("tabs"), (object *)tabs);
    dictionary_appendlong(d, gensym("defaultvalue"), 0);
    return d;
}

t_dictionary *ownerkit_category(symbol *name)
{
    t_dictionary *d = dictionary_new();
    if (d && name)
        dictionary_appendsym(d, gensym("category"), name);
    return d;
}

symbol *ownerkit_getcategory(t_dictionary *d)
{
    symbol *s = nullptr;
    if (!d || dictionary_getsym(d, gensym("category"), &s) != 0 || !s)
        return gensym("");
    return s;
}

std::string ownerkit_cutlastdot(const char *name)
{
    if (!name)
        return "";
    const char *dot = std::strrchr(name, '.');
    return dot ? std::string(name, (size_t)(dot - name)) : std::string(name);
}

std::string ownerkit_cutat(const char *name, const char *mark)
{
    if (!name)
        return "";
    const char *at = std::strstr(name, mark);
    return at ? std::string(name, (size_t)(at - name)) : std::string(name);
}

std::string ownerkit_escape(const char *text)
{
    std::string out;
    for (const char *p = text ? text : ""; *p; p++) {
        if (*p == '&')
            out += "&amp;";
        else if (*p == '<')
            out += "&lt;";
        else if (*p == '>')
            out += "&gt;";
        else
            out += *p;
    }
    return out;
}

std::string ownerkit_text(t_dictionary *d, const char *key, const char *def)
{
    if (!d)
        return def;
    const char *s = nullptr;
    if (dictionary_getstring(d, gensym(key), &s) == 0 && s)
        return s;
    symbol *sym = nullptr;
    if (dictionary_getsym(d, gensym(key), &sym) == 0 && sym)
        return sym->s_name;
    return def;
}

t_dictionary *ownerkit_metadata(t_dictionary *row)
{
    t_dictionary *m = nullptr;
    if (!row || dictionary_getdictionary(row, gensym("metadata"), (object **)&m) != 0)
        return nullptr;
    return m;
}
