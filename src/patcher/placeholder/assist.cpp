/*
** Assistance texts: what the pointer shows over an inlet or outlet. The object's own "assist" method writes
** into a private buffer four times ASSIST_TEXT_SIZE, so a method that writes a little past the usual size does
** not reach past what the caller holds; every text handed out is cut to ASSIST_TEXT_SIZE. Main thread.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/placeholder/placeholder.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

typedef void (*assist_fn)(object *o, t_jbox *b, long kind, long n, char *text);
typedef void (*inletinfo_fn)(object *o, t_jbox *b, long n, char *info);

const char *name_of(symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

void put(char *text, const std::string &s)
{
    std::snprintf(text, ASSIST_TEXT_SIZE, "%s", s.c_str());
}

/* "ft" or "in" followed by a digit: the numbered inlets' own methods. */
bool numbered_inlet_method(const char *name)
{
    return (std::strncmp(name, "ft", 2) == 0 || std::strncmp(name, "in", 2) == 0) &&
           std::isdigit(static_cast<unsigned char>(name[2]));
}

/* Up to four message names of o's class joined by ",", then "..." when there were four or more. */
std::string message_names(object *o)
{
    plixclass *c = o ? object_class(o) : nullptr;
    if (!c || !c->c_messlist)
        return "";
    std::string list;
    long found = 0;
    for (long i = 1; i < c->c_messcount && found < 4; i++) {
        const messlist &m = c->c_messlist[i];
        if (!m.m_sym || !m.m_fun || m.m_type[0] == A_CANT)
            continue;
        const char *name = m.m_sym->s_name;
        if (!std::strcmp(name, "preset") || numbered_inlet_method(name))
            continue;
        if (found++)
            list += ",";
        list += name;
    }
    if (found == 4)
        list += "...";
    return list;
}

std::string type_part(symbol *type)
{
    return type && type->s_name[0] ? std::string("(") + type->s_name + ")" : std::string();
}

} // namespace

extern "C" {

void assist_getstring(t_jbox *b, long kind, long n, char *text, char *inletinfo)
{
    if (!b || !text || !b->b_firstin)
        return;
    object *o = b->b_firstin;
    const char *d = name_of(jbox_getdescription(b));
    const char *name = name_of(b->b_varname);
    if (method m = zgetfn(o, csym_assist)) {
        std::string head = *d && *name ? std::string(d) + " (" + name + "): " : *d ? std::string(d) + ": " : "";
        char own[4 * ASSIST_TEXT_SIZE] = "";
        reinterpret_cast<assist_fn>(reinterpret_cast<void (*)(void)>(m))(o, b, kind, n, own);
        own[sizeof own - 1] = 0;
        put(text, head + own);
        if (kind == 1 && inletinfo) {
            *inletinfo = 0;
            if (method f = zgetfn(o, csym_inletinfo))
                reinterpret_cast<inletinfo_fn>(reinterpret_cast<void (*)(void)>(f))(o, b, n, inletinfo);
        }
        return;
    }
    std::string prefix = *name ? std::string("(") + name + ") " : "";
    std::string out;
    if (kind == 1) {
        if (n > 0) {
            auto *in = static_cast<t_inlet *>(inlet_nth(o, n));
            out = std::string(d) + " " + prefix + "inlet " + std::to_string(n + 1) + " " +
                  type_part(in ? in->i_type : nullptr);
        } else if (object_classname_compare(o, csym_jpatcher)) {
            out = std::string(d) + " " + prefix + "inlet 1";
        } else {
            std::string names = message_names(o);
            out = std::string(d) + " " + prefix + "inlet 1" + (names.empty() ? "" : " (" + names + ")");
        }
    } else if (kind == 2 && *d) {
        t_outlet *ou = n >= 0 ? outlet_nth(o, n) : nullptr;
        out = std::string(d) + " " + prefix + "outlet " + std::to_string(n + 1) + " " +
              type_part(ou ? ou->o_type : nullptr);
    }
    put(text, out);
    if (inletinfo)
        *inletinfo = 0;
}

char assist_inletiscold(t_jbox *b, long n)
{
    if (!b || !b->b_firstin)
        return 0;
    object *o = b->b_firstin;
    // As assist_getstring: only an object that answers assistance itself says which inlets are cold.
    method f = zgetfn(o, csym_assist) ? zgetfn(o, csym_inletinfo) : nullptr;
    if (!f)
        return 0;
    char info = 0;
    reinterpret_cast<inletinfo_fn>(reinterpret_cast<void (*)(void)>(f))(o, b, n, &info);
    return info;
}

void jpatcher_assist(t_jpatcher *, void *, long, long, char *) {}

void jpatcher_inletinfo(t_jpatcher *, void *, long, char *) {}

} // extern "C"
