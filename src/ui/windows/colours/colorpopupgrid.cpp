/*
** The colour picker's palette grid box "sw5" (colorpopupgrid.h).
*/
#include "ui/windows/colours/colorpopupgrid.h"

#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/windows/colours/colorpalettes.h"
#include "ui/windows/colours/colorpopup.h"

#include <cassert>
#include <cmath>
#include <cstddef>

namespace {

// Draws a palette as a grid of swatches in a patcher box and turns clicks into colour picks.
// Messages store the palette and the current colour in the box; grid_paint reads them, and
// grid_mousedown sends the clicked colour out as a notification. Painting numbers the cells row by
// row and colorpopupgrid_cellat gives the same number back for a point, so the two must change
// together. colorpopupgrid_initclass has to run first, since grid_new returns null while
// s_grid_class is unset.
typedef struct _colorgrid {
    t_jbox b;
    t_atom_long rows, columns;
    t_dictionary *palette;   // not owned
    double opacity;
    long infocount;
    atom info[11];
} t_colorgrid;

plixclass *s_grid_class = nullptr;

// The condition behind the asserts: grid_paint divides by both counts, and infocount must stay
// within the eleven slots of info.
bool grid_valid(const t_colorgrid *x)
{
    return x->rows >= 1 && x->columns >= 1 && x->infocount >= 0 && x->infocount <= 11;
}

void grid_fix(t_colorgrid *x)
{
    if (x->rows < 1)
        x->rows = 1;
    if (x->columns < 1)
        x->columns = 1;
}

void *grid_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_grid_class)
        return nullptr;
    auto *x = static_cast<t_colorgrid *>(object_alloc(s_grid_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = &x->b.b_ob;
    // These defaults must come before attr_dictionary_process, so that rows and columns saved in
    // the dictionary replace them.
    x->rows = 3;
    x->columns = 10;
    x->opacity = 100;
    attr_dictionary_process(x, d);
    grid_fix(x);
    jbox_ready(&x->b);
    assert(grid_valid(x));
    return x;
}

void grid_free(t_colorgrid *x)
{
    jbox_free(&x->b);
}

// Compares red, green and blue to within 0.001 and leaves alpha out, so small rounding differences
// or another opacity still match. info must hold at least three atoms.
bool same_colour(const t_jrgba &a, const atom *info)
{
    return std::fabs(a.red - atom_getfloat(info)) < 1e-3 && std::fabs(a.green - atom_getfloat(info + 1)) < 1e-3
           && std::fabs(a.blue - atom_getfloat(info + 2)) < 1e-3;
}

void grid_paint(t_colorgrid *x, object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r{};
    if (!g || jbox_get_rect_for_view(&x->b, view, &r) != PLIX_ERR_NONE)
        return;
    const long n = x->rows * x->columns;
    // With a rect 200 wide and 10 columns cw is 20; k = 13 is then column 3 of row 1, so left is
    // 60 and top is one ch.
    const double cw = r.width / (double)x->columns, ch = r.height / (double)x->rows;
    const long shown = colorpopup_palettesize(x->palette);
    for (long k = 0; k < n; k++) {
        const double left = (double)(k % x->columns) * cw, top = (double)(k / x->columns) * ch;
        t_jrgba c;
        if (k < shown && colorpopup_palettecolor(x->palette, k, &c)) {
            jgraphics_set_source_jrgba(g, &c);
            jgraphics_rectangle(g, left + 1, top + 1, cw - 2, ch - 2);
            jgraphics_fill(g);
            if (x->infocount >= 4 && same_colour(c, x->info)) {
                const t_jrgba frame = {0.1, 0.1, 0.1, 1};
                jgraphics_set_source_jrgba(g, &frame);
                jgraphics_set_line_width(g, 1.5);
                // The 1.5 wide line is centred on its path, so the 0.75 inset makes it cover 0 to
                // 1.5 from the cell's edge and keeps it out of the neighbouring cells.
                jgraphics_rectangle(g, left + 0.75, top + 0.75, cw - 1.5, ch - 1.5);
                jgraphics_stroke(g);
            }
        } else {
            const t_jrgba empty = {0.6, 0.6, 0.6, 1};
            jgraphics_set_source_jrgba(g, &empty);
            jgraphics_set_line_width(g, 1);
            jgraphics_rectangle(g, left + 1.5, top + 1.5, cw - 3, ch - 3);
            jgraphics_stroke(g);
        }
    }
}

void grid_mousedown(t_colorgrid *x, object *view, t_pt pt, long)
{
    t_rect r{};
    if (jbox_get_rect_for_view(&x->b, view, &r) != PLIX_ERR_NONE)
        return;
    // -1 means the point is outside the box. A click on an empty slot has an index but no colour,
    // so the test below drops it.
    const long k = colorpopupgrid_cellat(r.width, r.height, (long)x->rows, (long)x->columns, pt.x, pt.y);
    t_jrgba c;
    if (k < 0 || !colorpopup_palettecolor(x->palette, k, &c))
        return;
    t_colorpopup_pick pick;
    pick.count = 4;
    atom_setfloat(pick.rgba, c.red);
    atom_setfloat(pick.rgba + 1, c.green);
    atom_setfloat(pick.rgba + 2, c.blue);
    atom_setfloat(pick.rgba + 3, c.alpha);
    // pick lives on the stack, so a receiver must copy what it needs before it returns.
    object_notify(x, gensym("colorchosen"), &pick);
}

void grid_palette(t_colorgrid *x, t_dictionary *d)
{
    x->palette = d;
    jbox_redraw(&x->b);
}

// Replaces the whole stored list: 14 atoms are cut to 11, and a negative count or a null array
// stores 0, which removes the mark at the next paint.
void grid_colorinfo(t_colorgrid *x, symbol *, long argc, atom *argv)
{
    x->infocount = argc < 0 || !argv ? 0 : (argc > 11 ? 11 : argc);
    for (long i = 0; i < x->infocount; i++)
        x->info[i] = argv[i];
    assert(grid_valid(x));
    jbox_redraw(&x->b);
}

void grid_float(t_colorgrid *x, double percent)
{
    x->opacity = percent;
}

// The caller owns the returned array. Both results are cleared first, so with nothing stored or a
// failed allocation the caller reads 0 and null.
void grid_getcolorinfo(t_colorgrid *x, t_atom_long, long *ac, atom **av)
{
    if (!ac || !av)
        return;
    *ac = 0;
    *av = nullptr;
    if (x->infocount <= 0)
        return;
    *av = (atom *)sysmem_newptr((t_ptr_size)(sizeof(atom) * (size_t)x->infocount));
    if (!*av)
        return;
    for (long i = 0; i < x->infocount; i++)
        (*av)[i] = x->info[i];
    *ac = x->infocount;
}

// One setter serves both attributes and tells them apart by name. A value below 1 is refused with
// an error and the old count stays.
t_plixerr grid_setcount(t_colorgrid *x, void *attr, long argc, atom *argv)
{
    if (argc < 1 || !argv || atom_getlong(argv) < 1)
        return PLIX_ERR_GENERIC;
    const t_atom_long v = atom_getlong(argv);
    if (attr_getname((t_attr *)attr) == gensym("rows"))
        x->rows = v;
    else
        x->columns = v;
    jbox_redraw(&x->b);
    return PLIX_ERR_NONE;
}

} // namespace

PLIX_EXTERN_C_BEGIN

long colorpopupgrid_cellat(double width, double height, long rows, long columns, double px, double py)
{
    // The range test is written as a negation so that NaN coordinates, for which these comparisons
    // are false, also give -1.
    if (rows < 1 || columns < 1 || width <= 0 || height <= 0 || !(px >= 0 && px < width && py >= 0 && py < height))
        return -1;
    // In a 200 x 60 box with 3 rows and 10 columns the point (75, 25) gives c = 3 and r = 1, so
    // 13. For px just under width the division can round up to columns; c is then held at the last
    // column.
    const long c = (long)(px / (width / (double)columns)), r = (long)(py / (height / (double)rows));
    return r * columns + (c < columns ? c : columns - 1);
}

void colorpopupgrid_initclass(void)
{
    assert(systhread_ismainthread());
    // If another class already has this name, s_grid_class stays null and grid_new makes nothing.
    if (s_grid_class || class_findbyname(csym_box, gensym("sw5")))
        return;
    plixclass *c = class_new("sw5", PLIX_METHOD(grid_new), PLIX_METHOD(grid_free), (long)sizeof(t_colorgrid), nullptr,
                             A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(grid_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(grid_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(grid_palette), "palette", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(grid_colorinfo), "colorinfo", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(grid_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(grid_getcolorinfo), "getcolorinfo", A_CANT, 0);
    class_addattr(c, attr_offset_new("rows", csym_long, 0, nullptr, PLIX_METHOD(grid_setcount),
                                     (long)offsetof(t_colorgrid, rows)));
    class_addattr(c, attr_offset_new("columns", csym_long, 0, nullptr, PLIX_METHOD(grid_setcount),
                                     (long)offsetof(t_colorgrid, columns)));
    class_register(csym_box, c);
    s_grid_class = c;
}

PLIX_EXTERN_C_END
