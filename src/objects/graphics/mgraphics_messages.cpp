/*
** The direct messages of "mgraphics": getters that answer through the result atom (new objects the caller
** owns), pattern makers, image and SVG drawing, and the messages that act on the owner box.
** Invariants: a message without a context does nothing to the drawing interface (getters answer nothing or
** their documented default); answered points and shifts are in relative form when the object uses it.
** Main thread only.
*/
#include "objects/graphics/mgraphics_private.h"

#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/patterns/jfill.h"
#include "graphics/patterns/jpattern.h"
#include "graphics/surface/jsurface.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"

#include <algorithm>
#include <vector>

namespace {

// Turns message atoms into calls on the context in m_jgraphics and packs what comes back into rv,
// as a wrapped object, an atom array or a single value. The handlers that need the context test it
// first; pattern makers and the font list do without it. For points, the frame built from the
// object's size maps input to device form before the call and output back afterwards. The function
// at the end binds the handlers to their message names, and the argument type given there has to
// match the parameters of the handler.
enum { MGRAPHICS_FONTLIST_MAX = 512 };

// Resets the two automatic modes and nothing else: the context, the surface and the coordinate
// mode stay as they are.
void mgm_init(t_mgraphics *x)
{
    x->m_autosketch = 0;
    x->m_autopaint = 1;
}

// Without a context this returns success and leaves rv as the caller set it, where
// get_current_point returns an error.
t_plixerr mgm_copy_path(t_mgraphics *x, symbol *, long, atom *, atom *rv)
{
    if (!x->m_jgraphics)
        return PLIX_ERR_NONE;
    t_mgraphics_path *p = mgraphics_path_wrap(jgraphics_copy_path(x->m_jgraphics));
    // A missing wrapper object is the one failure reported here, as out of memory.
    if (!p)
        return PLIX_ERR_OUT_OF_MEM;
    atom_setobj(rv, p);
    return PLIX_ERR_NONE;
}

// An argument that is not a path object is ignored without a message. The class test has to come
// before the cast below, which would otherwise read a foreign object as a path.
void mgm_append_path(t_mgraphics *x, symbol *, long ac, atom *av)
{
    if (ac < 1 || !x->m_jgraphics || !mgraphics_is_instance(av, mgraphics_syms().cls_path))
        return;
    t_mgraphics_path *p = reinterpret_cast<t_mgraphics_path *>(av->a_w.w_obj);
    if (p->p_path)
        jgraphics_append_path(x->m_jgraphics, p->p_path);
}

// A point of the device answered in the object's coordinates.
t_plixerr mgm_answer_point(t_mgraphics *x, atom *rv, double px, double py)
{
    // The frame is taken anew at each answer, so it follows the current size. An object without a
    // size answers 0 for both coordinates.
    if (x->m_relative) {
        const t_mgraphics_frame f = mgraphics_frame_of(x);
        px = mgraphics_frame_unx(&f, px);
        py = mgraphics_frame_uny(&f, py);
    }
    const double v[2] = {px, py};
    return mgraphics_answer_floats(rv, 2, v);
}

t_plixerr mgm_get_current_point(t_mgraphics *x, symbol *, long, atom *, atom *rv)
{
    if (!x->m_jgraphics)
        return PLIX_ERR_GENERIC;
    double px = 0, py = 0;
    jgraphics_get_current_point(x->m_jgraphics, &px, &py);
    return mgm_answer_point(x, rv, px, py);
}

// The first atom is the face; the next two may be "italic" and "bold" in either order. Other words
// there are ignored, and so are atoms from the fourth on. With "bold" alone, weight becomes 1 and
// slant stays 0.
void mgm_select_font_face(t_mgraphics *x, symbol *, long ac, atom *av)
{
    if (ac < 1 || !x->m_jgraphics)
        return;
    const t_mgraphics_syms &y = mgraphics_syms();
    long slant = 0, weight = 0;
    for (long i = 1; i < 3 && i < ac; i++) {
        symbol *w = atom_getsym(av + i);
        if (w == y.italic)
            slant = 1;
        if (w == y.bold)
            weight = 1;
    }
    jgraphics_select_font_face(x->m_jgraphics, atom_getsym(av)->s_name, slant, weight);
}

// Answers ascent, descent and height in this order, as the context gives them: they do not pass
// through the relative frame.
t_plixerr mgm_font_extents(t_mgraphics *x, symbol *, long, atom *, atom *rv)
{
    if (!x->m_jgraphics)
        return PLIX_ERR_GENERIC;
    t_jfont_extents e;
    jgraphics_font_extents(x->m_jgraphics, &e);
    const double v[3] = {e.ascent, e.descent, e.height};
    return mgraphics_answer_floats(rv, 3, v);
}

// Measures the first atom alone, so a text of several words has to arrive as one symbol. Width and
// height come back unmapped, like the font extents.
t_plixerr mgm_text_measure(t_mgraphics *x, symbol *, long ac, atom *av, atom *rv)
{
    if (!x->m_jgraphics || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    double w = 0, h = 0;
    jgraphics_text_measure(x->m_jgraphics, atom_getsym(av)->s_name, &w, &h);
    const double v[2] = {w, h};
    return mgraphics_answer_floats(rv, 2, v);
}

// Needs no context. The array allocated by the font call belongs to this handler and is freed on
// both ways out.
t_plixerr mgm_getfontlist(t_mgraphics *x, symbol *, long, atom *, atom *rv)
{
    long count = 0;
    symbol **list = nullptr;
    jfont_getfontlist(&count, &list);
    // Also taken when the count is 0 but a list was allocated, hence the free before the error
    // return.
    if (count <= 0 || !list) {
        sysmem_freeptr(list);
        object_error(&x->m_ob, "no fonts available");
        return PLIX_ERR_GENERIC;
    }
    // Longer lists are cut: with 600 fonts the first 512 are answered.
    const long n = std::min<long>(count, MGRAPHICS_FONTLIST_MAX);
    std::vector<atom> names((size_t)n);
    for (long i = 0; i < n; i++)
        atom_setsym(&names[(size_t)i], list[i]);
    // The symbols have been copied into names by now, so the array of pointers can go before the
    // answer is built.
    sysmem_freeptr(list);
    t_atomarray *aa = atomarray_new(n, names.data());
    if (!aa)
        return PLIX_ERR_OUT_OF_MEM;
    atom_setobj(rv, aa);
    return PLIX_ERR_NONE;
}

// Up to n converted atoms over the defaults already in d.
void mgm_doubles(long ac, atom *av, double *d, long n)
{
    // Stops at the shorter of the two lengths, so missing atoms keep their defaults and surplus
    // atoms are ignored.
    for (long i = 0; i < n && i < ac && av; i++)
        d[i] = mgraphics_atom_double(av + i);
}

// Common end of the pattern makers and pop_group. A null pattern gives the generic error, a
// wrapper that could not be made gives out of memory, and rv is set on success alone.
t_plixerr mgm_answer_pattern(atom *rv, t_jpattern *p)
{
    if (!p)
        return PLIX_ERR_GENERIC;
    t_mgraphics_pattern *o = mgraphics_pattern_wrap(p);
    if (!o)
        return PLIX_ERR_OUT_OF_MEM;
    atom_setobj(rv, o);
    return PLIX_ERR_NONE;
}

t_plixerr mgm_pattern_create_rgba(t_mgraphics *, symbol *, long ac, atom *av, atom *rv)
{
    // The default alpha is 1, so the message "1 0.5" yields red 1, green 0.5, blue 0 and an opaque
    // colour.
    double d[4] = {0, 0, 0, 1};
    mgm_doubles(ac, av, d, 4);
    return mgm_answer_pattern(rv, jgraphics_pattern_create_rgba(d[0], d[1], d[2], d[3]));
}

// Without a usable surface argument this returns success and leaves rv alone.
t_plixerr mgm_pattern_create_for_surface(t_mgraphics *, symbol *, long ac, atom *av, atom *rv)
{
    t_mgraphics_surfarg arg;
    mgraphics_surfarg_get(&arg, ac, av);
    t_plixerr err = PLIX_ERR_NONE;
    if (arg.surface)
        err = mgm_answer_pattern(rv, jgraphics_pattern_create_for_surface(arg.surface));
    // Runs with or without a surface, and after the pattern is made, because the argument may hold
    // a temporary object or a surface to be destroyed.
    mgraphics_surfarg_release(&arg);
    return err;
}

t_plixerr mgm_pattern_create_linear(t_mgraphics *, symbol *, long ac, atom *av, atom *rv)
{
    // Missing coordinates count as 0. The numbers go to the pattern as they come, without the
    // relative mapping, since the object is not consulted.
    double d[4] = {0, 0, 0, 0};
    mgm_doubles(ac, av, d, 4);
    return mgm_answer_pattern(rv, jgraphics_pattern_create_linear(d[0], d[1], d[2], d[3]));
}

t_plixerr mgm_pattern_create_radial(t_mgraphics *, symbol *, long ac, atom *av, atom *rv)
{
    double d[6] = {0, 0, 0, 0, 0, 0};
    mgm_doubles(ac, av, d, 6);
    return mgm_answer_pattern(rv, jgraphics_pattern_create_radial(d[0], d[1], d[2], d[3], d[4], d[5]));
}

// The order of the answer is xx, yx, xy, yy, x0, y0: the four factors first, then the shift.
t_plixerr mgm_get_matrix(t_mgraphics *x, symbol *, long, atom *, atom *rv)
{
    if (!x->m_jgraphics)
        return PLIX_ERR_GENERIC;
    t_jmatrix m;
    jgraphics_get_matrix(x->m_jgraphics, &m);
    double v[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    // Just the shift is rescaled, as the factors carry no length. Both parts are divided by half
    // the height: with a height of 200, a shift of 50 becomes 2 * 50 / 200 = 0.5. A height of 0
    // gives 0 instead of a division by zero.
    if (x->m_relative) {
        const double h = (double)x->m_size[1];
        v[4] = h > 0 ? 2 * v[4] / h : 0;
        v[5] = h > 0 ? 2 * v[5] / h : 0;
    }
    return mgraphics_answer_floats(rv, 6, v);
}

// The point given is in the object's coordinates (mapped when relative), the point answered likewise.
t_plixerr mgm_convert_point(t_mgraphics *x, long ac, atom *av, atom *rv, bool to_device)
{
    if (!x->m_jgraphics || ac < 2 || !av)
        return PLIX_ERR_GENERIC;
    double px = mgraphics_atom_double(av), py = mgraphics_atom_double(av + 1);
    // The context works in device units, so a relative point is mapped before the matrix is
    // applied and mapped back in mgm_answer_point. With an identity matrix and a valid size the
    // two mappings cancel and the point comes back as given.
    if (x->m_relative) {
        const t_mgraphics_frame f = mgraphics_frame_of(x);
        px = mgraphics_frame_x(&f, px);
        py = mgraphics_frame_y(&f, py);
    }
    if (to_device)
        jgraphics_user_to_device(x->m_jgraphics, &px, &py);
    else
        jgraphics_device_to_user(x->m_jgraphics, &px, &py);
    return mgm_answer_point(x, rv, px, py);
}

t_plixerr mgm_user_to_device(t_mgraphics *x, symbol *, long ac, atom *av, atom *rv)
{
    return mgm_convert_point(x, ac, av, rv, true);
}

t_plixerr mgm_device_to_user(t_mgraphics *x, symbol *, long ac, atom *av, atom *rv)
{
    return mgm_convert_point(x, ac, av, rv, false);
}

// Returns a bare pointer instead of filling an atom, which is why it is bound as A_CANT: it can be
// called from C code but not by a message from a patch.
void *mgm_get_surface_private(t_mgraphics *x)
{
    return x->m_jgraphics ? jgraphics_get_target(x->m_jgraphics) : nullptr;
}

// The group is popped before its wrapper is made, so when wrapping fails the group is gone and the
// call cannot be repeated for it.
t_plixerr mgm_pop_group(t_mgraphics *x, symbol *, long, atom *, atom *rv)
{
    if (!x->m_jgraphics)
        return PLIX_ERR_NONE;
    return mgm_answer_pattern(rv, jgraphics_pop_group(x->m_jgraphics));
}

// Falls back to butt, both without a context and for a value other than 1 or 2, so rv is set in
// each case.
t_plixerr mgm_get_line_cap(t_mgraphics *x, symbol *, long, atom *, atom *rv)
{
    const t_mgraphics_syms &y = mgraphics_syms();
    const int32_t cap = x->m_jgraphics ? jgraphics_get_line_cap(x->m_jgraphics) : 0;
    atom_setsym(rv, cap == 1 ? y.round : cap == 2 ? y.square : y.butt);
    return PLIX_ERR_NONE;
}

// Same scheme as the line cap, with miter as the fallback.
t_plixerr mgm_get_line_join(t_mgraphics *x, symbol *, long, atom *, atom *rv)
{
    const t_mgraphics_syms &y = mgraphics_syms();
    const int32_t join = x->m_jgraphics ? jgraphics_get_line_join(x->m_jgraphics) : 0;
    atom_setsym(rv, join == 1 ? y.round : join == 2 ? y.bevel : y.miter);
    return PLIX_ERR_NONE;
}

// Unlike cap and join, the width has no default answer: without a context the caller gets an
// error. The value is a single float atom in the context's own units.
t_plixerr mgm_get_line_width(t_mgraphics *x, symbol *, long, atom *, atom *rv)
{
    if (!x->m_jgraphics)
        return PLIX_ERR_GENERIC;
    atom_setfloat(rv, jgraphics_get_line_width(x->m_jgraphics));
    return PLIX_ERR_NONE;
}

// Takes a surface argument, then optionally four numbers for the source rectangle and four more
// for the destination.
void mgm_image_surface_draw(t_mgraphics *x, symbol *, long ac, atom *av)
{
    if (!x->m_jgraphics)
        return;
    t_mgraphics_surfarg arg;
    mgraphics_surfarg_get(&arg, ac, av);
    if (arg.surface) {
        // c counts from the surface argument's own atom on.
        atom *from = av + arg.used - 1;
        // The surface may take more than one atom. If it used 2 of 6, from points at the second
        // atom and c is 5, so the four atoms after it form the source rectangle.
        const long c = ac - (arg.used - 1);
        const double w = (double)jgraphics_image_surface_get_width(arg.surface);
        const double h = (double)jgraphics_image_surface_get_height(arg.surface);
        // Without a full set of four numbers the whole surface is the source; a partial rectangle
        // is ignored.
        t_rect src = {0, 0, w, h};
        if (c >= 5)
            src = {mgraphics_atom_double(from + 1), mgraphics_atom_double(from + 2), mgraphics_atom_double(from + 3),
                   mgraphics_atom_double(from + 4)};
        // With a source but no complete destination, the part is drawn at the same position and
        // size it has in the surface.
        t_rect dst = src;
        if (c >= 9)
            dst = {mgraphics_atom_double(from + 5), mgraphics_atom_double(from + 6), mgraphics_atom_double(from + 7),
                   mgraphics_atom_double(from + 8)};
        // The source stays in surface pixels; the destination alone is mapped. Sizes are scaled
        // without the offset that positions get: in an object 100 high, a width of 2 becomes 2 *
        // 50 = 100.
        if (x->m_relative) {
            const t_mgraphics_frame f = mgraphics_frame_of(x);
            dst = {mgraphics_frame_x(&f, dst.x), mgraphics_frame_y(&f, dst.y), dst.width * f.half,
                   dst.height * f.half};
        }
        jgraphics_image_surface_draw(x->m_jgraphics, arg.surface, src, dst);
    }
    // Has to follow the drawing, since it may destroy the surface just used.
    mgraphics_surfarg_release(&arg);
}

// Uses the surface argument alone: rectangles after it are not read and no mapping takes place.
void mgm_image_surface_draw_fast(t_mgraphics *x, symbol *, long ac, atom *av)
{
    if (!x->m_jgraphics)
        return;
    t_mgraphics_surfarg arg;
    mgraphics_surfarg_get(&arg, ac, av);
    if (arg.surface)
        jgraphics_image_surface_draw_fast(x->m_jgraphics, arg.surface);
    mgraphics_surfarg_release(&arg);
}

// Opacity counts only together with a rectangle; the plain render has no parameter for it. The
// caller must have checked the context.
void mgm_draw_svg(t_mgraphics *x, t_jsvg *svg, const t_rect *r, double opacity)
{
    if (r)
        jgraphics_draw_jsvg(x->m_jgraphics, svg, const_cast<t_rect *>(r), 0, opacity);
    else
        jsvg_render(svg, x->m_jgraphics);
}

// The first atom is either an SVG object or something an SVG object can be made from. A rectangle
// of four numbers and then an opacity may follow.
void mgm_svg_render(t_mgraphics *x, symbol *, long ac, atom *av)
{
    if (ac < 1 || !av || !x->m_jgraphics)
        return;
    t_rect r = {0, 0, 0, 0};
    // A rectangle needs all four numbers, so with 2 to 4 atoms the extra ones are ignored. An
    // opacity is read from the sixth atom on top of that.
    const bool has_rect = ac >= 5;
    double opacity = 1;
    if (has_rect) {
        r = {atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3), atom_getfloat(av + 4)};
        if (ac >= 6)
            opacity = atom_getfloat(av + 5);
    }
    const t_rect *rp = has_rect ? &r : nullptr;
    if (mgraphics_is_instance(av, mgraphics_syms().cls_svg)) {
        t_mgraphics_svg *o = reinterpret_cast<t_mgraphics_svg *>(av->a_w.w_obj);
        if (!o->s_svg)
            return;
        // The remap produces a separate SVG that is drawn once and destroyed here, leaving the
        // object's own one unchanged. If no copy comes back, nothing is drawn.
        if (o->s_remap) {
            t_jsvg *copy = nullptr;
            jsvg_remap_perform(o->s_remap, &copy);
            if (copy) {
                mgm_draw_svg(x, copy, rp, opacity);
                jsvg_destroy(copy);
            }
        } else {
            mgm_draw_svg(x, o->s_svg, rp, opacity);
        }
        return;
    }
    // Anything else is passed as the single creation argument of a temporary SVG object, which
    // lives for this one drawing.
    t_mgraphics_svg *t = static_cast<t_mgraphics_svg *>(mgraphics_svg_new(nullptr, 1, av));
    if (!t)
        return;
    if (t->s_svg)
        mgm_draw_svg(x, t->s_svg, rp, opacity);
    // Reached as well when the object was made but holds no SVG, so the temporary is freed either
    // way.
    freeobject(&t->s_ob);
}

// Too few arguments post an error, whereas a missing context just returns one. The answer is a
// plain long, 1 or 0.
t_plixerr mgm_in_fill(t_mgraphics *x, symbol *, long ac, atom *av, atom *rv)
{
    if (ac < 2 || !av) {
        error("mgraphics: in_fill needs x and y args");
        return PLIX_ERR_GENERIC;
    }
    if (!x->m_jgraphics)
        return PLIX_ERR_GENERIC;
    double px = mgraphics_atom_double(av), py = mgraphics_atom_double(av + 1);
    if (x->m_relative) {
        const t_mgraphics_frame f = mgraphics_frame_of(x);
        px = mgraphics_frame_x(&f, px);
        py = mgraphics_frame_y(&f, py);
    }
    atom_setlong(rv, jgraphics_in_fill(x->m_jgraphics, px, py) ? 1 : 0);
    return PLIX_ERR_NONE;
}

t_plixerr mgm_fill_extents(t_mgraphics *x, symbol *, long, atom *, atom *rv)
{
    if (!x->m_jgraphics)
        return PLIX_ERR_GENERIC;
    double v[4] = {0, 0, 0, 0};
    jgraphics_fill_extents(x->m_jgraphics, v, v + 1, v + 2, v + 3);
    // The four values are two corners, not a corner and a size, so both pairs go through the same
    // mapping as points.
    if (x->m_relative) {
        const t_mgraphics_frame f = mgraphics_frame_of(x);
        v[0] = mgraphics_frame_unx(&f, v[0]);
        v[1] = mgraphics_frame_uny(&f, v[1]);
        v[2] = mgraphics_frame_unx(&f, v[2]);
        v[3] = mgraphics_frame_uny(&f, v[3]);
    }
    return mgraphics_answer_floats(rv, 4, v);
}

// A null owner leads to a null class and ends here too. The cast to a box depends on the flag
// test.
void mgm_redraw(t_mgraphics *x)
{
    // Only a box drawn by its own class (an interface object, whose object is its box) has a box to redraw.
    plixclass *c = x->m_owner ? object_class(x->m_owner) : nullptr;
    if (c && (c->c_flags & CLASS_FLAG_UIOBJECT))
        jbox_redraw(reinterpret_cast<t_jbox *>(x->m_owner));
}

// Lets the owner paint itself into the current view before or between the script's own drawing. It
// needs owner, context and view together.
void mgm_parentpaint(t_mgraphics *x)
{
    if (!x->m_owner || !x->m_jgraphics || !x->m_view)
        return;
    const t_mgraphics_syms &y = mgraphics_syms();
    // An owner that has a newpatcherview method is left out, and its paint method is not called.
    if (zgetfn(x->m_owner, y.newpatcherview))
        return;
    // The bracket keeps changes the owner's paint makes to the drawing state from reaching what is
    // drawn afterwards.
    jgraphics_save(x->m_jgraphics);
    if (method paint = zgetfn(x->m_owner, y.paint))
        paint(x->m_owner, x->m_view);
    jgraphics_restore(x->m_jgraphics);
}

// Sets the fill from a named attribute of the owner. An empty name ends the call before the
// context is touched.
void mgm_attr_setfill(t_mgraphics *x, symbol *, long ac, atom *av)
{
    if (!x->m_owner || !x->m_jgraphics || ac < 1 || !av)
        return;
    symbol *name = atom_getsym(av);
    if (!name || !name->s_name[0])
        return;
    // Starts from the whole object and lets each number given replace one field. In an object of
    // 100 x 50, a single 10 after the name gives 10, 0, 100, 50: the width is not shortened to
    // fit.
    t_rect r = {0, 0, (double)x->m_size[0], (double)x->m_size[1]};
    if (ac >= 2)
        r.x = atom_getfloat(av + 1);
    if (ac >= 3)
        r.y = atom_getfloat(av + 2);
    if (ac >= 4)
        r.width = atom_getfloat(av + 3);
    if (ac >= 5)
        r.height = atom_getfloat(av + 4);
    // The call returns a pattern the handler has no use for, so it is dropped at once; what counts
    // is the fill set on the context.
    jgraphics_pattern_destroy(jgraphics_attr_setfill(x->m_owner, x->m_jgraphics, name, &r));
}

// Works on the object's own surface, so it needs no context.
void mgm_clear_surface(t_mgraphics *x)
{
    if (!x->m_surface)
        return;
    // Object and surface may differ in size, so the smaller extent wins on each axis: 300 x 200
    // against a surface of 256 x 256 clears 256 x 200.
    const long w = std::min(x->m_size[0], jgraphics_image_surface_get_width(x->m_surface));
    const long h = std::min(x->m_size[1], jgraphics_image_surface_get_height(x->m_surface));
    if (w > 0 && h > 0)
        jgraphics_image_surface_clear(x->m_surface, 0, 0, w, h);
}

} // namespace

void mgraphics_add_direct_methods(plixclass *c)
{
    // One row shape serves both tables. As fn holds the plain method type, the compiler cannot
    // tell whether a handler is in the right table.
    struct back_row {
        const char *name;
        method fn;
    };
    // Handlers whose last parameter is the result atom belong here; A_GIMMEBACK is what supplies
    // it.
    const back_row back[] = {
        {"copy_path", PLIX_METHOD(mgm_copy_path)},
        {"get_current_point", PLIX_METHOD(mgm_get_current_point)},
        {"font_extents", PLIX_METHOD(mgm_font_extents)},
        {"text_measure", PLIX_METHOD(mgm_text_measure)},
        {"getfontlist", PLIX_METHOD(mgm_getfontlist)},
        {"pattern_create_rgba", PLIX_METHOD(mgm_pattern_create_rgba)},
        {"pattern_create_for_surface", PLIX_METHOD(mgm_pattern_create_for_surface)},
        {"pattern_create_linear", PLIX_METHOD(mgm_pattern_create_linear)},
        {"pattern_create_radial", PLIX_METHOD(mgm_pattern_create_radial)},
        {"get_matrix", PLIX_METHOD(mgm_get_matrix)},
        {"user_to_device", PLIX_METHOD(mgm_user_to_device)},
        {"device_to_user", PLIX_METHOD(mgm_device_to_user)},
        {"pop_group", PLIX_METHOD(mgm_pop_group)},
        {"get_line_cap", PLIX_METHOD(mgm_get_line_cap)},
        {"get_line_join", PLIX_METHOD(mgm_get_line_join)},
        {"get_line_width", PLIX_METHOD(mgm_get_line_width)},
        {"in_fill", PLIX_METHOD(mgm_in_fill)},
        {"fill_extents", PLIX_METHOD(mgm_fill_extents)},
    };
    for (const back_row &r : back)
        class_addmethod(c, r.fn, r.name, A_GIMMEBACK, 0);
    // Handlers that take the atom list but answer nothing. One with a result atom placed here
    // would be called without it.
    const back_row lists[] = {
        {"append_path", PLIX_METHOD(mgm_append_path)},
        {"select_font_face", PLIX_METHOD(mgm_select_font_face)},
        {"image_surface_draw", PLIX_METHOD(mgm_image_surface_draw)},
        {"image_surface_draw_fast", PLIX_METHOD(mgm_image_surface_draw_fast)},
        {"svg_render", PLIX_METHOD(mgm_svg_render)},
        {"attr_setfill", PLIX_METHOD(mgm_attr_setfill)},
    };
    for (const back_row &r : lists)
        class_addmethod(c, r.fn, r.name, A_GIMME, 0);
    // These take the object alone, hence the empty argument list.
    class_addmethod(c, PLIX_METHOD(mgm_init), "init", 0);
    class_addmethod(c, PLIX_METHOD(mgm_redraw), "redraw", 0);
    class_addmethod(c, PLIX_METHOD(mgm_parentpaint), "parentpaint", 0);
    class_addmethod(c, PLIX_METHOD(mgm_clear_surface), "clear_surface", 0);
    class_addmethod(c, PLIX_METHOD(mgm_get_surface_private), "get_surface_private", A_CANT, 0);
}
