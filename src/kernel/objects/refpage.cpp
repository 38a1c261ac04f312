/*
** The search opener (refpage.h). Invariant: the query text is made of the name's percent-encoded bytes only.
*/
#include "kernel/objects/refpage.h"

#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"


std::string classname_querytext(symbol *name)
{
    if (!name || !name->s_name[0])
        return std::string();
    // Every byte but the unreserved ones is encoded: the URL encoder keeps '/', '?' and '&', which would let a
    // name reach past the search into the browser's other routes.
    static const char hex[] = "0123456789ABCDEF";
    std::string query = "#search/";
    for (const char *p = name->s_name; *p; p++) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~')
            query.push_back((char)c);
        else {
            query.push_back('%');
            query.push_back(hex[c >> 4]);
            query.push_back(hex[c & 15]);
        }
    }
    return query;
}

void classname_openquery(symbol *name)
{
    const std::string query = classname_querytext(name);
    if (query.empty())
        return;
    symbol *browser = gensym("unibrowser");
    if (!class_findbyname(csym_nobox, browser)) {
        object_error(nullptr, "openquery: not available yet");
        return;
    }
    atom a;
    atom_setsym(&a, gensym(query.c_str()));
    object_new_typed(csym_nobox, browser, 1, &a);
}
