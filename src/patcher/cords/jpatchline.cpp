/*
** The patch cord ("jpatchline", nobox): one connection from an outlet of a source box to an inlet of a
** destination box of the same patcher. While connected and enabled it holds the kernel connection of the
** source outlet object to the destination inlet object; a disabled cord keeps its ports and connected flag
** but not the kernel connection. The cord owns its midpoints, paths, wiretap and animation, never its
** boxes or ports. Main thread only.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "data/translate/translate.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_private.h"
#include "patcher/cords/jpatchline_place.h"
#include "patcher/files/entrywriter.h"
#include "patcher/document/jpatcher_members.h"

#include "app/prefs/prefs.h"
#include "data/translate/translate.h"
#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classtable.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/notifyentry.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

PLIX_EXTERN_C_BEGIN
PLIX_EXTERN_C_END

namespace {

using patcher_private::set_readonly;
using patcher_private::MAX_SOURCES;
using patcher_private::notice;
using patcher_private::tr;
using patcher_private::tr_format;

plixclass *s_jpatchline_class;
t_hashtab *s_paintmethods;   /* type symbol -> t_jpatchline_paintmethod, never freed (cords point at them) */
long s_curved = 1;           /* the "patchline_curved" preference */

/* Longest pass-through chain followed; deeper nesting than this is taken as a loop. */
constexpr long MAX_PASSTHROUGH = 1024;

struct cord_symbols {
    symbol *patchlinecolor, *imprint, *zebbo, *patchlineupdate, *signal, *multichannelsignal,
        *gmr_matrix, *gmr_gl_texture, *newobject, *free, *linechanged, *hidden, *color, *lineconnected,
        *linedisconnected, *source, *destination, *midpoints, *disabled, *order, *watchpoint_id,
        *watchpoint_flags, *empty, *inlet, *outlet, *dictionary, *jpatcher;
};
cord_symbols S;

void syms_init()
{
    S.patchlinecolor = psym_patchlinecolor;
    S.imprint = csym_imprint;
    S.zebbo = psym_zebbo;
    S.patchlineupdate = psym_patchlineupdate;
        S.signal = csym_signal;
    S.multichannelsignal = psym_multichannelsignal;
    S.gmr_matrix = csym_gmr_matrix;
    S.gmr_gl_texture = csym_gmr_gl_texture;
    S.newobject = csym_newobject;
    S.free = csym_free;
    S.linechanged = csym_linechanged;
    S.hidden = csym_hidden;
    S.color = csym_color;
    S.lineconnected = psym_lineconnected;
    S.linedisconnected = psym_linedisconnected;
    S.source = csym_source;
    S.destination = csym_destination;
    S.midpoints = csym_midpoints;
    S.disabled = csym_disabled;
    S.order = csym_order;
    S.watchpoint_id = csym_watchpoint_id;
    S.watchpoint_flags = csym_watchpoint_flags;
    S.empty = csym_emptyname;
    S.inlet = csym_inlet;
    S.outlet = csym_outlet;
    S.dictionary = csym_dictionary;
    S.jpatcher = csym_jpatcher;
}

/* ------------------------------------------------------------------------------------------------ helpers */

object *box_object(t_jbox *b)
{
    object *o = jbox_getobject(b);
    return o ? o : reinterpret_cast<object *>(b);
}

/* The patcher's cord colour: its "patchlinecolor" when the patcher holds one of its own, else the colour it was
   made with (the object defaults' cord colour). */
t_jrgba patcher_linecolor(t_jpatcher *p)
{
    double v[4] = {0, 0, 0, 0};
    if (p && (inheritab_getflags((object *)p, S.patchlinecolor) & 1) &&
        object_attr_getdouble_array(p, S.patchlinecolor, 4, v) == 4)
        return t_jrgba{v[0], v[1], v[2], v[3]};
    return p ? p->p_default_plcolor : t_jrgba{0, 0, 0, 1};
}

bool same_color(const t_jrgba &a, const t_jrgba &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

/* The declared type of a destination: an inlet record's type; the first-inlet object declares none. */
symbol *inlet_type(void *in)
{
    if (!in || object_classname(in) != S.inlet)
        return nullptr;
    return static_cast<t_inlet *>(in)->i_type;
}

long outlet_index(t_outlet *o)
{
    if (!o || !o->o_owner)
        return 0;
    for (long i = 0;; i++) {
        t_outlet *n = outlet_nth(o->o_owner, i);
        if (!n)
            return 0;
        if (n == o)
            return i;
    }
}

/* The outlet feeding a pass-through inlet at list position n or later, or null. */
t_outlet *passthrough_source(t_outlet *o, long n)
{
    t_inlet *in = o->o_feeding;
    if (object_classname(in) != S.inlet)
        return nullptr;
    long i = 0;
    for (t_dll *r = in->i_connected; r; r = r->d_next, i++) {
        if (i < n)
            continue;
        auto *c = reinterpret_cast<t_outlet *>(r->d_method);
        if (c && object_classname(c) == S.outlet)
            return c;
    }
    return nullptr;
}

/* The caller's array when it gave one (filled up to its size), else a new one of n atoms. */
bool jpatchline_out_atoms(long *ac, atom **av, long n)
{
    if (*ac > 0 && *av) {
        if (*ac > n)
            *ac = n;
        return true;
    }
    *ac = 0;
    *av = nullptr;
    if (n == 0)
        return true;
    *av = reinterpret_cast<atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(n) * sizeof(atom)));
    if (!*av)
        return false;
    *ac = n;
    return true;
}

t_atom_long midpoint_count(t_jpatchline *x)
{
    return x->l_midpoints ? x->l_midpoints->count : 0;
}

void remove_midpoint(t_jpatchline *x, t_atom_long i)
{
    t_jpatchline_midpoints *m = x->l_midpoints;
    if (!m || i < 0 || i >= m->count)
        return;
    for (t_atom_long k = i; k + 1 < m->count; k++) {
        m->xy[2 * k] = m->xy[2 * k + 2];
        m->xy[2 * k + 1] = m->xy[2 * k + 3];
    }
    m->count--;
}

void post_connect_error(t_jpatchline *x)
{
    object_error(box_object(x->l_box1), tr_format("error connecting outlet %d to %s inlet %d"),
                 static_cast<int>(x->l_outletnum + 1), object_classname(box_object(x->l_box2))->s_name,
                 static_cast<int>(x->l_inletnum + 1));
}

/* Whether o is a box of patcher p: only such a box may end a cord of p, and nothing else is read as a box. */
bool is_box_of(object *o, t_jpatcher *p)
{
    plixclass *c = o ? object_class(o) : nullptr;
    return c && (c->c_flags & CLASS_FLAG_BOX) && reinterpret_cast<t_jbox *>(o)->b_patcher == p;
}

/* Box atom and index atom to a box of patcher p and a number; a missing box is null, a number that is not
** one is -1. A box object must belong to p: a cord never joins boxes of two patchers. */
void initboxandindex(t_jpatcher *p, const atom *boxatom, const atom *indexatom, t_jbox **box, t_atom_long *index)
{
    *box = nullptr;
    *index = -1;
    if (boxatom) {
        if (atom_gettype(boxatom) == A_OBJ) {
            auto *o = static_cast<object *>(atom_getobj(boxatom));
            if (is_box_of(o, p))
                *box = reinterpret_cast<t_jbox *>(o);
        } else if (atom_gettype(boxatom) == A_SYM) {
            symbol *s = atom_getsym(boxatom);
            symbol *changed = jpatcher_getnamechange(p, s);
            if (changed)
                s = changed;
            *box = jpatcher_getboxfromid(p, s);
            if (!*box)
                *box = jpatcher_getnamedbox(p, s);
        }
    }
    if (indexatom && (atom_gettype(indexatom) == A_LONG || atom_gettype(indexatom) == A_FLOAT))
        *index = atom_getlong(indexatom);
}

void record_outletserial(t_jpatchline *x)
{
    if (x->l_outlet)
        x->l_outletserial = __atomic_load_n(&x->l_outlet->o_cacheserial, __ATOMIC_RELAXED);
}

/* Sorts the cord's source outlet again and tells each cord of that outlet whose place in it changed. */
void resort_outlet(t_jpatchline *x)
{
    if (!x->l_outlet || !x->l_box1)
        return;
    jbox_sort_outlet(x->l_box1, x->l_outlet);
    std::vector<t_jpatchline *> same;
    for (t_jpatchline *l : jpatcher_cordsof(x->l_patcher, x->l_box1))
        if (l->l_outlet == x->l_outlet && l->l_connected)
            same.push_back(l);
    for (t_jpatchline *l : same)
        jpatchline_patchlineupdate(l, 2);
}

/* ---------------------------------------------------------------------------------- attribute accessors */

t_plixerr get_points(long *ac, atom **av, const double *v, long n)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    if (!jpatchline_out_atoms(ac, av, n))
        return PLIX_ERR_OUT_OF_MEM;
    for (long i = 0; i < *ac; i++)
        atom_setfloat(*av + i, v[i]);
    return PLIX_ERR_NONE;
}

t_plixerr get_startpoint(t_jpatchline *x, void *, long *ac, atom **av)
{
    double p[2];
    jpatchline_getstartpoint(x, p, p + 1);
    return get_points(ac, av, p, 2);
}

t_plixerr get_endpoint(t_jpatchline *x, void *, long *ac, atom **av)
{
    double p[2];
    jpatchline_getendpoint(x, p, p + 1);
    return get_points(ac, av, p, 2);
}

t_plixerr get_nummidpoints(t_jpatchline *x, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    if (!jpatchline_out_atoms(ac, av, 1))
        return PLIX_ERR_OUT_OF_MEM;
    atom_setlong(*av, midpoint_count(x));
    return PLIX_ERR_NONE;
}

t_plixerr get_midpoints(t_jpatchline *x, void *, long *ac, atom **av)
{
    t_atom_long n = midpoint_count(x);
    return get_points(ac, av, x->l_midpoints ? x->l_midpoints->xy : nullptr, static_cast<long>(2 * n));
}

t_plixerr set_midpoints(t_jpatchline *x, void *, long ac, atom *av)
{
    return jpatchline_settrail(x, ac, av);
}

t_plixerr get_allpoints(t_jpatchline *x, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    t_atom_long n = midpoint_count(x);
    long total = static_cast<long>(2 * n) + (x->l_box1 ? 2 : 0) + (x->l_box2 ? 2 : 0);
    if (!jpatchline_out_atoms(ac, av, total))
        return PLIX_ERR_OUT_OF_MEM;
    long k = 0;
    auto put = [&](double v) {
        if (k < *ac)
            atom_setfloat(*av + k, v);
        k++;
    };
    double px, py;
    if (x->l_box1) {
        jpatchline_getstartpoint(x, &px, &py);
        put(px);
        put(py);
    }
    for (t_atom_long i = 0; i < 2 * n; i++)
        put(x->l_midpoints->xy[i]);
    if (x->l_box2) {
        jpatchline_getendpoint(x, &px, &py);
        put(px);
        put(py);
    }
    return PLIX_ERR_NONE;
}

t_plixerr get_pending(t_jpatchline *x, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    if (!jpatchline_out_atoms(ac, av, 1))
        return PLIX_ERR_OUT_OF_MEM;
    atom_setlong(*av, x->l_box2 ? 0 : 1);
    return PLIX_ERR_NONE;
}

t_plixerr set_cord_hidden(t_jpatchline *x, void *, long ac, atom *av)
{
    jpatchline_set_hidden(x, ac > 0 && av && atom_getlong(av) ? 1 : 0);
    return PLIX_ERR_NONE;
}

t_plixerr get_patchlinecolor(t_jpatchline *x, void *, long *ac, atom **av)
{
    t_jrgba c = x->l_customcolor ? x->l_color : patcher_linecolor(x->l_patcher);
    double v[4] = {c.red, c.green, c.blue, c.alpha};
    return get_points(ac, av, v, 4);
}

t_plixerr set_patchlinecolor(t_jpatchline *x, void *, long ac, atom *av)
{
    if (ac < 3 || !av)
        return PLIX_ERR_GENERIC;
    t_jrgba c = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), ac > 3 ? atom_getfloat(av + 3) : 1.};
    jpatchline_setcolor(x, &c);
    return PLIX_ERR_NONE;
}

t_plixerr get_nextline(t_jpatchline *x, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    if (!jpatchline_out_atoms(ac, av, 1))
        return PLIX_ERR_OUT_OF_MEM;
    atom_setobj(*av, jpatchline_get_nextline(x));
    return PLIX_ERR_NONE;
}

t_plixerr get_wiretap_info(t_jpatchline *x, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    if (!jpatchline_out_atoms(ac, av, 2))
        return PLIX_ERR_OUT_OF_MEM;
    atom_setlong(*av, x->l_wiretapid);
    if (*ac > 1)
        atom_setlong(*av + 1, x->l_wiretapflags);
    return PLIX_ERR_NONE;
}

t_plixerr set_wiretap_info(t_jpatchline *x, void *, long ac, atom *av)
{
    if (ac < 2 || !av)
        return PLIX_ERR_NONE;
    t_atom_long id = atom_getlong(av), flags = atom_getlong(av + 1);
    if (id == 0 && flags == 0)
        jpatchline_removewiretap(x);
    else
        jpatchline_addwiretap(x, static_cast<long>(id), static_cast<long>(flags));
    return PLIX_ERR_NONE;
}

t_plixerr get_colorattrname(t_jpatchline *, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    if (!jpatchline_out_atoms(ac, av, 1))
        return PLIX_ERR_OUT_OF_MEM;
    atom_setsym(*av, S.patchlinecolor);
    return PLIX_ERR_NONE;
}

/* Disabling suspends the kernel connection but keeps the cord connected with its ports, so enabling only
** has to connect the kernel ports again. An enable that the kernel refuses leaves the cord disabled. */
t_plixerr set_disabled(t_jpatchline *x, void *, long ac, atom *av)
{
    char v = ac > 0 && av && atom_getlong(av) ? 1 : 0;
    if (v == x->l_disabled)
        return PLIX_ERR_NONE;
    t_plixerr r = PLIX_ERR_NONE;
    if (v) {
        x->l_disabled = 1;
        if (x->l_outlet && x->l_inlet)
            outlet_rm(x->l_outlet, reinterpret_cast<object *>(x->l_inlet));
    } else {
        x->l_disabled = 0;
        if (x->l_outlet && x->l_inlet) {
            if (outlet_add(x->l_outlet, reinterpret_cast<object *>(x->l_inlet)) != 0) {
                x->l_disabled = 1;
                post_connect_error(x);
                return PLIX_ERR_GENERIC;
            }
            // Added last: back to its place among the outlet's connections.
            resort_outlet(x);
        } else {
            r = jpatchline_plugin(x);
        }
    }
    if (x->l_box1)
        outlet_notify(jbox_getoutlet(x->l_box1, static_cast<long>(x->l_outletnum)));
    // The views show a disabled cord's badge: they look at the cord again.
    notice(x, S.linechanged);
    return r;
}

t_plixerr set_defpaintmethod(t_jpatchline *x, void *, long ac, atom *av)
{
    x->l_defpaintmethod = ac > 0 && av ? atom_getsym(av) : nullptr;
    jpatchline_initpaintmethod(x);
    return PLIX_ERR_NONE;
}

t_plixerr set_editactive(t_jpatchline *x, void *, long ac, atom *av)
{
    char v = ac > 0 && av && atom_getlong(av) ? 1 : 0;
    if (v != x->l_editactive) {
        x->l_editactive = v;
        notice(x, S.color);
    }
    return PLIX_ERR_NONE;
}

/* ------------------------------------------------------------------------------------------ class set-up */

#include "patcher/cords/jpatchline_table_gen.h"

void prefs_client(long code, short)
{
    if (code == PREFERENCES_CLIENT_RESTORED)
        jpatchline_definepreference();
}

/* The cord's watch point, when it has one. */
void append_wiretap(t_jpatchline *x, patcher_entry::entry_sink &out)
{
    if (!x->l_wiretap)
        return;
    out.lng(S.watchpoint_id, x->l_wiretapid);
    out.lng(S.watchpoint_flags, x->l_wiretapflags);
}

/* The patcher's imprint setting: read once for the walk of the patcher whose cords are written straight to its
   text. */
bool cord_imprint(t_jpatchline *x)
{
    if (!x->l_patcher)
        return false;
    if (const patcher_entry::walk_context *w = patcher_entry::current_walk(); w && w->patcher == x->l_patcher)
        return w->imprint != 0;
    return object_attr_getlong(x->l_patcher, S.imprint) != 0;
}

/* The body of jpatchline_appendtodictionary, and of a cord's entry written straight to text. */
void append_line(t_jpatchline *x, patcher_entry::entry_sink &out)
{
    atom end[2];
    atom_setsym(end, x->l_box1 && x->l_box1->b_id ? x->l_box1->b_id : S.empty);
    atom_setlong(end + 1, x->l_outletnum);
    out.atoms(S.source, 2, end);
    atom_setsym(end, x->l_box2 && x->l_box2->b_id ? x->l_box2->b_id : S.empty);
    atom_setlong(end + 1, x->l_inletnum);
    out.atoms(S.destination, 2, end);
    object *o = reinterpret_cast<object *>(x);
    if (x->l_hidden)
        out.attribute(S.hidden, S.hidden, o, 0);
    if (x->l_customcolor || cord_imprint(x))
        out.attribute(S.color, S.patchlinecolor, o, 0);
    if (midpoint_count(x) > 0)
        out.attribute(S.midpoints, S.midpoints, o, 0);
    append_wiretap(x, out);
    if (x->l_disabled)
        out.attribute(S.disabled, S.disabled, o, 0);
    if (x->l_outlet && outlet_hasmultipleconnections(x->l_outlet)) {
        long order = outlet_getorder(x->l_outlet, reinterpret_cast<object *>(x->l_inlet));
        if (order >= 0)
            out.lng(S.order, order);
    }
}

} // namespace

PLIX_EXTERN_C_BEGIN

/* ------------------------------------------------------------------------------------------ the class */

long jpatchline_initclass(void)
{
    if (s_jpatchline_class)
        return 0;
    syms_init();
    plixclass *c = class_new("jpatchline", PLIX_METHOD(jpatchline_new), PLIX_METHOD(jpatchline_free),
                             static_cast<long>(sizeof(t_jpatchline)), nullptr, A_GIMME, 0);
    if (!c)
        return -1;
    classtable_addattrs(c, k_jpatchline_attrs, k_jpatchline_attrs_count, 0, tr);
    classtable_addmessages(c, k_jpatchline_messages, k_jpatchline_messages_count, 0);
    class_register(csym_nobox, c);
    s_jpatchline_class = c;
    jpatchline_addpaintmethod(S.signal, jpatchline_paint_signal, 3., 3.);
    jpatchline_addpaintmethod(S.gmr_matrix, jpatchline_paint_gmr_matrix, 3., 3.);
    jpatchline_addpaintmethod(S.gmr_gl_texture, jpatchline_paint_gmr_gl_texture, 3., 3.);
    jpatchline_addpaintmethod(S.multichannelsignal, jpatchline_paint_multichannelsignal, 3., 3.);
    if (jpatchline_definepreference() != 0)
        preferences_addclient(prefs_client);
    for (const char *name : {"watchpoint_id", "watchpoint_flags", "destination", "default_plcolor",
                             "default_sigplcolor", "default_matrixplcolor", "default_multichannelplcolor",
                             "patchlineupdate", "watchpoint_gotmessage", "patchlinecolor", "lineconnected",
                             "linedisconnected"})
        gensym(name);
    return 0;
}

void *jpatchline_new(symbol *, long argc, atom *argv)
{
    if (argc <= 0 || !argv)
        return nullptr;
    auto *p = atom_gettype(argv) == A_OBJ ? static_cast<t_jpatcher *>(atom_getobj(argv)) : nullptr;
    if (!p || object_classname(p) != S.jpatcher) {
        error("jpatchline_new: missing patcher");
        return nullptr;
    }
    t_dictionary *d = nullptr;
    const atom *srcbox = nullptr, *srcindex = nullptr, *dstbox = nullptr, *dstindex = nullptr;
    if (argc >= 2 && atom_gettype(argv + 1) == A_OBJ && object_classname(atom_getobj(argv + 1)) == S.dictionary) {
        d = static_cast<t_dictionary *>(atom_getobj(argv + 1));
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms(d, S.source, &ac, &av) == 0 && ac >= 2) {
            srcbox = av;
            srcindex = av + 1;
        }
    } else if (argc >= 5) {
        srcbox = argv + 1;
        srcindex = argv + 2;
        dstbox = argv + 3;
        dstindex = argv + 4;
    } else {
        error("jpatchline_new: expected a cord dictionary or source box, outlet, destination box, inlet");
        return nullptr;
    }

    t_jbox *box1, *box2;
    t_atom_long outletnum, inletnum;
    initboxandindex(p, srcbox, srcindex, &box1, &outletnum);
    if (box1 && !jbox_get_bogus(box1) && (outletnum < 0 || outletnum >= jbox_numoutlets(box1)))
        object_error(reinterpret_cast<object *>(box1), "%s", tr("patchcord outlet out of range: deleting patchcord"));
    if (d) {
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms(d, S.destination, &ac, &av) == 0 && ac >= 2) {
            dstbox = av;
            dstindex = av + 1;
        }
    }
    initboxandindex(p, dstbox, dstindex, &box2, &inletnum);
    // A saved cord names both its boxes: one that names a box the patcher does not have would otherwise be
    // dropped without a word (or left pending, as a cord being drawn is).
    if (d) {
        const atom *named[2] = {srcbox, dstbox};
        t_jbox *found[2] = {box1, box2};
        for (int end = 0; end < 2; end++)
            if (named[end] && atom_gettype(named[end]) == A_SYM && !found[end]) {
                if (t_jbox *other = found[1 - end])
                    object_error(reinterpret_cast<object *>(other), "patchcord %s box %s not found: deleting patchcord",
                                 end ? "destination" : "source", atom_getsym(named[end])->s_name);
                else
                    error("patchcord %s box %s not found: deleting patchcord", end ? "destination" : "source",
                          atom_getsym(named[end])->s_name);
                return nullptr;
            }
    }
    if ((!box1 && !box2) || (box1 && outletnum < 0) || (box2 && inletnum < 0))
        return nullptr;

    auto *x = static_cast<t_jpatchline *>(object_alloc(s_jpatchline_class));
    if (!x)
        return nullptr;
    // The midpoint list is made by the first edit that gives the cord a bend: most cords never have one.
    x->l_midpoints = nullptr;
    x->l_patcher = p;
    x->l_box1 = box1;
    x->l_outletnum = box1 ? outletnum : 0;
    x->l_box2 = box2;
    x->l_inletnum = box2 ? inletnum : 0;
    x->l_color = patcher_linecolor(p);
    x->l_straightthresh = 6.0;
    x->l_lastorder = -1;
    if (box1)
        x->l_outlet = jbox_getoutlet(box1, static_cast<long>(outletnum));
    if (box2)
        x->l_inlet = static_cast<t_inlet *>(jbox_getinlet(box2, static_cast<long>(inletnum)));
    jpatchline_disableoutlet(x);
    if (box1 && box2 && jpatchline_completeconnection(x, nullptr, 0) != 0) {
        x->l_patcher = nullptr;   // never announced nor linked: no "free" notice, nothing to unlink
        object_free(x);
        return nullptr;
    }
    if (d) {
        const symbol *keys[][2] = {{S.hidden, S.hidden}, {S.color, S.patchlinecolor},
                                   {S.midpoints, S.midpoints}, {S.disabled, S.disabled}};
        for (auto &k : keys) {
            long ac = 0;
            atom *av = nullptr;
            if (dictionary_getatoms(d, const_cast<symbol *>(k[0]), &ac, &av) == 0)
                object_attr_setvalueof(x, const_cast<symbol *>(k[1]), ac, av);
        }
    }
    jpatchline_initpaintmethod(x);
    jpatcher_linkline(p, x);
    notice(x, S.newobject);
    t_atom_long id, flags;
    if (d && dictionary_getlong(d, S.watchpoint_id, &id) == 0 && dictionary_getlong(d, S.watchpoint_flags, &flags) == 0)
        jpatchline_addwiretap(x, static_cast<long>(id), static_cast<long>(flags));
    record_outletserial(x);
    return x;
}

void jpatchline_free(t_jpatchline *x)
{
    jpatchline_cancelanimations(x);
    jpatchline_eventprobe_stop(x);
    // A probe ends with its cord, plugged in or not: the engine must stop writing before the cord goes.
    if (x->l_probeactive) {
        jpatchline_endprobe(x);
        x->l_probeactive = 0;
    }
    if (x->l_connected && x->l_box1 && x->l_box2)
        jpatchline_unplug(x);
    notice(x, S.free);
    if (x->l_patcher)
        jpatcher_unlinkline(x->l_patcher, x);
    sysmem_freeptr(x->l_midpoints);
    x->l_midpoints = nullptr;
    jpatchline_freepath(x);
    jpatchline_freepathcontext(x);
    // The debugger keeps a list of its wiretaps: it takes this one out as it frees it.
    if (object *w = x->l_wiretap) {
        x->l_wiretap = nullptr;
        object_detach_byptr(x, w);
        g_jpatchline_seams.wiretap_remove(w);
    }
}

/* ------------------------------------------------------------------------------------------ connecting */

t_plixerr jpatchline_completeconnection(t_jpatchline *x, t_jbox *box, long index)
{
    double duration = 0;
    t_eventcontext *ec = eventcontext_get();
    if (ec && ec->e_kind == EVENTCONTEXT_KIND_UI)
        duration = static_cast<double>(preferences_getlong("wiggletime"));
    return jpatchline_completeconnection_animated(x, box, index, duration);
}

t_plixerr jpatchline_completeconnection_animated(t_jpatchline *x, t_jbox *box, long index, double duration)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    if (x->l_connected) {
        error("jpatchline_completeconnection: connection already completed.");
        return PLIX_ERR_GENERIC;
    }
    if (box && !is_box_of(reinterpret_cast<object *>(box), x->l_patcher)) {
        error("jpatchline_completeconnection: %s is not a box of the cord's patcher",
              object_classname(box)->s_name);
        return PLIX_ERR_GENERIC;
    }
    enum { MOVED_NONE, MOVED_START, MOVED_END } moved = MOVED_NONE;
    double oldx = 0, oldy = 0;
    t_jbox *old1 = x->l_box1, *old2 = x->l_box2;
    if (box && x->l_box1) {
        jpatchline_getendpoint(x, &oldx, &oldy);
        remove_midpoint(x, midpoint_count(x) - 1);
        x->l_box2 = box;
        x->l_inletnum = index;
        moved = MOVED_END;
    } else if (box) {
        jpatchline_getstartpoint(x, &oldx, &oldy);
        remove_midpoint(x, 0);
        x->l_box1 = box;
        x->l_outletnum = index;
        moved = MOVED_START;
    }
    if (moved != MOVED_NONE)
        jpatcher_members_lineends(x->l_patcher, x, old1, old2);
    if (!x->l_box1 || !x->l_box2) {
        error("jpatchline_completeeconnection: not enough information.");
        return PLIX_ERR_GENERIC;
    }
    if ((x->l_inletnum < 0 || !jbox_getinlet(x->l_box2, static_cast<long>(x->l_inletnum))) &&
        !jbox_get_bogus(x->l_box2)) {
        object_error(reinterpret_cast<object *>(x->l_box2), "%s",
                     tr("patchcord inlet out of range: deleting patchcord"));
        return PLIX_ERR_GENERIC;
    }
    t_plixerr r = jpatchline_plugin(x);
    if (duration == 0) {
        jpatchline_cancelanimations(x);
        return r;
    }
    jpatchline_wiggle(x, duration);
    auto *a = static_cast<t_jpatchline_animation *>(x->l_animation);
    if (a && moved != MOVED_NONE) {
        double nx, ny;
        if (moved == MOVED_END)
            jpatchline_getendpoint(x, &nx, &ny);
        else
            jpatchline_getstartpoint(x, &nx, &ny);
        a->a_oldx = oldx;
        a->a_oldy = oldy;
        a->a_startmoves = moved == MOVED_START;
        a->a_endmoves = moved == MOVED_END;
        a->a_split = (nx - oldx) * (nx - oldx) + (ny - oldy) * (ny - oldy) > 100 ? 0.25 : 0;
    }
    return r;
}

t_plixerr jpatchline_plugin(t_jpatchline *x)
{
    if (!x || !x->l_box1 || !x->l_box2)
        return PLIX_ERR_GENERIC;
    x->l_outlet = nullptr;
    x->l_inlet = nullptr;
    long on = static_cast<long>(x->l_outletnum), in = static_cast<long>(x->l_inletnum);
    t_outlet *o = on >= 0 ? jbox_getoutlet(x->l_box1, on) : nullptr;
    if (!o && on >= 0 && jbox_get_bogus(x->l_box1))
        o = jbogus_makeoutlet(x->l_box1, on);
    if (!o)
        return PLIX_ERR_GENERIC;
    void *i = in >= 0 ? jbox_getinlet(x->l_box2, in) : nullptr;
    if (!i && in >= 0 && jbox_get_bogus(x->l_box2))
        i = jbogus_makeinlet(x->l_box2, in);
    if (!i)
        return PLIX_ERR_GENERIC;
    if (!x->l_disabled && outlet_add(o, static_cast<object *>(i)) != 0) {
        post_connect_error(x);
        return PLIX_ERR_GENERIC;
    }
    x->l_connected = 1;
    x->l_outlet = o;
    x->l_inlet = static_cast<t_inlet *>(i);
    if (x->l_wiretapflags)
        jpatchline_addwiretap(x, static_cast<long>(x->l_wiretapid), static_cast<long>(x->l_wiretapflags));
    jpatchline_initpaintmethod(x);
    jpatchline_disableoutlet(x);
    jbox_sort_outlet(x->l_box1, o);
    jpatchline_straightenends(x);
    jpatchline_freepath(x);
    notice(x, S.linechanged);
    jpatchline_patchlineupdate(x, 1);
    record_outletserial(x);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchline_unplug(t_jpatchline *x)
{
    if (!x)
        return PLIX_ERR_NONE;
    if (x->l_outlet && x->l_inlet) {
        // The outlet must not keep an unplugged cord as its event probe.
        jpatchline_eventprobe_stop(x);
        x->l_connected = 0;
        jpatchline_patchlineupdate(x, 0);
        if (!x->l_disabled)
            outlet_rm(x->l_outlet, reinterpret_cast<object *>(x->l_inlet));
        x->l_outlet = nullptr;
        x->l_inlet = nullptr;
    }
    jpatchline_freepath(x);
    notice(x, S.linechanged);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchline_patchlineupdate(t_jpatchline *x, long kind)
{
    if (!x || !x->l_box1 || !x->l_box2)
        return PLIX_ERR_GENERIC;
    if (kind == 2 && x->l_outlet) {
        t_atom_long order = outlet_getorder(x->l_outlet, reinterpret_cast<object *>(x->l_inlet));
        if (order == x->l_lastorder)
            return PLIX_ERR_NONE;
        x->l_lastorder = order;
    }
    typedef t_plixerr (*updatefn)(object *, t_jpatchline *, long, object *, long, object *, long);
    object *src = box_object(x->l_box1), *dst = box_object(x->l_box2);
    for (object *o : {src, dst}) {
        method m = zgetfn(o, S.patchlineupdate);
        if (m)
            reinterpret_cast<updatefn>(reinterpret_cast<void (*)(void)>(m))(
                o, x, kind, src, static_cast<long>(x->l_outletnum), dst, static_cast<long>(x->l_inletnum));
    }
    if (kind == 0)
        notice(x, S.linedisconnected);
    else if (kind == 1)
        notice(x, S.lineconnected);
    return PLIX_ERR_NONE;
}

void jpatchline_updateinletnum(t_jpatchline *x, long redraw)
{
    if (!x || !x->l_connected || !x->l_box2)
        return;
    long n = jbox_numinlets(x->l_box2);
    for (long i = 0; i < n; i++)
        if (jbox_getinlet(x->l_box2, i) == x->l_inlet) {
            x->l_inletnum = i;
            if (redraw) {
                jpatchline_freepath(x);
                notice(x, S.linechanged);
            }
            return;
        }
    error("jpatchline_updateinletnum: inlet not found");
}

void jpatchline_updateoutletnum(t_jpatchline *x, long redraw)
{
    if (!x || !x->l_connected || !x->l_box1)
        return;
    long n = jbox_numoutlets(x->l_box1);
    for (long i = 0; i < n; i++)
        if (jbox_getoutlet(x->l_box1, i) == x->l_outlet) {
            x->l_outletnum = i;
            if (redraw) {
                jpatchline_freepath(x);
                notice(x, S.linechanged);
            }
            return;
        }
    error("jpatchline_updateoutletnum: outlet not found");
}

/* A code-export patcher only describes its cords: nothing may leave their outlets. */
void jpatchline_disableoutlet(t_jpatchline *x)
{
    if (x && x->l_outlet && x->l_patcher && x->l_patcher->p_classnamespace == S.zebbo)
        outlet_enable(x->l_outlet, 0);
}

/* ------------------------------------------------------------------------------------------ data type */

symbol *outlet_gets2(struct outlet *o, object **owner, long *ordinal)
{
    if (!o)
        return nullptr;
    t_outlet *cur = o;
    for (long depth = 0; cur->o_feeding; depth++) {
        if (depth >= MAX_PASSTHROUGH)
            return nullptr;
        cur = passthrough_source(cur, 0);
        if (!cur)
            return nullptr;
    }
    if (owner)
        *owner = cur->o_owner;
    if (ordinal)
        *ordinal = outlet_index(cur);
    return cur->o_type;
}

struct outlet *outlet_gets2_nth(struct outlet *o, long n, object **owner, symbol **type, long *ordinal, long flag)
{
    if (!o)
        return nullptr;
    if (!o->o_feeding && n != 0 && !flag)
        return nullptr;
    t_outlet *cur = o;
    for (long depth = 0; cur->o_feeding; depth++) {
        if (depth >= MAX_PASSTHROUGH)
            return nullptr;
        cur = passthrough_source(cur, n);
        if (!cur)
            return nullptr;
    }
    if (owner)
        *owner = cur->o_owner;
    if (type)
        *type = cur->o_type;
    if (ordinal)
        *ordinal = outlet_index(cur);
    return cur;
}

symbol *jpatchline_gettype(t_jpatchline *x)
{
    if (!x)
        return nullptr;
    if (x->l_outlet)
        return outlet_gets2(x->l_outlet, nullptr, nullptr);
    return inlet_type(x->l_inlet);
}

long jpatchline_istype(t_jpatchline *x, symbol *type)
{
    if (!x)
        return 0;
    if (x->l_outlet) {
        for (long n = 0; n < MAX_SOURCES; n++) {
            symbol *t = nullptr;
            if (!outlet_gets2_nth(x->l_outlet, n, nullptr, &t, nullptr, 0))
                break;
            if (t == type)
                return 1;
        }
        return 0;
    }
    return x->l_inlet && inlet_type(x->l_inlet) == type ? 1 : 0;
}

long jpatchline_issignaltype(t_jpatchline *x)
{
    if (!x || !x->l_paintmethod)
        return 0;
    return x->l_paintmethod == jpatchline_getpaintmethod(S.signal) ||
                   x->l_paintmethod == jpatchline_getpaintmethod(S.multichannelsignal)
               ? 1
               : 0;
}

long jpatchline_ismultichannelsignal(t_jpatchline *x)
{
    return x && x->l_paintmethod && x->l_paintmethod == jpatchline_getpaintmethod(S.multichannelsignal) ? 1 : 0;
}

void jpatchline_initpaintmethod(t_jpatchline *x)
{
    if (!x)
        return;
    x->l_paintmethod = nullptr;
    symbol *type = nullptr;
    if (x->l_outlet)
        type = outlet_gets2(x->l_outlet, nullptr, nullptr);
    else if (x->l_inlet)
        type = inlet_type(x->l_inlet);
    if (!type)
        type = x->l_defpaintmethod;
    if (type)
        x->l_paintmethod = jpatchline_getpaintmethod(type);
}

t_plixerr jpatchline_addpaintmethod(symbol *type, t_jpatchline_painter fn, double a, double b)
{
    if (!type)
        return PLIX_ERR_GENERIC;
    if (!s_paintmethods) {
        s_paintmethods = hashtab_new(0);
        if (!s_paintmethods)
            return PLIX_ERR_OUT_OF_MEM;
        hashtab_flags(s_paintmethods, OBJ_FLAG_DATA);
    }
    t_jpatchline_paintmethod *e = jpatchline_getpaintmethod(type);
    if (!e) {
        e = reinterpret_cast<t_jpatchline_paintmethod *>(sysmem_newptrclear(sizeof(t_jpatchline_paintmethod)));
        if (!e)
            return PLIX_ERR_OUT_OF_MEM;
        e->pm_type = type;
        if (hashtab_storeflags(s_paintmethods, type, reinterpret_cast<object *>(e), OBJ_FLAG_DATA) != 0) {
            sysmem_freeptr(e);
            return PLIX_ERR_GENERIC;
        }
    }
    e->pm_fn = fn;
    e->pm_a = a;
    e->pm_b = b;
    return PLIX_ERR_NONE;
}

t_jpatchline_paintmethod *jpatchline_getpaintmethod(symbol *type)
{
    object *e = nullptr;
    if (!s_paintmethods || !type || hashtab_lookup(s_paintmethods, type, &e) != 0)
        return nullptr;
    return reinterpret_cast<t_jpatchline_paintmethod *>(e);
}

/* ------------------------------------------------------------------------------------------ saving */

void jpatchline_appendtodictionary(t_jpatchline *x, struct _dictionary *d)
{
    if (!x || !d)
        return;
    patcher_entry::entry_sink out{d, nullptr};
    append_line(x, out);
}

void jpatchline_prefetchentry(t_jpatchline *x, long step)
{
    if (!x)
        return;
    if (step <= 0) {
        for (size_t at = 0; at < sizeof(t_jpatchline); at += 64)
            __builtin_prefetch(reinterpret_cast<const char *>(x) + at);
        return;
    }
    if (step == 1) {
        if (x->l_outlet)
            __builtin_prefetch(x->l_outlet);
        for (t_jbox *b : {x->l_box1, x->l_box2})
            if (b)
                __builtin_prefetch(&b->b_id);
    }
    // The outlet's connections, which the cord's order is read from.
    if (step == 2 && x->l_outlet && x->l_outlet->o_snapshot)
        __builtin_prefetch(x->l_outlet->o_snapshot);
}

long jpatchline_writeentry(t_jpatchline *x, symbol *itemkey, t_jsonwriter *w, const char *before)
{
    if (!x || !itemkey || !w ||
        zgetfn(reinterpret_cast<object *>(x), csym_appendtodictionary) !=
            CLASSTABLE_MESSAGE_FN(jpatchline_appendtodictionary))
        return 0;
    patcher_entry::direct_entry *e = patcher_entry::take_entry();
    if (!e)
        return -1;
    patcher_entry::entry_sink out{nullptr, e};
    append_line(x, out);
    const long written = patcher_entry::write_element(*e, itemkey, w, before);
    patcher_entry::give_back(e);
    return written < 0 ? -1 : 1;
}

void jpatchline_appendwiretap(t_jpatchline *x, struct _dictionary *d)
{
    if (!x || !d)
        return;
    patcher_entry::entry_sink out{d, nullptr};
    append_wiretap(x, out);
}

struct _dictionary *jpatchline_getformatting(t_jpatchline *x)
{
    if (!x)
        return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    if (x->l_customcolor) {
        atom c[4];
        atom_setfloat(c, x->l_color.red);
        atom_setfloat(c + 1, x->l_color.green);
        atom_setfloat(c + 2, x->l_color.blue);
        atom_setfloat(c + 3, x->l_color.alpha);
        dictionary_appendatoms(d, S.patchlinecolor, 4, c);
    }
    dictionary_appendlong(d, S.disabled, x->l_disabled);
    dictionary_appendlong(d, S.hidden, x->l_hidden);
    return d;
}

void jpatchline_applyformatting(t_jpatchline *x, struct _dictionary *d)
{
    if (!x || !d)
        return;
    for (symbol *key : {S.patchlinecolor, S.hidden, S.disabled}) {
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms(d, key, &ac, &av) == 0)
            object_attr_setvalueof(x, key, ac, av);
    }
}

void jpatchline_setcolor(t_jpatchline *x, const t_jrgba *color)
{
    if (!x || !color)
        return;
    x->l_color = *color;
    x->l_customcolor = same_color(*color, patcher_linecolor(x->l_patcher)) ? 0 : 1;
    notice(x, S.color);
}

/* ------------------------------------------------------------------------------------------ accessors */

t_jbox *jpatchline_get_box1(t_jpatchline *x) { return x ? x->l_box1 : nullptr; }
long jpatchline_get_outletnum(t_jpatchline *x) { return x ? static_cast<long>(x->l_outletnum) : 0; }
t_jbox *jpatchline_get_box2(t_jpatchline *x) { return x ? x->l_box2 : nullptr; }
long jpatchline_get_inletnum(t_jpatchline *x) { return x ? static_cast<long>(x->l_inletnum) : 0; }
char jpatchline_get_hidden(t_jpatchline *x) { return x ? x->l_hidden : 0; }

t_jpatchline *jpatchline_get_nextline(t_jpatchline *x)
{
    if (!x || !x->l_patcher || !x->l_patcher->p_lines)
        return nullptr;
    // The list's cursor makes a walk from cord to cord constant time per step.
    void *next = nullptr;
    linklist_next(x->l_patcher->p_lines, x, &next);
    return static_cast<t_jpatchline *>(next);
}

t_atom_long jpatchline_getplace(t_jpatchline *x)
{
    if (!x || !x->l_patcher || !x->l_patcher->p_lines)
        return -1;
    return linklist_objptr2index(x->l_patcher->p_lines, x);
}

t_plixerr jpatchline_setplace(t_jpatchline *x, t_atom_long place)
{
    const t_atom_long at = jpatchline_getplace(x);
    if (at < 0)
        return PLIX_ERR_GENERIC;
    t_linklist *lines = x->l_patcher->p_lines;
    const t_atom_long last = linklist_getsize(lines) - 1;
    const t_atom_long to = place < 0 ? 0 : place > last ? last : place;
    if (to == at)
        return PLIX_ERR_NONE;
    // The cord that now holds the place: moving towards the head goes before it, towards the tail after it.
    void *there = linklist_getindex(lines, static_cast<long>(to));
    if (!there || !(to < at ? linklist_movebeforeobjptr(lines, x, there) : linklist_moveafterobjptr(lines, x, there)))
        return PLIX_ERR_GENERIC;
    assert(linklist_objptr2index(lines, x) == to);
    jpatcher_members_linemoved(x->l_patcher, x);
    // Connections whose destinations stand level are served in the cords' list order: sort them again.
    if (x->l_connected && x->l_outlet && x->l_box1)
        resort_outlet(x);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchline_set_hidden(t_jpatchline *x, char hidden)
{
    if (!x)
        return -1;
    x->l_hidden = hidden ? 1 : 0;
    notice(x, S.hidden);
    return PLIX_ERR_NONE;
}

/* ------------------------------------------------------------------------------------------ curved cords */

/* The preference lives on the application object; without one (a build or test that makes none) the curved
** flag keeps its default, and the next restore of the preferences gives it a second chance. */
t_plixerr jpatchline_definepreference(void)
{
    object *a = preferences_define("patchline_curved", "long", tr("Curved Patch Cords"), "onoff", tr("Patching"), 0,
                                   PLIX_METHOD(jpatchline_pref_getcurved), PLIX_METHOD(jpatchline_pref_setcurved), 0);
    return a ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

long jpatchline_getcurved(void) { return s_curved; }

void jpatchline_setcurved(long curved)
{
    s_curved = curved ? 1 : 0;
    jpatchline_curveanimation_start(s_curved);
}

t_plixerr jpatchline_pref_getcurved(void *, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    if (!jpatchline_out_atoms(ac, av, 1))
        return PLIX_ERR_OUT_OF_MEM;
    atom_setlong(*av, s_curved);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchline_pref_setcurved(void *, void *, long ac, atom *av)
{
    if (ac > 0 && av)
        jpatchline_setcurved(static_cast<long>(atom_getlong(av)));
    return PLIX_ERR_NONE;
}

PLIX_EXTERN_C_END
