/*
** The about box's stand-in box classes (see AboutStandIns.h). One record serves the four: each class reads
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
#include "kernel/ports/outlet.h"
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

enum Kind { kComment, kTextbutton, kMessage, kSvgcolor };

typedef struct _aboutstandin {
    t_jbox b;
    t_outlet *outlet;       // textbutton: the click's bang
    symbol *text;
    double textcolor[4];
    double bgcolor[4];
    double color[4];        // textbutton: the face
    double selectioncolor[4];
    symbol *filename;       // svgcolor
    t_atom_long draggable;
    t_atom_long freesize;
    t_jsvg *svg;            // svgcolor: loaded on first paint
    char pressed;
    char kind;
} t_aboutstandin;

plixclass *s_classes[4];
const char *const kNames[4] = {"comment", "textbutton", "message", "svgcolor"};

t_jrgba rgba(const double c[4])
{
    return t_jrgba{c[0], c[1], c[2], c[3]};
}

void set4(double out[4], double r, double g, double b, double a)
{
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

void *standin_new(Kind kind, symbol *, long argc, atom *argv)
{
    auto *x = (t_aboutstandin *)object_alloc(s_classes[kind]);
    if (!x)
        return nullptr;
    x->kind = (char)kind;
    // The message box has an inlet (its first, the object itself) for the button's cord.
    const long flags = JBOX_FONTATTR | (kind == kTextbutton ? 0 : JBOX_NODRAWBOX) |
                       (kind == kMessage ? JBOX_DRAWFIRSTIN : 0);
    if (jbox_new(&x->b, flags, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->text = csym_emptyname;
    x->filename = csym_emptyname;
    set4(x->textcolor, 0, 0, 0, 1);
    set4(x->bgcolor, 1, 1, 1, 0);
    set4(x->color, 0.8, 0.8, 0.8, 1);
    set4(x->selectioncolor, 0.5, 0.5, 0.5, 1);
    if (kind == kTextbutton)
        x->outlet = outlet_new(x, nullptr);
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

void *comment_new(symbol *s, long argc, atom *argv) { return standin_new(kComment, s, argc, argv); }
void *textbutton_new(symbol *s, long argc, atom *argv) { return standin_new(kTextbutton, s, argc, argv); }
void *message_new(symbol *s, long argc, atom *argv) { return standin_new(kMessage, s, argc, argv); }
void *svgcolor_new(symbol *s, long argc, atom *argv) { return standin_new(kSvgcolor, s, argc, argv); }

void standin_free(t_aboutstandin *x)
{
    jbox_free(&x->b);
    if (x->svg)
        jsvg_destroy(x->svg);
    x->svg = nullptr;
}

void draw_text(t_aboutstandin *x, t_jgraphics *g, double left, double top)
{
    symbol *font = jbox_get_fontname(&x->b);
    jgraphics_select_font_face(g, font && font->s_name[0] ? font->s_name : "Arial", 0, 0);
    const double size = jbox_get_fontsize(&x->b);
    jgraphics_set_font_size(g, size > 0 ? size : 11);
    const t_jrgba tc = rgba(x->textcolor);
    jgraphics_set_source_jrgba(g, &tc);
    jgraphics_move_to(g, left, top + (size > 0 ? size : 11));
    jgraphics_show_text(g, x->text ? x->text->s_name : "");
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
    const t_jrgba bg = rgba(x->kind == kTextbutton ? (x->pressed ? x->selectioncolor : x->color) : x->bgcolor);
    if (bg.alpha > 0) {
        jgraphics_rectangle(g, 0, 0, r.width, r.height);
        jgraphics_set_source_jrgba(g, &bg);
        jgraphics_fill(g);
    }
    draw_text(x, g, x->kind == kTextbutton ? 6 : 2, x->kind == kTextbutton ? 3 : 0);
}

void standin_mousedown(t_aboutstandin *x, object *, t_pt, long)
{
    if (x->kind != kTextbutton)
        return;
    x->pressed = 1;
    jbox_redraw(&x->b);
}

void standin_mouseup(t_aboutstandin *x, object *, t_pt, long)
{
    if (x->kind != kTextbutton || !x->pressed)
        return;
    x->pressed = 0;
    jbox_redraw(&x->b);
    outlet_bang(x->outlet);
}

void standin_bang(t_aboutstandin *x)
{
    if (x->kind == kMessage && x->text)
        aboutstandins_sendtext(x->text->s_name);
    else if (x->kind == kTextbutton)
        outlet_bang(x->outlet);
}

void add_colour(plixclass *c, const char *name, long offset)
{
    if (object *a = attr_offset_array_new(name, csym_float64, 4, 0, nullptr, nullptr, 0, offset))
        class_addattr(c, a);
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
    class_addmethod(c, PLIX_METHOD(standin_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(standin_mouseup), "mouseup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(standin_bang), "bang", 0);
    class_addattr(c, attr_offset_new("text", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_aboutstandin, text)));
    class_addattr(c, attr_offset_new("filename", csym_symbol, 0, nullptr, nullptr,
                                     (long)offsetof(t_aboutstandin, filename)));
    class_addattr(c, attr_offset_new("draggable", csym_long, 0, nullptr, nullptr,
                                     (long)offsetof(t_aboutstandin, draggable)));
    class_addattr(c, attr_offset_new("freesize", csym_long, 0, nullptr, nullptr,
                                     (long)offsetof(t_aboutstandin, freesize)));
    add_colour(c, "textcolor", (long)offsetof(t_aboutstandin, textcolor));
    add_colour(c, "bgcolor", (long)offsetof(t_aboutstandin, bgcolor));
    add_colour(c, "color", (long)offsetof(t_aboutstandin, color));
    add_colour(c, "selectioncolor", (long)offsetof(t_aboutstandin, selectioncolor));
    class_register(csym_box, c);
    s_classes[kind] = c;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void aboutstandins_register(void)
{
    assert(systhread_ismainthread());
    make_class(kComment, PLIX_METHOD(comment_new));
    make_class(kTextbutton, PLIX_METHOD(textbutton_new));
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
