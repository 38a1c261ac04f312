/*
** Which patcher messages build a patcher in the older text form: making boxes and cords, hiding, naming and
** fastening them, colouring cords, the lock and font settings and the end of a build. Pasted text and
** prototype texts may send a patcher these and nothing else, so text copied from anywhere cannot save,
** close, show or script the patcher it is pasted into. Invariant: a name is in at most one of the tables.
*/
#include "patcher/legacy/legacy.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <cstring>
#include <mutex>

namespace {

// The box kinds of the older text form; "hidden" takes one of these as its first atom.
const char *const k_boxmakers[] = {"button", "toggle", "slider", "message", "newobj", "newex", "comment",
                                   "number", "flonum", "inlet",  "outlet",  "user",   "bpatcher", "vpicture",
                                   "preset"};
// The other lines the form writes while building.
const char *const k_building[] = {"connect", "fasten", "objectname", "lcolor", "pop", "background",
                                  "noclick", "origin", "setbglock"};
// The "window" lines of a build: the font, the line count and the clipboard's own details.
const char *const k_window[] = {"setfont", "linecount", "clipboard"};

template <size_t N>
bool named_in(const char *const (&table)[N], const atom *a)
{
    if (!a || a->a_type != A_SYM || !a->a_w.w_sym)
        return false;
    for (const char *name : table)
        if (std::strcmp(name, a->a_w.w_sym->s_name) == 0)
            return true;
    return false;
}

void sink_anything(object *, symbol *, long, atom *) {}

} // namespace

PLIX_EXTERN_C_BEGIN

object *jpatcher_legacy_sink(void)
{
    static object *s_sink = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("protoxxx", nullptr, nullptr, (long)sizeof(object), nullptr, 0);
        if (!c)
            return;
        class_addmethod(c, PLIX_METHOD(sink_anything), "anything", A_GIMME, 0);
        s_sink = (object *)object_alloc(c);
    });
    return s_sink;
}

long jpatcher_legacy_isboxmaker(symbol *s)
{
    atom a;
    atom_setsym(&a, s);
    return s && named_in(k_boxmakers, &a) ? 1 : 0;
}

long jpatcher_legacy_isbuildingmessage(symbol *s, long argc, const atom *argv)
{
    if (!s)
        return 0;
    if (jpatcher_legacy_isboxmaker(s))
        return 1;
    atom a;
    atom_setsym(&a, s);
    const atom *first = argc > 0 ? argv : nullptr;
    if (std::strcmp(s->s_name, "hidden") == 0)
        return first && first->a_type == A_SYM && jpatcher_legacy_isboxmaker(first->a_w.w_sym) ? 1 : 0;
    if (std::strcmp(s->s_name, "window") == 0)
        return named_in(k_window, first) ? 1 : 0;
    return named_in(k_building, &a) ? 1 : 0;
}

PLIX_EXTERN_C_END
