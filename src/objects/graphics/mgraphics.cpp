/*
** "mgraphics": the drawing interface as messages. A message of the drawing table names a drawing call without
** its "jgraphics_" prefix; its numbers become doubles (non-finite and extreme values as 0), optionally mapped
** from the relative coordinates (-A..+A across, +1..-1 down, A = W / H), and go to the call on the bound
** context. The other messages answer what the drawing calls give back through the result atom, as new
** objects the caller owns (atom arrays, patterns, paths).
** Invariants: the table is filled once, at class set-up, and never changes; no message passes a null context
** to the drawing interface; temporaries made for a surface argument are released before the message returns.
** Main thread only.
*/
#include "objects/graphics/mgraphics.h"
#include "objects/graphics/mgraphics_private.h"

#include "files/search/search.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/patterns/jfill.h"
#include "graphics/patterns/jpattern.h"
#include "graphics/surface/jsurface.h"
#include "graphics/text/jtextlayout.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <algorithm>

namespace {

// Turns each drawing message into one call through a name lookup: class set-up enters every table
// record under its interned name, and mgraphics_dispatch finds the record again by the symbol it
// was sent with. Dispatch checks the argument count and the context once for the whole table, so
// the handlers rely on it and do not check again. Plain numeric calls receive an array of doubles,
// rescaled first by mgraphics_map_args when relative coordinates are on; handlers read their atoms
// themselves. The frame functions and the surface argument functions are shared with the
// companions' side, and so are the interned symbols.
plixclass *s_mgraphics_class = nullptr;
// Filled by mgraphics_make_syms before the class is made. Words and class names are compared with
// these by address, which works because interning gives one symbol per name.
t_mgraphics_syms s_mgraphics_syms;

/* ---------------------------------------------------------------- the drawing table */

using mgraphics_call = void (*)(t_jgraphics *, const double *);
using mgraphics_handler = void (*)(t_mgraphics *, symbol *, long, atom *);

// One message of the table. map, when set, says per argument how the relative coordinates change it: 'x' and
// 'y' a point's coordinates, 'l' a length, 'o' and 'p' the two parts of an offset (the second changes sign),
// 's' a shift (no sign change), '.' unchanged.
struct mgraphics_record {
    const char *name;
    // The least number of atoms; more are accepted. A plain call can have at most 6, the size of
    // the array in mgraphics_dispatch.
    int n;
    // Null in the records that have a handler; exactly one of the two is set.
    mgraphics_call call;
    // Null leaves all arguments as sent, as for colours, scales and angles.
    const char *map;
    mgraphics_handler handler;
    // Only permits the fill; it happens when the object's own m_autofill is set too.
    bool autofill;
};

// Needs a handler because the argument is a symbol, and plain calls get only doubles. Dispatch has
// already made sure that av holds one atom.
void mgh_show_text(t_mgraphics *x, symbol *, long, atom *av)
{
    jgraphics_show_text(x->m_jgraphics, atom_getsym(av)->s_name);
}

void mgh_text_path(t_mgraphics *x, symbol *, long, atom *av)
{
    jgraphics_text_path(x->m_jgraphics, atom_getsym(av)->s_name);
}

// An atom that is not a pattern object, or a pattern object that is empty, leaves the current
// source as it was.
void mgh_set_source(t_mgraphics *x, symbol *, long, atom *av)
{
    t_mgraphics_pattern *p = mgraphics_as_pattern(av);
    if (p && p->p_pattern)
        jgraphics_set_source(x->m_jgraphics, p->p_pattern);
}

// The atoms are the surface argument, then x and y. For "gmr_matrix name 10 20" arg.used is 2, so
// the offsets come from atoms 2 and 3; for "name 10 20" it is 1 and they come from atoms 1 and 2.
void mgh_set_source_surface(t_mgraphics *x, symbol *, long ac, atom *av)
{
    t_mgraphics_surfarg arg;
    mgraphics_surfarg_get(&arg, ac, av);
    if (arg.surface) {
        const double sx = arg.used < ac ? atom_getfloat(av + arg.used) : 0;
        const double sy = arg.used + 1 < ac ? atom_getfloat(av + arg.used + 1) : 0;
        jgraphics_set_source_surface(x->m_jgraphics, arg.surface, sx, sy);
    }
    // Runs even when no surface was found, because a temporary picture may have been made that
    // gave none.
    mgraphics_surfarg_release(&arg);
}

// Gives the position of s in words. An unknown word gives 0, so callers must put their default
// first.
long mgraphics_word(symbol *s, symbol *const *words, long count)
{
    for (long i = 0; i < count; i++)
        if (s == words[i])
            return i;
    return 0;
}

void mgh_set_line_cap(t_mgraphics *x, symbol *, long, atom *av)
{
    const t_mgraphics_syms &y = s_mgraphics_syms;
    // The index is passed on as the cap value, so this order is the numbering the drawing call
    // receives: butt 0, round 1, square 2. A new word must go where its value says.
    symbol *const words[] = {y.butt, y.round, y.square};
    jgraphics_set_line_cap(x->m_jgraphics, (int32_t)mgraphics_word(atom_getsym(av), words, 3));
}

void mgh_set_line_join(t_mgraphics *x, symbol *, long, atom *av)
{
    const t_mgraphics_syms &y = s_mgraphics_syms;
    // Here too the position is the value: miter 0, round 1, bevel 2.
    symbol *const words[] = {y.miter, y.round, y.bevel};
    jgraphics_set_line_join(x->m_jgraphics, (int32_t)mgraphics_word(atom_getsym(av), words, 3));
}

void mgh_set_dash(t_mgraphics *x, symbol *, long, atom *av)
{
    const double dash[2] = {mgraphics_atom_double(av), mgraphics_atom_double(av + 1)};
    // Two zeros pass an empty pattern instead of a dash of no length. One zero is still a pattern:
    // "0 5" is passed as it stands.
    if (dash[0] == 0 && dash[1] == 0)
        jgraphics_set_dash(x->m_jgraphics, nullptr, 0, 0);
    else
        jgraphics_set_dash(x->m_jgraphics, dash, 2, 0);
}

// Reads six atoms without checking, so callers depend on the count of 6 in their table records.
// Relative mode scales only the last two numbers, the translation, since the first four are pure
// factors. With a height of 200, a translation of 0.5 0.25 becomes 100 50; as with 's' in the map,
// y keeps its sign.
void mgraphics_matrix_from_atoms(t_mgraphics *x, atom *av, t_jmatrix *m)
{
    double d[6];
    for (int i = 0; i < 6; i++)
        d[i] = mgraphics_atom_double(av + i);
    if (x->m_relative) {
        const double half = (double)x->m_size[1] / 2;
        d[4] *= half;
        d[5] *= half;
    }
    jgraphics_matrix_init(m, d[0], d[1], d[2], d[3], d[4], d[5]);
}

// Combines the matrix with the context's current one, where mgh_set_matrix replaces it.
void mgh_transform(t_mgraphics *x, symbol *, long, atom *av)
{
    t_jmatrix m;
    mgraphics_matrix_from_atoms(x, av, &m);
    jgraphics_transform(x->m_jgraphics, &m);
}

void mgh_set_matrix(t_mgraphics *x, symbol *, long, atom *av)
{
    t_jmatrix m;
    mgraphics_matrix_from_atoms(x, av, &m);
    jgraphics_set_matrix(x->m_jgraphics, &m);
}

// In these macros the name is both the message string and the tail of the jgraphics_ function, so
// a record can only be added with the exact spelling of the call. The lambdas capture nothing,
// which lets them convert to the plain function pointer in the record.
#define MG0(name) {#name, 0, [](t_jgraphics *g, const double *) { jgraphics_##name(g); }, nullptr, nullptr, false}
#define MG1(name, map) {#name, 1, [](t_jgraphics *g, const double *d) { jgraphics_##name(g, d[0]); }, map, nullptr, false}
#define MG2(name, map) \
    {#name, 2, [](t_jgraphics *g, const double *d) { jgraphics_##name(g, d[0], d[1]); }, map, nullptr, false}
#define MG3(name) {#name, 3, [](t_jgraphics *g, const double *d) { jgraphics_##name(g, d[0], d[1], d[2]); }, nullptr, nullptr, false}
// fill marks the closed shapes that "autofill" may fill at once.
#define MG4(name, map, fill)                                                                                   \
    {#name, 4, [](t_jgraphics *g, const double *d) { jgraphics_##name(g, d[0], d[1], d[2], d[3]); }, map, nullptr, \
     fill}
#define MG5(name, map) \
    {#name, 5, [](t_jgraphics *g, const double *d) { jgraphics_##name(g, d[0], d[1], d[2], d[3], d[4]); }, map, nullptr, false}
#define MG6(name, map, fill)                                                                                 \
    {#name, 6, [](t_jgraphics *g, const double *d) { jgraphics_##name(g, d[0], d[1], d[2], d[3], d[4], d[5]); }, \
     map, nullptr, fill}
// Leaves call null, which is why dispatch must test handler first. The handler's name must be mgh_
// followed by the message name.
#define MGH(name, n) {#name, n, nullptr, nullptr, mgh_##name, false}

// The lookup keeps pointers into this array, so it must live as long as the class. Names must be
// unique, as a later record would replace an earlier one in the lookup. In "xyl.." for the arcs,
// the centre and radius are mapped and the two angles stay as sent.
const mgraphics_record s_mgraphics_table[] = {
    MG0(new_path), MG0(close_path), MG0(identity_matrix), MG0(save), MG0(restore), MG0(push_group),
    MG0(pop_group_to_source), MG0(fill), MG0(fill_preserve), MG0(paint), MG0(stroke), MG0(stroke_preserve),
    MG1(set_font_size, nullptr), MG1(rotate, nullptr), MG1(fill_with_alpha, nullptr),
    MG1(fill_preserve_with_alpha, nullptr), MG1(paint_with_alpha, nullptr), MG1(stroke_with_alpha, nullptr),
    MG1(stroke_preserve_with_alpha, nullptr),
    MG1(path_roundcorners, "l"), MG1(set_line_width, "l"),
    MG2(scale, nullptr),
    MG2(move_to, "xy"), MG2(line_to, "xy"), MG2(rel_move_to, "op"), MG2(rel_line_to, "op"), MG2(translate, "ss"),
    MG3(set_source_rgb),
    MG4(set_source_rgba, nullptr, false), MG4(scale_source_rgba, nullptr, false),
    MG4(translate_source_rgba, nullptr, false),
    MG4(rectangle, "xyll", true), MG4(ellipse, "xyll", true),
    MG5(arc, "xyl.."), MG5(arc_negative, "xyl.."),
    MG6(ovalarc, "xyll..", false), MG6(curve_to, "xyxyxy", false), MG6(rel_curve_to, "opopop", false),
    MG6(rectangle_rounded, "xyllll", true),
    MGH(show_text, 1), MGH(text_path, 1), MGH(set_source, 1), MGH(set_source_surface, 1), MGH(set_line_cap, 1),
    MGH(set_line_join, 1), MGH(set_dash, 2), MGH(transform, 6), MGH(set_matrix, 6),
};

#undef MG0
#undef MG1
#undef MG2
#undef MG3
#undef MG4
#undef MG5
#undef MG6
#undef MGH

// Built on first use, so it does not depend on the order of static initialisation. 29 is only a
// starting bucket count; the map grows when it needs to.
std::unordered_map<symbol *, const mgraphics_record *> &mgraphics_lookup()
{
    static std::unordered_map<symbol *, const mgraphics_record *> table(29);
    return table;
}

// Rewrites d in place. With a size of 200 x 100, A is 2 and half is 50, so a rectangle of -1 0.5 1
// 0.5 becomes x 50, y 25, width 50, height 25. Without a size every mapped value becomes 0, while
// those marked '.' stay.
void mgraphics_map_args(const t_mgraphics *x, const char *map, double *d, int n)
{
    const t_mgraphics_frame f = mgraphics_frame_of(x);
    // Stops at the end of the map string too, so a map shorter than n would leave the remaining
    // arguments alone.
    for (int i = 0; i < n && map[i]; i++) {
        switch (map[i]) {
        case 'x': d[i] = mgraphics_frame_x(&f, d[i]); break;
        case 'y': d[i] = mgraphics_frame_y(&f, d[i]); break;
        case 'l':
        case 'o':
        case 's': d[i] = d[i] * f.half; break;
        // Relative y grows upwards and surface y downwards: at a height of 100, an offset of 0.5
        // becomes -25.
        case 'p': d[i] = -d[i] * f.half; break;
        default: break;
        }
    }
}

// Every message of the table arrives here.
void mgraphics_dispatch(t_mgraphics *x, symbol *s, long ac, atom *av)
{
    // The mode never changes: an offscreen object keeps its own context, a bound one has its owner.
    assert(x->m_surface ? x->m_jgraphics && !x->m_owner : x->m_owner != nullptr);
    auto &table = mgraphics_lookup();
    auto it = table.find(s);
    if (it == table.end()) {
        error("mgraphics: %s is an unrecognized method", s ? s->s_name : "");
        return;
    }
    const mgraphics_record &r = *it->second;
    // This is the guard for every handler that reads av without looking at ac. Messages without
    // arguments pass with a null av.
    if (ac < r.n || (r.n > 0 && !av)) {
        error("mgraphics: not enough arguments for %s", s->s_name);
        return;
    }
    // For a bound object this is the normal state outside its owner's paint, so the message is
    // reported and dropped.
    if (!x->m_jgraphics) {
        error("mgraphics: no jgraphics context");
        return;
    }
    if (r.handler) {
        r.handler(x, s, ac, av);
    } else {
        double d[6] = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < r.n; i++)
            d[i] = mgraphics_atom_double(av + i);
        // Conversion comes before mapping, so a non-finite x counts as relative 0 and lands in the
        // middle of the width, not at the left edge.
        if (r.map && x->m_relative)
            mgraphics_map_args(x, r.map, d, r.n);
        r.call(x->m_jgraphics, d);
    }
    // Must follow the call above, which puts the shape into the path that is filled here.
    if (r.autofill && x->m_autofill)
        jgraphics_fill(x->m_jgraphics);
}

/* ---------------------------------------------------------------- making and freeing */

void mgraphics_free(t_mgraphics *x)
{
    // The surface marks an offscreen object. A bound object's context belongs to its owner's paint
    // and must not be destroyed here. The context goes before the surface it draws on.
    if (x->m_surface) {
        jgraphics_destroy(x->m_jgraphics);
        x->m_jgraphics = nullptr;
        jgraphics_surface_destroy(x->m_surface);
        x->m_surface = nullptr;
    }
}

// A class that accepts the attribute keeps it; one that was refused is freed here, as nothing else
// holds it.
void mgraphics_addattr(plixclass *c, object *a)
{
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        freeobject(a);
}

// Must run before the first message or companion call, because they compare against these symbols.
void mgraphics_make_syms()
{
    t_mgraphics_syms &y = s_mgraphics_syms;
    y.bold = gensym("bold");
    y.italic = gensym("italic");
    y.butt = gensym("butt");
    y.round = gensym("round");
    y.square = gensym("square");
    y.miter = gensym("miter");
    y.bevel = gensym("bevel");
    y.none = gensym("none");
    y.repeat = gensym("repeat");
    y.reflect = gensym("reflect");
    y.pad = gensym("pad");
    y.solid = gensym("solid");
    y.surface = gensym("surface");
    y.linear = gensym("linear");
    y.radial = gensym("radial");
    y.cls_mgraphics = gensym("mgraphics");
    y.cls_pattern = gensym("mgraphics_pattern");
    y.cls_path = gensym("mgraphics_path");
    y.cls_svg = gensym("mgraphics_svg");
    y.cls_sketch_image = gensym("sketch_image");
    y.get_image_surface = gensym("get_image_surface");
    y.gmr_matrix = gensym("gmr_matrix");
    y.glimr = gensym("glimr");
    y.newpatcherview = gensym("newpatcherview");
    y.paint = gensym("paint");
}

} // namespace

/* ---------------------------------------------------------------- shared with the companions' file */

const t_mgraphics_syms &mgraphics_syms()
{
    return s_mgraphics_syms;
}

// The unit of length is half the height on both axes, so circles keep their shape. A size of 320 x
// 240 gives half 120 and a 4/3, the reach of x to either side of the centre.
t_mgraphics_frame mgraphics_frame_of(const t_mgraphics *x)
{
    t_mgraphics_frame f;
    f.w = (double)x->m_size[0];
    f.h = (double)x->m_size[1];
    // Without a size there is no area to map into: everything maps to 0, never to a division by zero.
    f.ok = f.w > 0 && f.h > 0;
    f.a = f.ok ? f.w / f.h : 0;
    f.half = f.ok ? f.h / 2 : 0;
    return f;
}

// -a maps to 0, 0 to the middle and a to the full width. At 200 x 100, x = 1 gives (1 + 2) * 200 /
// 4 = 150.
double mgraphics_frame_x(const t_mgraphics_frame *f, double x)
{
    return f->ok ? (x + f->a) * f->w / (2 * f->a) : 0;
}

// 1 maps to the top edge, 0, and -1 to the bottom edge, h.
double mgraphics_frame_y(const t_mgraphics_frame *f, double y)
{
    return f->ok ? (1 - y) * f->h / 2 : 0;
}

// The inverse of mgraphics_frame_x: at 200 x 100, 150 gives 4 * 150 / 200 - 2 = 1. Without a size
// the answer is 0.
double mgraphics_frame_unx(const t_mgraphics_frame *f, double x)
{
    return f->ok ? (f->a * 2 * x) / f->w - f->a : 0;
}

// The inverse of mgraphics_frame_y: at a height of 100, 25 gives 1 - 50 / 100 = 0.5.
double mgraphics_frame_uny(const t_mgraphics_frame *f, double y)
{
    return f->ok ? 1 - 2 * y / f->h : 0;
}

// Every successful or failed call leaves arg ready for mgraphics_surfarg_release. There are three
// kinds of ownership: a surface from a registered matrix is destroyed on release, one from a
// temporary picture goes with that picture, and one from an object atom is borrowed and left
// alone.
void mgraphics_surfarg_get(t_mgraphics_surfarg *arg, long ac, atom *av)
{
    const t_mgraphics_syms &y = s_mgraphics_syms;
    arg->surface = nullptr;
    arg->destroy = 0;
    arg->temp = nullptr;
    arg->used = 0;
    if (ac < 1 || !av)
        return;
    long skip = 0;
    // The word only shifts where the name is read. The lookup below is the same without it, so a
    // bare matrix name works as well.
    if (av[0].a_type == A_SYM && av[0].a_w.w_sym == y.gmr_matrix) {
        skip = 1;
        if (ac < 2)
            return;
    }
    atom *a = av + skip;
    // Set before the surface is known, so the caller can tell where the following atoms start even
    // when there is none.
    arg->used = skip + 1;
    if (a->a_type == A_SYM) {
        // A named matrix of the video component, when one is registered; otherwise an image file read by a
        // temporary sketch picture.
        object *m = static_cast<object *>(object_findregistered(y.glimr, a->a_w.w_sym));
        // Once a matrix is found its answer is final: if it gives no surface, the name is not
        // tried as a file.
        if (m) {
            arg->surface = static_cast<t_jsurface *>(object_method(m, y.get_image_surface));
            arg->destroy = arg->surface != nullptr;
            return;
        }
        object *t = static_cast<object *>(object_new_typed(csym_nobox, y.cls_sketch_image, 1, a));
        if (t) {
            // Kept until release, because the surface was obtained from this picture.
            arg->temp = t;
            arg->surface = static_cast<t_jsurface *>(object_method(t, y.get_image_surface));
        }
        return;
    }
    if (a->a_type == A_OBJ && a->a_w.w_obj)
        arg->surface = static_cast<t_jsurface *>(object_method(a->a_w.w_obj, y.get_image_surface));
}

// Clearing the fields makes a second release do nothing.
void mgraphics_surfarg_release(t_mgraphics_surfarg *arg)
{
    if (arg->destroy)
        jgraphics_surface_destroy(arg->surface);
    if (arg->temp)
        freeobject(arg->temp);
    arg->surface = nullptr;
    arg->destroy = 0;
    arg->temp = nullptr;
}

long mgraphics_is_instance(const atom *a, symbol *classname)
{
    return a && a->a_type == A_OBJ && a->a_w.w_obj && object_classname(a->a_w.w_obj) == classname;
}

// The cast holds because the object header is the first member. The result may still have a null
// p_pattern, which callers must test.
t_mgraphics_pattern *mgraphics_as_pattern(const atom *a)
{
    return mgraphics_is_instance(a, s_mgraphics_syms.cls_pattern)
               ? reinterpret_cast<t_mgraphics_pattern *>(a->a_w.w_obj)
               : nullptr;
}

// Takes at most 8 values, the size of the local array. On failure rv is left untouched.
t_plixerr mgraphics_answer_floats(atom *rv, long n, const double *v)
{
    atom av[8];
    assert(n <= 8);
    for (long i = 0; i < n; i++)
        atom_setfloat(av + i, v[i]);
    t_atomarray *aa = atomarray_new(n, av);
    if (!aa)
        return PLIX_ERR_OUT_OF_MEM;
    atom_setobj(rv, aa);
    return PLIX_ERR_NONE;
}

extern "C" {

double mgraphics_atom_double(const atom *a)
{
    const double v = atom_getfloat(a);
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Takes the 11 exponent bits without the sign and drops the lowest, so one comparison covers
    // two exponents: 0x3ff stands for 0x7fe and 0x7ff, and 0 for 0 and 1. For 1.0 the exponent
    // 0x3ff becomes 0x1ff and the value passes. Zero itself is let through by the v != 0 test.
    const unsigned upper = (unsigned)((bits >> 52) & 0x7ff) >> 1;
    if (upper == 0x3ff || (upper == 0 && v != 0))
        return 0;
    return v;
}

void *mgraphics_new(symbol *, long ac, atom *av)
{
    mgraphics_initclass();
    t_mgraphics *x = static_cast<t_mgraphics *>(object_alloc(s_mgraphics_class));
    if (!x)
        return nullptr;
    // All fields are set before the first path that can free the object, since mgraphics_free
    // reads m_surface.
    x->m_autosketch = 1;
    x->m_autopaint = 0;
    x->m_autofill = 0;
    x->m_relative = 0;
    x->m_jgraphics = nullptr;
    x->m_surface = nullptr;
    x->m_owner = nullptr;
    x->m_size[0] = x->m_size[1] = 0;
    x->m_view = nullptr;
    // A bound object starts with no context and a size of 0 x 0, so relative coordinates map to 0
    // until a size is set.
    if (ac >= 1 && av && av[0].a_type == A_OBJ && av[0].a_w.w_obj) {
        x->m_owner = av[0].a_w.w_obj;
        return x;
    }
    long w = 64, h = 64;
    // An object atom that holds null fails both tests and gives the default 64 x 64. A single
    // number makes a square.
    if (ac >= 1 && av && av[0].a_type != A_OBJ) {
        const t_atom_long aw = atom_getlong(av);
        const t_atom_long ah = ac >= 2 ? atom_getlong(av + 1) : aw;
        // Stopping one above the limit keeps the value within a long, yet still lets the cap below
        // notice that it was too large. Zero and negative sizes become 1 without a message.
        w = aw <= 0 ? 1 : (long)std::min<t_atom_long>(aw, JSURFACE_MAX_SIDE + 1L);
        h = ah <= 0 ? 1 : (long)std::min<t_atom_long>(ah, JSURFACE_MAX_SIDE + 1L);
    }
    // Sizes from messages are capped by the surface limit, and saying so.
    long cw = std::min(w, JSURFACE_MAX_SIDE), ch = std::min(h, JSURFACE_MAX_SIDE);
    // The product is taken in doubles so that it cannot overflow an integer. Only the height is
    // reduced, and the division rounds down, so the area stays within the limit.
    if ((double)cw * (double)ch > (double)JSURFACE_MAX_PIXELS)
        ch = JSURFACE_MAX_PIXELS / cw;
    if (cw != w || ch != h)
        error("mgraphics: image size %ld x %ld capped to %ld x %ld", w, h, cw, ch);
    x->m_surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, cw, ch);
    x->m_jgraphics = x->m_surface ? jgraphics_create(x->m_surface) : nullptr;
    if (!x->m_jgraphics) {
        error("mgraphics: could not make an image of %ld x %ld", cw, ch);
        jgraphics_surface_destroy(x->m_surface);
        // Must be null before freeobject, or mgraphics_free would take the object for a complete
        // offscreen one and destroy the surface a second time.
        x->m_surface = nullptr;
        freeobject(&x->m_ob);
        return nullptr;
    }
    x->m_size[0] = cw;
    x->m_size[1] = ch;
    return x;
}

void mgraphics_initclass(void)
{
    // The pointer is set only at the end, so a set-up that failed in class_new is tried again on
    // the next call.
    if (s_mgraphics_class)
        return;
    mgraphics_make_syms();
    plixclass *c = class_new("mgraphics", PLIX_METHOD(mgraphics_new), PLIX_METHOD(mgraphics_free),
                             sizeof(t_mgraphics), nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_obexoffset_set(c, offsetof(t_mgraphics, m_obex));
    auto &table = mgraphics_lookup();
    // All names share one method, so the symbol passed to dispatch is the only thing that tells
    // the messages apart. Both the lookup and the class need each name.
    for (const mgraphics_record &r : s_mgraphics_table) {
        table[gensym(r.name)] = &r;
        class_addmethod(c, PLIX_METHOD(mgraphics_dispatch), r.name, A_GIMME, 0);
    }
    mgraphics_add_direct_methods(c);
    mgraphics_addattr(c, attr_offset_new("autosketch", csym_long, 0, nullptr, nullptr,
                                         offsetof(t_mgraphics, m_autosketch)));
    mgraphics_addattr(c, attr_offset_new("autopaint", csym_long, 0, nullptr, nullptr,
                                         offsetof(t_mgraphics, m_autopaint)));
    mgraphics_addattr(c, attr_offset_new("autofill", csym_long, 0, nullptr, nullptr,
                                         offsetof(t_mgraphics, m_autofill)));
    mgraphics_addattr(c, attr_offset_new("relative_coords", csym_long, 0, nullptr, nullptr,
                                         offsetof(t_mgraphics, m_relative)));
    mgraphics_addattr(c, attr_offset_new("jgraphics", csym_object, 0x300, nullptr, nullptr,
                                         offsetof(t_mgraphics, m_jgraphics)));
    mgraphics_addattr(c, attr_offset_array_new("size", csym_long, 2, 0, nullptr, nullptr, 0,
                                               offsetof(t_mgraphics, m_size)));
    mgraphics_addattr(c, attr_offset_new("view", csym_object, 0x300, nullptr, nullptr,
                                         offsetof(t_mgraphics, m_view)));
    class_register(csym_nobox, c);
    s_mgraphics_class = c;
    // Reached only when the main class was made, so the companions never exist without it.
    mgraphics_companions_initclass();
}

} // extern "C"
