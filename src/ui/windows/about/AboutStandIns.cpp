/*
** The about box's stand-in box classes (see AboutStandIns.h). One record serves the two: each class reads
** only its own fields. Painting goes through the view's drawing context; nothing is cached but the picture.
*/
#include "ui/windows/about/AboutStandIns.h"

#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/paths/jpath.h"
#include "graphics/svg/jsvg.h"
#include "graphics/text/jtextlayout.h"
#include "files/files.h"
#include "files/search/search.h"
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

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <string>

namespace {

enum Kind { kMessage, kSvgcolor };

typedef struct _aboutstandin {
    t_jbox b;
    symbol *text;
    symbol *filename;       // svgcolor
    t_atom_long draggable;
    t_atom_long freesize;
    t_jsvg *svg;            // svgcolor: loaded on first paint
    char kind;
} t_aboutstandin;

plixclass *s_classes[2];
const char *const kNames[2] = {"message", "svgcolor"};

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
    x->filename = csym_emptyname;
    if (t_dictionary *d = argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr)
        attr_dictionary_process(x, d);
    if (kind == kSvgcolor) {
        // The picture is the ground the other boxes sit on, and clicks go through it to them.
        x->b.b_background = 1;
        x->b.b_ignoreclick = 1;
    }
    jbox_ready(&x->b);
    return x;
}

void *message_new(symbol *s, long argc, atom *argv) { return standin_new(kMessage, s, argc, argv); }
void *svgcolor_new(symbol *s, long argc, atom *argv) { return standin_new(kSvgcolor, s, argc, argv); }

void standin_free(t_aboutstandin *x)
{
    jbox_free(&x->b);
    if (x->svg)
        jsvg_destroy(x->svg);
    x->svg = nullptr;
}

void standin_paint(t_aboutstandin *x, object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g || x->kind == kMessage)
        return;
    t_rect r{};
    jbox_get_rect_for_view(&x->b, view, &r);
    if (x->kind == kSvgcolor) {
        if (!x->svg && x->filename && x->filename->s_name[0]) {
            char name[MAX_PATH_CHARS];
            short path = 0;
            t_fourcc type = 0;
            std::snprintf(name, sizeof name, "%s", x->filename->s_name);
            if (locatefile_extended(name, &path, &type, nullptr, 0) == 0)
                x->svg = jsvg_create_from_file(name, path);
        }
        if (x->svg) {
            double w = 0, h = 0;
            jsvg_get_size(x->svg, &w, &h);
            if (w > 0 && h > 0)
                jgraphics_scale(g, r.width / w, r.height / h);
            jsvg_render(x->svg, g);
        } else {
            // No picture found: a dark ground, so the light texts drawn over it stay readable.
            const t_jrgba ground{0.16, 0.16, 0.17, 1};
            jgraphics_rectangle(g, 0, 0, r.width, r.height);
            jgraphics_set_source_jrgba(g, &ground);
            jgraphics_fill(g);
        }
        return;
    }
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
    class_addmethod(c, PLIX_METHOD(standin_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(standin_bang), "bang", 0);
    class_addattr(c, attr_offset_new("text", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_aboutstandin, text)));
    class_addattr(c, attr_offset_new("filename", csym_symbol, 0, nullptr, nullptr,
                                     (long)offsetof(t_aboutstandin, filename)));
    class_addattr(c, attr_offset_new("draggable", csym_long, 0, nullptr, nullptr,
                                     (long)offsetof(t_aboutstandin, draggable)));
    class_addattr(c, attr_offset_new("freesize", csym_long, 0, nullptr, nullptr,
                                     (long)offsetof(t_aboutstandin, freesize)));
    class_register(csym_box, c);
    s_classes[kind] = c;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void aboutstandins_register(void)
{
    assert(systhread_ismainthread());
    make_class(kMessage, PLIX_METHOD(message_new));
    make_class(kSvgcolor, PLIX_METHOD(svgcolor_new));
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
        const std::string segment = all.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        at = next;
        long ac = 0;
        atom *av = nullptr;
        if (atom_setparse(&ac, &av, segment.c_str()) != 0 || ac < 2 || atom_gettype(av) != A_SYM ||
            atom_gettype(av + 1) != A_SYM) {
            if (av)
                sysmem_freeptr(av);
            continue;
        }
        if (object *to = (object *)atom_getsym(av)->s_thing) {
            object_method_typed(to, atom_getsym(av + 1), ac - 2, av + 2, nullptr);
            ++sent;
        }
        sysmem_freeptr(av);
    }
    return sent;
}

PLIX_EXTERN_C_END
