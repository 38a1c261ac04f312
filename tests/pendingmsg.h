// Messages whose feature is not built yet: a class either leaves them unregistered (the kernel then says it
// does not understand them) or answers each with one line "<message>: not available yet". Sends a message as
// its class declares it and returns everything it posted.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"
#include "repofiles.h"

/* What x posts when it gets the message as declared: an internal message as a raw call with null
** arguments, any other as a typed message with one plain value per required argument (1, 1.5, "x").
** "<unregistered>" when x has no such method. */
inline std::string posted_by(object *x, const char *selector)
{
    symbol *s = gensym(selector);
    messlist *m = object_mess(x, s);
    if (!m || m->m_sym != s || !m->m_fun)
        return "<unregistered>";
    PostCapture cap;
    std::vector<atom> args;
    atom rv;
    atom_setlong(&rv, 0);
    if (m->m_type[0] == A_CANT) {
        object_method(x, s);
    } else {
        for (int i = 0; i < MSG_MAXARG && m->m_type[i]; i++) {
            atom a;
            switch (m->m_type[i]) {
            case A_LONG: atom_setlong(&a, 1); break;
            case A_FLOAT: atom_setfloat(&a, 1.5); break;
            case A_SYM: atom_setsym(&a, gensym("x")); break;
            case A_OBJ: atom_setobj(&a, nullptr); break;
            default: continue;   // optional arguments and lists: none given
            }
            args.push_back(a);
        }
        object_method_typed(x, s, (long)args.size(), args.empty() ? nullptr : args.data(), &rv);
    }
    return cap.text();
}

/* The one line a message whose feature is not built yet posts. */
inline std::string not_available_line(const char *selector)
{
    return std::string("error: ") + selector + ": not available yet\n";
}

/* The selectors (column selector_col, counting from 0) of the rows of a tab-separated message table file whose
** handler cell (column handler_col) marks the message pending ("pending" or "pending-err"); in table order. */
inline std::vector<std::string> pending_selectors(const char *table, size_t selector_col, size_t handler_col)
{
    std::vector<std::string> out;
    for (const std::vector<std::string> &cells : tsv_rows(table))
        if (cells.size() > handler_col && cells[handler_col].rfind("pending", 0) == 0)
            out.push_back(cells[selector_col]);
    return out;
}
