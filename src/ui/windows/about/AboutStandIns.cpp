/*
** The about box's stand-in box class "message" (see AboutStandIns.h); it draws nothing. The picture is the
** real "svgcolor" class's, registered here when start-up has not made it yet.
*/
#include "ui/windows/about/AboutStandIns.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/windows/buttons/svgcolor.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <string>

namespace {

// Provides a minimal box class that keeps a text and, on a bang, sends the messages written in it
// to named receivers. Registration comes first, as it fills the class slot that standin_new
// allocates from. A new box takes its text from its dictionary, and standin_bang later hands that
// text to aboutstandins_sendtext, which splits it at the semicolons, parses each piece into atoms
// and dispatches it.
enum Kind { kMessage };

// The box record must stay first, because a pointer to the whole struct is also used as the object
// pointer.
typedef struct _aboutstandin {
    t_jbox b;
    symbol *text;
    char kind;
} t_aboutstandin;

plixclass *s_classes[1];
const char *const kNames[1] = {"message"};

void *standin_new(Kind kind, symbol *, long argc, atom *argv)
{
    auto *x = (t_aboutstandin *)object_alloc(s_classes[kind]);
    if (!x)
        return nullptr;
    x->kind = (char)kind;
    // The message box has an inlet (its first, the object itself) for the button's cord.
    const long flags = JBOX_FONTATTR | JBOX_NODRAWBOX | (kind == kMessage ? JBOX_DRAWFIRSTIN : 0);
    if (jbox_new(&x->b, flags, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->text = csym_emptyname;
    // The search for the dictionary skips argument 0. The default text is set before this step so
    // that a "text" attribute in the dictionary replaces it, and jbox_ready waits until the
    // attributes are in.
    if (t_dictionary *d = argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr)
        attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void *message_new(symbol *s, long argc, atom *argv) { return standin_new(kMessage, s, argc, argv); }

void standin_free(t_aboutstandin *x)
{
    jbox_free(&x->b);
}

void standin_bang(t_aboutstandin *x)
{
    if (x->kind == kMessage && x->text)
        aboutstandins_sendtext(x->text->s_name);
}

void make_class(Kind kind, method fn)
{
    symbol *name = gensym(kNames[kind]);
    if (class_findbyname(csym_box, name))
        return;   // the real class is there
    plixclass *c = class_new(kNames[kind], fn, PLIX_METHOD(standin_free), (long)sizeof(t_aboutstandin), nullptr,
                             A_GIMME, 0);
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, PLIX_METHOD(standin_bang), "bang", 0);
    class_addattr(c, attr_offset_new("text", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_aboutstandin, text)));
    class_register(csym_box, c);
    s_classes[kind] = c;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void aboutstandins_register(void)
{
    assert(systhread_ismainthread());
    make_class(kMessage, PLIX_METHOD(message_new));
    svgcolor_initclass();   // the picture is the real SVG button's
}

long aboutstandins_sendtext(const char *text)
{
    if (!text)
        return 0;
    long sent = 0;
    const std::string all(text);
    size_t at = all.find(';');
    while (at != std::string::npos) {
        const size_t next = all.find(';', at + 1);
        // A segment runs to the next semicolon or to the end: "a;b c 1;d e" gives "b c 1" and "d
        // e".
        const std::string segment = all.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        // Moved on before parsing, so the continue below cannot meet the same segment again.
        at = next;
        long ac = 0;
        atom *av = nullptr;
        // A segment must start with two symbols, receiver and message. An empty or shorter one is
        // skipped, and its atoms are freed if there are any.
        if (atom_setparse(&ac, &av, segment.c_str()) != 0 || ac < 2 || atom_gettype(av) != A_SYM ||
            atom_gettype(av + 1) != A_SYM) {
            if (av)
                sysmem_freeptr(av);
            continue;
        }
        // A receiver symbol bound to no object is passed over and not counted.
        if (object *to = (object *)atom_getsym(av)->s_thing) {
            object_method_typed(to, atom_getsym(av + 1), ac - 2, av + 2, nullptr);
            ++sent;
        }
        sysmem_freeptr(av);
    }
    return sent;
}

PLIX_EXTERN_C_END
