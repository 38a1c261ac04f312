/*
** The flat accessor interface that other subsystems and plug-in classes use instead of the records of
** patchers, cords, patcher views, text fields and watchpoints: every getter reads the named attribute through
** the kernel's typed attribute getters and answers 0, 0.0 or null for a null object or a missing attribute;
** every setter goes through the attribute's own setter and answers the kernel error code. With them: the
** colour, rectangle and point helpers for attributes, dictionaries and atoms, the legacy colour helpers, the
** version of the patcher dictionary being loaded, the system font name and the table of symbols the
** interface looks attributes up by. Main thread, like the objects they reach.
** Invariants: no accessor writes an out-parameter it was given null for; a two- or four-value getter writes
** its outputs only when exactly that many values were read.
*/
#include "patcher/document/jpatcher_accessors.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include "app/appobject/appobject.h"
#include "app/prefs/boxcolors.h"
#include "app/prefs/prefs.h"
#include "graphics/jgraphics_types.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstring>
#include <string>

namespace {

const t_accessor_symbols *s_accessor_syms;

const t_accessor_symbols &acc_syms()
{
    if (!s_accessor_syms)
        jpatcher_syms_init();
    assert(s_accessor_syms);
    return *s_accessor_syms;
}

/* Reads count doubles of the attribute into v: true only when exactly count were read. */
bool acc_read_doubles(void *x, symbol *name, long count, double *v)
{
    if (!x || !name)
        return false;
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(x, name, &ac, &av) != PLIX_ERR_NONE) {
        sysmem_freeptr(av);
        return false;
    }
    const bool ok = ac == count && av;
    for (long i = 0; ok && i < count; i++)
        v[i] = atom_getfloat(av + i);
    sysmem_freeptr(av);
    return ok;
}

t_plixerr acc_write_doubles(void *x, symbol *name, long count, const double *v)
{
    if (!x || !name)
        return -1;
    atom av[4];
    assert(count <= 4);
    for (long i = 0; i < count; i++)
        atom_setfloat(av + i, v[i]);
    return object_attr_setvalueof(x, name, count, av);
}

t_plixerr acc_get_colour(void *x, symbol *name, t_jrgba *out)
{
    return object_attr_getcolor(x, name, out);
}

t_plixerr acc_set_colour(void *x, symbol *name, const t_jrgba *c)
{
    return c ? object_attr_setcolor(x, name, c) : -1;
}

char acc_get_char(void *x, symbol *name)
{
    return x ? object_attr_getchar(x, name) : 0;
}
t_plixerr acc_set_char(void *x, symbol *name, char v)
{
    return x ? object_attr_setchar(x, name, v) : -1;
}
t_atom_long acc_get_long(void *x, symbol *name)
{
    return x ? object_attr_getlong(x, name) : 0;
}
t_plixerr acc_set_long(void *x, symbol *name, t_atom_long v)
{
    return x ? object_attr_setlong(x, name, v) : -1;
}
double acc_get_float(void *x, symbol *name)
{
    return x ? object_attr_getfloat(x, name) : 0.;
}
t_plixerr acc_set_float(void *x, symbol *name, double v)
{
    return x ? object_attr_setfloat(x, name, v) : -1;
}
symbol *acc_get_sym(void *x, symbol *name)
{
    return x ? object_attr_getsym(x, name) : nullptr;
}
t_plixerr acc_set_sym(void *x, symbol *name, symbol *v)
{
    return x ? object_attr_setsym(x, name, v) : -1;
}
object *acc_get_obj(void *x, symbol *name)
{
    return x ? object_attr_getobj(x, name) : nullptr;
}

/* The dictionary bound to "#PD" while a patcher dictionary is being loaded, else null. */
t_dictionary *acc_loading_dictionary()
{
    object *d = (object *)psym_pound_PD->s_thing;
    return d && object_classname(d) == csym_dictionary ? (t_dictionary *)d : nullptr;
}

/* The "appversion" sub-dictionary of d, or d itself when it has none. */
t_dictionary *acc_version_source(t_dictionary *d)
{
    object *v = nullptr;
    if (dictionary_getdictionary(d, psym_appversion, &v) == PLIX_ERR_NONE && v)
        return (t_dictionary *)v;
    return d;
}

/* A component as 16 bits: times 65535 plus 0.5, truncated; out-of-range components (and NaN) are held to
   0..1 first so the conversion is defined. */
unsigned short acc_to_u16(double v)
{
    const double held = v > 0. ? (v < 1. ? v : 1.) : 0.;
    return (unsigned short)(held * 65535. + 0.5);
}

} // namespace

PLIX_EXTERN_C_BEGIN

/* ==== Cached symbols ===================================================================== */

void jpatcher_syms_init(void)
{
    if (s_accessor_syms)
        return;
    plix_symbols_init(); // the names the patcher code shares; once
    static t_accessor_symbols table;
#define PLIX_ACCESSOR_SYM(field, text) table.field = gensym(text);
    PLIX_ACCESSOR_SYMBOLS(PLIX_ACCESSOR_SYM)
#undef PLIX_ACCESSOR_SYM
    s_accessor_syms = &table;
}

const t_accessor_symbols *jpatcher_accessor_syms(void)
{
    return &acc_syms();
}

/* ==== Attribute helpers for any object ==================================================== */

t_plixerr object_attr_getcolor(void *x, symbol *name, t_jrgba *out)
{
    double v[4];
    if (!out || !acc_read_doubles(x, name, 4, v))
        return -1;
    out->red = v[0];
    out->green = v[1];
    out->blue = v[2];
    out->alpha = v[3];
    return PLIX_ERR_NONE;
}

t_plixerr object_attr_setcolor(void *x, symbol *name, const t_jrgba *c)
{
    if (!x || !c)
        return -1;
    const double v[4] = {c->red, c->green, c->blue, c->alpha};
    return acc_write_doubles(x, name, 4, v);
}

t_plixerr jrgba_attr_set(t_jrgba *c, long argc, atom *argv)
{
    if (!c || argc < 4 || !argv)
        return -1;
    c->red = atom_getfloat(argv);
    c->green = atom_getfloat(argv + 1);
    c->blue = atom_getfloat(argv + 2);
    c->alpha = atom_getfloat(argv + 3);
    return PLIX_ERR_NONE;
}

t_plixerr object_attr_get_rect(void *x, symbol *name, t_rect *out)
{
    double v[4];
    if (!x || !name || !out || !acc_read_doubles(x, name, 4, v))
        return -1;
    *out = {v[0], v[1], v[2], v[3]};
    return PLIX_ERR_NONE;
}

t_plixerr object_attr_set_rect(void *x, symbol *name, const t_rect *r)
{
    if (!x || !name || !r)
        return -1;
    const double v[4] = {r->x, r->y, r->width, r->height};
    return acc_write_doubles(x, name, 4, v);
}

t_plixerr object_attr_set_xywh(void *x, symbol *name, double px, double py, double width, double height)
{
    const t_rect r = {px, py, width, height};
    return object_attr_set_rect(x, name, &r);
}

t_plixerr object_attr_getpt(void *x, symbol *name, t_pt *out)
{
    double v[2];
    if (!x || !name || !out || !acc_read_doubles(x, name, 2, v))
        return -1;
    *out = {v[0], v[1]};
    return PLIX_ERR_NONE;
}

t_plixerr object_attr_setpt(void *x, symbol *name, const t_pt *pt)
{
    if (!x || !name || !pt)
        return -1;
    const double v[2] = {pt->x, pt->y};
    return acc_write_doubles(x, name, 2, v);
}

t_plixerr object_attr_getsize(void *x, symbol *name, t_size *out)
{
    double v[2];
    if (!x || !name || !out || !acc_read_doubles(x, name, 2, v))
        return -1;
    *out = {v[0], v[1]};
    return PLIX_ERR_NONE;
}

t_plixerr object_attr_setsize(void *x, symbol *name, const t_size *size)
{
    if (!x || !name || !size)
        return -1;
    const double v[2] = {size->width, size->height};
    return acc_write_doubles(x, name, 2, v);
}

/* ==== Dictionary and atom helpers ========================================================== */

void jrgbatoatoms(const t_jrgba *c, atom *argv)
{
    if (!c || !argv)
        return;
    atom_setfloat(argv, c->red);
    atom_setfloat(argv + 1, c->green);
    atom_setfloat(argv + 2, c->blue);
    atom_setfloat(argv + 3, c->alpha);
}

void atomstojrgba(long argc, const atom *argv, t_jrgba *out)
{
    if (!out)
        return;
    if (argc > 0 && !argv)
        argc = 0;
    out->red = argc > 0 ? atom_getfloat(argv) : 0.;
    out->green = argc > 1 ? atom_getfloat(argv + 1) : 0.;
    out->blue = argc > 2 ? atom_getfloat(argv + 2) : 0.;
    out->alpha = argc > 3 ? atom_getfloat(argv + 3) : 1.;
}

t_plixerr dictionary_appendjrgba(t_dictionary *d, symbol *key, const t_jrgba *c)
{
    if (!d || !key || !c)
        return -1;
    atom av[4];
    jrgbatoatoms(c, av);
    return dictionary_appendatoms(d, key, 4, av);
}

t_plixerr dictionary_getdefjrgba(t_dictionary *d, symbol *key, t_jrgba *out, const t_jrgba *def)
{
    if (!out)
        return -1;
    long ac = 0;
    atom *av = nullptr;
    const t_plixerr err = dictionary_getatoms(d, key, &ac, &av);
    if (err != PLIX_ERR_NONE) {
        if (def)
            *out = *def;
        return err;
    }
    atomstojrgba(ac, av, out);
    return err;
}

t_plixerr dictionary_appendtrect(t_dictionary *d, symbol *key, const t_rect *r)
{
    if (!d || !key || !r)
        return -1;
    atom av[4];
    atom_setfloat(av, r->x);
    atom_setfloat(av + 1, r->y);
    atom_setfloat(av + 2, r->width);
    atom_setfloat(av + 3, r->height);
    return dictionary_appendatoms(d, key, 4, av);
}

t_plixerr dictionary_gettrect(t_dictionary *d, symbol *key, t_rect *out)
{
    long ac = 0;
    atom *av = nullptr;
    const t_plixerr err = dictionary_getatoms(d, key, &ac, &av);
    if (err != PLIX_ERR_NONE)
        return err;
    // Fewer than four stored values leave the rest of the rectangle as it was: nothing past the count is read.
    if (out) {
        double *v[4] = {&out->x, &out->y, &out->width, &out->height};
        for (long i = 0; i < 4 && i < ac; i++)
            *v[i] = atom_getfloat(av + i);
    }
    return err;
}

t_plixerr dictionary_appendtpt(t_dictionary *d, symbol *key, const t_pt *pt)
{
    if (!d || !key || !pt)
        return -1;
    atom av[2];
    atom_setfloat(av, pt->x);
    atom_setfloat(av + 1, pt->y);
    return dictionary_appendatoms(d, key, 2, av);
}

t_plixerr dictionary_gettpt(t_dictionary *d, symbol *key, t_pt *out)
{
    long ac = 0;
    atom *av = nullptr;
    const t_plixerr err = dictionary_getatoms(d, key, &ac, &av);
    if (err != PLIX_ERR_NONE)
        return err;
    if (ac < 2 || !av)
        return -1;
    if (out)
        *out = {atom_getfloat(av), atom_getfloat(av + 1)};
    return err;
}

/* ==== Patchers ============================================================================= */

long jpatcher_is_patcher(void *p)
{
    return p && object_classname(p) == csym_jpatcher ? 1 : 0;
}
object *jpatcher_get_box(t_jpatcher *p)
{
    return acc_get_obj(p, acc_syms().box);
}
char jpatcher_get_noedit(t_jpatcher *p)
{
    return acc_get_char(p, acc_syms().noedit);
}
object *jpatcher_get_collective(t_jpatcher *p)
{
    return acc_get_obj(p, acc_syms().collective);
}
t_atom_long jpatcher_get_count(t_jpatcher *p)
{
    return acc_get_long(p, acc_syms().count);
}
char jpatcher_get_presentation(t_jpatcher *p)
{
    return acc_get_char(p, acc_syms().presentation);
}
t_plixerr jpatcher_set_presentation(t_jpatcher *p, char v)
{
    return acc_set_char(p, acc_syms().presentation, v);
}
object *jpatcher_get_firstobject(t_jpatcher *p)
{
    return acc_get_obj(p, acc_syms().firstobject);
}
object *jpatcher_get_lastobject(t_jpatcher *p)
{
    return acc_get_obj(p, acc_syms().lastobject);
}
object *jpatcher_get_firstline(t_jpatcher *p)
{
    return acc_get_obj(p, acc_syms().firstline);
}
symbol *jpatcher_get_title(t_jpatcher *p)
{
    return acc_get_sym(p, acc_syms().title);
}
t_plixerr jpatcher_set_title(t_jpatcher *p, symbol *title)
{
    return acc_set_sym(p, acc_syms().title, title);
}
symbol *jpatcher_get_name(t_jpatcher *p)
{
    return acc_get_sym(p, acc_syms().name);
}
symbol *jpatcher_get_filepath(t_jpatcher *p)
{
    return acc_get_sym(p, acc_syms().filepath);
}
symbol *jpatcher_get_filename(t_jpatcher *p)
{
    return acc_get_sym(p, acc_syms().filename);
}
char jpatcher_get_bglocked(t_jpatcher *p)
{
    return acc_get_char(p, acc_syms().bglocked);
}
t_plixerr jpatcher_get_bgcolor(t_jpatcher *p, t_jrgba *out)
{
    return acc_get_colour(p, acc_syms().locked_bgcolor, out);
}
t_plixerr jpatcher_set_bgcolor(t_jpatcher *p, const t_jrgba *c)
{
    return acc_set_colour(p, acc_syms().locked_bgcolor, c);
}
t_plixerr jpatcher_get_editing_bgcolor(t_jpatcher *p, t_jrgba *out)
{
    return acc_get_colour(p, acc_syms().editing_bgcolor, out);
}
t_plixerr jpatcher_set_gridsize(t_jpatcher *p, double gx, double gy)
{
    if (!p)
        return -1;
    const double v[2] = {gx, gy};
    return acc_write_doubles(p, acc_syms().gridsize, 2, v);
}
object *jpatcher_get_controller(t_jpatcher *p)
{
    return acc_get_obj(p, acc_syms().controller);
}
object *jpatcher_get_parentpatcher(t_jpatcher *p)
{
    return acc_get_obj(p, acc_syms().parentpatcher);
}
symbol *jpatcher_get_plixclass(t_jpatcher *p)
{
    return acc_get_sym(p, acc_syms().plixclass);
}
symbol *jpatcher_get_parentclass(t_jpatcher *p)
{
    return acc_get_sym(p, acc_syms().parentclass);
}
t_plixerr jpatcher_get_rect(t_jpatcher *p, t_rect *out)
{
    return object_attr_get_rect(p, acc_syms().rect, out);
}
t_plixerr jpatcher_set_rect(t_jpatcher *p, const t_rect *r)
{
    return object_attr_set_rect(p, acc_syms().rect, r);
}
t_plixerr jpatcher_get_defrect(t_jpatcher *p, t_rect *out)
{
    return object_attr_get_rect(p, acc_syms().defrect, out);
}
t_plixerr jpatcher_set_defrect(t_jpatcher *p, const t_rect *r)
{
    return object_attr_set_rect(p, acc_syms().defrect, r);
}
symbol *jpatcher_get_default_fontname(t_jpatcher *p)
{
    return acc_get_sym(p, acc_syms().fontname);
}
float jpatcher_get_default_fontsize(t_jpatcher *p)
{
    return (float)acc_get_float(p, acc_syms().fontsize);
}
t_atom_long jpatcher_get_default_fontface(t_jpatcher *p)
{
    return acc_get_long(p, acc_syms().fontface);
}
char jpatcher_get_imprint(t_jpatcher *p)
{
    return acc_get_char(p, acc_syms().imprint);
}
long jpatcher_get_fileversion(t_jpatcher *p)
{
    return (signed char)acc_get_char(p, acc_syms().fileversion);
}
long jpatcher_get_currentfileversion(void)
{
    return 1;
}

object *jpatcher_get_box_loadsafe(t_jpatcher *p)
{
    if (!p)
        return nullptr;
    if (object *b = jpatcher_get_box(p))
        return b;
    object *held = nullptr;
    if (object_obex_lookup(p, psym_pound_box, &held) == PLIX_ERR_NONE && held)
        return held;
    // The box that was making this patcher when it was made: only while that box still lives. Asked of the
    // table of live boxes by address, so a freed box is never read.
    if (p->p_creator && p->p_creatorbox && jbox_islive(p->p_creatorbox))
        return (object *)p->p_creatorbox;
    return nullptr;
}

/* ==== Patch cords and watchpoints ========================================================== */

t_plixerr jpatchline_get_startpoint(t_jpatchline *l, double *x, double *y)
{
    double v[2];
    if (!l || !acc_read_doubles(l, acc_syms().startpoint, 2, v))
        return -1;
    if (x)
        *x = v[0];
    if (y)
        *y = v[1];
    return PLIX_ERR_NONE;
}

t_plixerr jpatchline_get_endpoint(t_jpatchline *l, double *x, double *y)
{
    double v[2];
    if (!l || !acc_read_doubles(l, acc_syms().endpoint, 2, v))
        return -1;
    if (x)
        *x = v[0];
    if (y)
        *y = v[1];
    return PLIX_ERR_NONE;
}

t_atom_long jpatchline_get_nummidpoints(t_jpatchline *l)
{
    return acc_get_long(l, acc_syms().nummidpoints);
}
char jpatchline_get_pending(t_jpatchline *l)
{
    return acc_get_char(l, acc_syms().pending);
}
t_plixerr jpatchline_get_color(t_jpatchline *l, t_jrgba *out)
{
    return acc_get_colour(l, acc_syms().color, out);
}
t_plixerr jpatchline_set_color(t_jpatchline *l, const t_jrgba *c)
{
    return acc_set_colour(l, acc_syms().color, c);
}
double jpatchline_get_straightthresh(t_jpatchline *l)
{
    return acc_get_float(l, acc_syms().straightthresh);
}
t_plixerr jpatchline_set_straightthresh(t_jpatchline *l, double v)
{
    return acc_set_float(l, acc_syms().straightthresh, v);
}
char jpatchline_get_straightstart(t_jpatchline *l)
{
    return acc_get_char(l, acc_syms().straightstart);
}
t_plixerr jpatchline_set_straightstart(t_jpatchline *l, char v)
{
    return acc_set_char(l, acc_syms().straightstart, v);
}
char jpatchline_get_straightend(t_jpatchline *l)
{
    return acc_get_char(l, acc_syms().straightend);
}
t_plixerr jpatchline_set_straightend(t_jpatchline *l, char v)
{
    return acc_set_char(l, acc_syms().straightend, v);
}
object *jpatchline_get_wiretap(t_jpatchline *l)
{
    return acc_get_obj(l, acc_syms().wiretap);
}

t_atom_long wiretap_get_id(object *w)
{
    return acc_get_long(w, acc_syms().id);
}
t_atom_long wiretap_get_flags(object *w)
{
    return acc_get_long(w, acc_syms().flags);
}
t_plixerr wiretap_set_flags(object *w, t_atom_long flags)
{
    return acc_set_long(w, acc_syms().flags, flags);
}

/* ==== Patcher views ======================================================================== */

char patcherview_get_visible(object *v)
{
    return acc_get_char(v, acc_syms().visible);
}
t_plixerr patcherview_set_visible(object *v, char flag)
{
    return acc_set_char(v, acc_syms().visible, flag);
}
t_plixerr patcherview_get_rect(object *v, t_rect *out)
{
    return object_attr_get_rect(v, acc_syms().rect, out);
}
t_plixerr patcherview_set_rect(object *v, const t_rect *r)
{
    return object_attr_set_rect(v, acc_syms().rect, r);
}
char patcherview_get_locked(object *v)
{
    return acc_get_char(v, acc_syms().locked);
}
t_plixerr patcherview_set_locked(object *v, char flag)
{
    return acc_set_char(v, acc_syms().locked, flag);
}
char patcherview_get_presentation(object *v)
{
    return acc_get_char(v, acc_syms().presentation);
}
t_plixerr patcherview_set_presentation(object *v, char flag)
{
    return acc_set_char(v, acc_syms().presentation, flag);
}
double patcherview_get_zoomfactor(object *v)
{
    return acc_get_float(v, acc_syms().zoomfactor);
}
t_plixerr patcherview_set_zoomfactor(object *v, double z)
{
    return acc_set_float(v, acc_syms().zoomfactor, z);
}
object *patcherview_get_nextview(object *v)
{
    return acc_get_obj(v, acc_syms().nextview);
}
object *patcherview_get_patcher(object *v)
{
    return acc_get_obj(v, acc_syms().patcher);
}
object *patcherview_get_topview(object *v)
{
    return acc_get_obj(v, acc_syms().topview);
}

void patcherview_canvas_to_screen(object *v, double cx, double cy, long *sx, long *sy)
{
    method m = v ? zgetfn(v, acc_syms().canvastoscreen) : nullptr;
    if (!m)
        return;
    // The view's method takes the canvas point as a record.
    const t_pt canvas = {cx, cy};
    reinterpret_cast<void (*)(object *, const t_pt *, long *, long *)>(reinterpret_cast<void (*)(void)>(m))(v, &canvas,
                                                                                                            sx, sy);
}

void patcherview_screen_to_canvas(object *v, long sx, long sy, double *cx, double *cy)
{
    method m = v ? zgetfn(v, acc_syms().screentocanvas) : nullptr;
    if (m)
        reinterpret_cast<void (*)(object *, long, long, double *, double *)>(reinterpret_cast<void (*)(void)>(m))(
            v, sx, sy, cx, cy);
}

/* ==== Text fields ========================================================================== */

object *textfield_get_owner(object *tf)
{
    return acc_get_obj(tf, acc_syms().owner);
}
t_plixerr textfield_get_textcolor(object *tf, t_jrgba *out)
{
    return acc_get_colour(tf, acc_syms().textcolor, out);
}
t_plixerr textfield_set_textcolor(object *tf, const t_jrgba *c)
{
    return acc_set_colour(tf, acc_syms().textcolor, c);
}
t_plixerr textfield_get_bgcolor(object *tf, t_jrgba *out)
{
    return acc_get_colour(tf, acc_syms().bgcolor, out);
}
t_plixerr textfield_set_bgcolor(object *tf, const t_jrgba *c)
{
    return acc_set_colour(tf, acc_syms().bgcolor, c);
}

t_plixerr textfield_get_textmargins(object *tf, double *left, double *top, double *right, double *bottom)
{
    double v[4];
    if (!tf || !acc_read_doubles(tf, acc_syms().textmargins, 4, v))
        return -1;
    double *out[4] = {left, top, right, bottom};
    for (int i = 0; i < 4; i++)
        if (out[i])
            *out[i] = v[i];
    return PLIX_ERR_NONE;
}

t_plixerr textfield_set_textmargins(object *tf, double left, double top, double right, double bottom)
{
    if (!tf)
        return -1;
    const double v[4] = {left, top, right, bottom};
    return acc_write_doubles(tf, acc_syms().textmargins, 4, v);
}

#define PLIX_TEXTFIELD_FLAG(name)                      \
    char textfield_get_##name(object *tf)              \
    {                                                  \
        return acc_get_char(tf, acc_syms().name);      \
    }                                                  \
    t_plixerr textfield_set_##name(object *tf, char v) \
    {                                                  \
        return acc_set_char(tf, acc_syms().name, v);   \
    }
PLIX_TEXTFIELD_FLAG(editonclick)
PLIX_TEXTFIELD_FLAG(selectallonedit)
PLIX_TEXTFIELD_FLAG(noactivate)
PLIX_TEXTFIELD_FLAG(readonly)
PLIX_TEXTFIELD_FLAG(wordwrap)
PLIX_TEXTFIELD_FLAG(useellipsis)
PLIX_TEXTFIELD_FLAG(autoscroll)
PLIX_TEXTFIELD_FLAG(wantsreturn)
PLIX_TEXTFIELD_FLAG(wantstab)
PLIX_TEXTFIELD_FLAG(underline)
PLIX_TEXTFIELD_FLAG(justification)
PLIX_TEXTFIELD_FLAG(autofixwidth)
#undef PLIX_TEXTFIELD_FLAG

symbol *textfield_get_emptytext(object *tf)
{
    return acc_get_sym(tf, acc_syms().emptytext);
}
t_plixerr textfield_set_emptytext(object *tf, symbol *text)
{
    return acc_set_sym(tf, acc_syms().emptytext, text);
}

/* ==== Legacy colour helpers ================================================================ */

void set_jrgba_from_palette_index(long index, t_jrgba *out)
{
    if (!out)
        return;
    // An index out of the palette is refused there, and the colour given stays as it was.
    unsigned short rgb[3] = {0, 0, 0};
    if (palette_getcolor(nullptr, index, rgb) != 0)
        return;
    out->red = rgb[0] / 65535.;
    out->green = rgb[1] / 65535.;
    out->blue = rgb[2] / 65535.;
    out->alpha = 1.;
}

long get_boxcolor_index_from_jrgba(const t_jrgba *c)
{
    if (!c)
        return -1;
    const unsigned short rgb[3] = {acc_to_u16(c->red), acc_to_u16(c->green), acc_to_u16(c->blue)};
    return boxcolor_rgb2index(rgb);
}

/* ==== Other services ======================================================================= */

long jpatcher_dictionary_modernui(t_dictionary *d)
{
    if (!d)
        d = acc_loading_dictionary();
    if (!d)
        return 1;
    t_atom_long v = 0;
    if (dictionary_getlong(acc_version_source(d), psym_modernui, &v) != PLIX_ERR_NONE)
        return 0;
    return (long)v;
}

long jpatcher_dictionary_version(void)
{
    t_dictionary *d = acc_loading_dictionary();
    t_atom_long major = 0;
    if (d && dictionary_getlong(acc_version_source(d), psym_major, &major) == PLIX_ERR_NONE)
        return (long)major;
    return ((unsigned)(unsigned short)g_plix_version >> 8) & 0xf;
}

const char *systemfontname(void)
{
    // One text per name asked: the quoted form is kept with the symbol it was made from, so the pointer
    // handed out stays valid for the process, as a symbol's text does.
    symbol *name = systemfontsym();
    if (!name)
        return "";
    if (!std::strpbrk(name->s_name, " \t\r\n"))
        return name->s_name;
    return gensym(("\"" + std::string(name->s_name) + "\"").c_str())->s_name;
}

symbol *systemfontsym(void)
{
    return preferences_getsystemfontname();
}

void jpatcher_registerfileformats(void)
{
    object *app = (object *)csym_plix->s_thing;
    if (!app)
        return;
    atom av[2];
    atom_setsym(av, acc_syms().json_suffix);
    atom_setsym(av + 1, acc_syms().json_type);
    object_method_typed(app, acc_syms().fileformat, 2, av, nullptr);
}

PLIX_EXTERN_C_END
