/*
** A box's inlets and outlets: the port lists of its first-inlet object, their numbering and placement along
** the box's edges, the order of the inlets of a subpatcher box, connection tests and the order in which an
** outlet's connections are served (rightmost destination first; level destinations in the cord list's order,
** newest cord first, so the order follows from the positions and the cord list alone). Main thread, except
** that dynlet changes hold the global critical region. An inlet record's x position is the integer part of its
** placed x.
*/
#include "patcher/box/jbox_io.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/document/jpatcher_members.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <vector>

namespace {

/* Placement parameters of a box without a patcher. */
const double k_orphan_targetwidth = 10, k_orphan_scaleratio = 0.8, k_default_inset = 6, k_default_param = 3;

/* The box's inlet list, or null when it is empty or only carries the owner's extra table. */
t_inlet *inlets_of(t_jbox *b)
{
    object *o = &b->b_ob;
    return o->o_inlet && inlet_nth(o, 1) ? o->o_inlet : nullptr;
}

long list_length(t_inlet *in)
{
    long n = 0;
    for (; in; in = in->i_next)
        n++;
    return n;
}

bool has_ports(object *o)
{
    plixclass *c = o ? object_class(o) : nullptr;
    return c && !c->c_tiny;
}

/* The box showing object o: its "#B" entry, or o itself for a user-interface object. */
t_jbox *box_of(object *o)
{
    if (!o)
        return nullptr;
    if (t_jbox *b = jpatcher_getjboxfromobj(o))
        return b;
    plixclass *c = object_class(o);
    return c && class_is_ui(c) ? reinterpret_cast<t_jbox *>(o) : nullptr;
}

/* The cords of b's patcher that end on b, in cord-list order. */
std::vector<t_jpatchline *> cords_of(t_jbox *b)
{
    return b ? jpatcher_cordsof(b->b_patcher, b) : std::vector<t_jpatchline *>();
}

/* The inlet or outlet box inside a subpatcher that stands for a record of the containing object: an inlet
   record passes what arrives to the outlet of its inlet box; an outlet record is fed by its outlet box's inlet. */
t_jbox *inletbox_of(t_inlet *in)
{
    if (!in || !in->i_receiver || !object_classname_compare(in->i_receiver, csym_outlet))
        return nullptr;
    return box_of(reinterpret_cast<t_outlet *>(in->i_receiver)->o_owner);
}

t_jbox *outletbox_of(t_outlet *o)
{
    return o && o->o_feeding ? box_of(o->o_feeding->i_owner) : nullptr;
}

short xpos_of(double x)
{
    double t = std::trunc(x);
    if (!(t > SHRT_MIN))
        return SHRT_MIN;
    if (t > SHRT_MAX)
        return SHRT_MAX;
    return static_cast<short>(t);
}

void renumber_cords(t_jbox *b, bool inlets, bool outlets)
{
    for (t_jpatchline *l : cords_of(b)) {
        // A renumbering may free another cord (its box reacting to the change): a cord gone is not read.
        if (!jpatcher_hascord(b->b_patcher, l))
            continue;
        if (inlets)
            jbox_updatelineifattachedtoinlet(l, b);
        if (outlets)
            jbox_updatelineifattachedtooutlet(l, b);
    }
}

void announce(t_jbox *b)
{
    if (b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, csym_inletoutlet);
    jbox_redraw(b);
}

long canadd(t_outlet *o, void *in)
{
    return o && in ? outlet_canadd(o, static_cast<object *>(in)) : 0;
}

/* The connection order's comparison of two destinations at (xa, ya) and (xb, yb): positive when b goes first. */
long compare_locations(double xa, double ya, double xb, double yb)
{
    double d = std::trunc(xa) != std::trunc(xb) ? xb - xa : yb - ya;
    d = std::trunc(d);
    if (d > static_cast<double>(LONG_MAX))
        return LONG_MAX;
    if (d < static_cast<double>(LONG_MIN))
        return LONG_MIN;
    return static_cast<long>(d);
}

/* Where port n of c sits along the box's edge (inlets on top, outlets at the bottom), relative to the patching
   rectangle. The count is the caller's, so placing every port costs one count, not one per port. */
void place(t_jbox *b, long n, long c, t_rect *out, double *extra, long isoutlet)
{
    assert(b && out && n >= 0 && n < c);
    t_jpatcher *p = b->b_patcher;
    double tw = p ? p->p_inlettargetwidth : k_orphan_targetwidth;
    double r = p ? p->p_inletscaleratio : k_orphan_scaleratio;
    double inletinset = p ? p->p_inletinset : k_default_inset;
    double inset = tw * 0.5 + inletinset;
    double W = b->b_patching_rect.width, H = b->b_patching_rect.height;
    t_jboxdrawparams d;
    jbox_getdrawparams(b, nullptr, &d);
    if (extra)
        *extra = p ? p->p_inletparam : k_default_param;

    if (isoutlet) {
        out->height = d.d_outletheight;
        out->y = H - d.d_outletheight / 2. - d.d_outletvoffset;
    } else {
        out->height = d.d_inletheight;
        out->y = d.d_inletvoffset - d.d_inletheight / 2.;
    }

    double width, centre;
    if (c < 2) {
        if (inset + tw / 2. <= W - 3.) {
            width = tw;
            centre = inset;
        } else if ((W - 3.) - inset >= 3.) {
            width = 2. * ((W - 3.) - inset);
            centre = inset;
        } else if (W - 9. > 1.) {
            out->x = W - 9.;
            out->width = 6.;
            return;
        } else {
            out->x = 0.1 * W;
            out->width = 0.8 * W > 6. ? 6. : 0.8 * W;
            return;
        }
    } else {
        double cnt = static_cast<double>(c);
        double freew = W - 2. * inset;
        double w = freew * r / (cnt - r);
        if (w > tw) {
            width = tw;
        } else if (w < 4.) {
            width = 4.;
            if (cnt * 4. > freew + 4.) {
                double a = 0.3 * d.d_cornersize, e = (W - 4. * (cnt - 1.)) / 2.;
                inset = a > e ? a : e;
            }
        } else {
            width = w;
        }
        centre = n > 0 ? inset + (W - 2. * inset) * static_cast<double>(n) / (cnt - 1.) : inset;
    }
    double x = centre - width / 2.;
    if (x < 0.) {
        x = 0.;
    } else if (n == 0 && x > inletinset) {
        x = inletinset;
        width = tw;
    }
    out->x = x;
    out->width = width;
}

typedef long (*connectionaccept_fn)(object *src, object *dst, long outletnum, long inletnum, t_outlet *o,
                                    void *in);

} // namespace

extern "C" {

/* ---------------------------------------------------------------- drawing parameters and placement */

void jbox_getdrawparams(t_jbox *b, object *, t_jboxdrawparams *out)
{
    if (!out)
        return;
    t_jpatcher *p = b ? b->b_patcher : nullptr;
    if (!p) {   // a box not (yet) in a patcher draws with a new patcher's values
        out->d_inletheight = out->d_outletheight = 8.f;
        out->d_inletvoffset = out->d_outletvoffset = out->d_cornersize = 0.f;
        out->d_borderthickness = b && b->b_outline ? 1.f : 0.f;
        out->d_bordercolor = t_jrgba{146. / 255., 146. / 255., 146. / 255., 1.};
        out->d_boxfillcolor = t_jrgba{1., 1., 1., 0.};
        return;
    }
    out->d_inletheight = static_cast<float>(p->p_inletheight);
    out->d_inletvoffset = static_cast<float>(p->p_inletvoffset);
    out->d_outletheight = static_cast<float>(p->p_outletheight);
    out->d_outletvoffset = static_cast<float>(p->p_outletvoffset);
    out->d_cornersize = static_cast<float>(p->p_cornersize);
    out->d_borderthickness = b->b_outline ? static_cast<float>(p->p_borderthickness) : 0.f;
    out->d_bordercolor = p->p_bordercolor;
    out->d_boxfillcolor = p->p_boxfillcolor;
}

t_plixerr jbox_ioplacement(t_jbox *b, object *, long n, t_rect *out, double *extra, long isoutlet)
{
    if (!b || !out || n < 0)
        return -1;
    long c = isoutlet ? jbox_numoutlets(b) : jbox_numinlets(b);
    if (n >= c)
        return -1;
    place(b, n, c, out, extra, isoutlet);
    return 0;
}

long jbox_ioplacements(t_jbox *b, long isoutlet, t_rect *out, long count)
{
    if (!b || !out || count <= 0)
        return 0;
    long c = isoutlet ? jbox_numoutlets(b) : jbox_numinlets(b);
    long m = std::min(c, count);
    for (long n = 0; n < m; n++)
        place(b, n, c, out + n, nullptr, isoutlet);
    return m;
}

double jbox_iowidth(t_jbox *b)
{
    if (!b || !b->b_patcher)
        return 0;
    t_jpatcher *p = b->b_patcher;
    long ni = jbox_numinlets(b), no = jbox_numoutlets(b);
    double m = static_cast<double>(ni > no ? ni : no);
    double tw = p->p_inlettargetwidth;
    return tw * 0.5 * (m - 1.) + m * tw + 2. * p->p_inletinset;
}

void jbox_updateinletxpos(t_jbox *b)
{
    if (!b)
        return;
    // One walk of the list: a placeholder's ports grow to a thousand, and asking for inlet n and the count
    // afresh for each inlet grew with the square of them (and with the cube while they were added one by one).
    long c = jbox_numinlets(b);
    long n = b->b_drawfirstin ? 1 : 0;
    for (t_inlet *in = inlets_of(b); in && n < c; in = in->i_next, n++) {
        t_rect r;
        place(b, n, c, &r, nullptr, 0);
        in->i_xpos = xpos_of(r.x);
    }
}

/* ---------------------------------------------------------------- the lists and their numbering */

void jbox_io(t_jbox *b)
{
    if (!b)
        return;
    object *o = b->b_firstin;
    if (o != &b->b_ob) {   // a user-interface box is its own first-inlet object and keeps its lists
        bool ports = has_ports(o);
        b->b_ob.o_inlet = ports ? o->o_inlet : nullptr;
        b->b_ob.o_outlet = ports ? o->o_outlet : nullptr;
    }
    jbox_updateinletxpos(b);
}

void *jbox_getinlet(t_jbox *b, long n)
{
    if (!b || n < 0)
        return nullptr;
    if (b->b_drawfirstin) {
        if (n == 0)
            return b->b_firstin;
        n--;
    }
    t_inlet *in = inlets_of(b);
    for (; in && n > 0; n--)
        in = in->i_next;
    return in;
}

t_outlet *jbox_getoutlet(t_jbox *b, long n)
{
    if (!b || n < 0)
        return nullptr;
    t_outlet *o = b->b_ob.o_outlet;
    for (; o && n > 0; n--)
        o = o->o_next;
    return o;
}

long jbox_numinlets(t_jbox *b)
{
    if (!b)
        return 0;
    return list_length(inlets_of(b)) + (b->b_drawfirstin ? 1 : 0);
}

long jbox_numoutlets(t_jbox *b)
{
    if (!b)
        return 0;
    long n = 0;
    for (t_outlet *o = b->b_ob.o_outlet; o; o = o->o_next)
        n++;
    return n;
}

long jbox_getinletindex(t_jbox *b, t_inlet *in)
{
    if (!b || !b->b_firstin || !in)
        return 0;
    long i = 1;
    for (t_inlet *e = inlets_of(b); e; e = e->i_next, i++)
        if (e == in)
            return i;
    return 0;
}

long jbox_getoutletindex(t_jbox *b, t_outlet *out)
{
    if (!b || !b->b_firstin || !out)
        return 0;
    long i = 1;
    for (t_outlet *e = b->b_ob.o_outlet; e; e = e->o_next, i++)
        if (e == out)
            return i;
    return 0;
}

static t_plixerr portattr(t_jbox *b, const char *name, object **out)
{
    if (!b || !out)
        return -1;
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(b, gensym(name), &ac, &av) != 0)
        return -1;
    t_plixerr err = -1;
    if (ac == 1 && av && atom_gettype(av) == A_OBJ && atom_getobj(av)) {
        *out = static_cast<object *>(atom_getobj(av));
        err = 0;
    }
    if (av)
        sysmem_freeptr(av);
    return err;
}

t_plixerr jinlet_get_inlet(t_jbox *b, t_inlet **out)
{
    object *o = nullptr;
    t_plixerr err = portattr(b, "inlet", &o);
    if (!err && out)
        *out = reinterpret_cast<t_inlet *>(o);
    return err;
}

t_plixerr joutlet_get_outlet(t_jbox *b, t_outlet **out)
{
    object *o = nullptr;
    t_plixerr err = portattr(b, "outlet", &o);
    if (!err && out)
        *out = reinterpret_cast<t_outlet *>(o);
    return err;
}

/* ---------------------------------------------------------------- subpatcher inlets and outlets */

void jbox_moveinlet(t_jbox *b, t_inlet *in)
{
    object *o = b ? b->b_firstin : nullptr;
    t_jbox *moved = inletbox_of(in);
    if (!has_ports(o) || !moved || !inlet_nth(o, 1))
        return;
    t_inlet *oldhead = o->o_inlet;
    [[maybe_unused]] const long count = list_length(oldhead);
    t_inlet **p = &o->o_inlet;
    while (*p && *p != in)
        p = &(*p)->i_next;
    if (!*p)
        return;
    *p = in->i_next;
    double mx = moved->b_patching_rect.x;
    p = &o->o_inlet;
    for (; *p; p = &(*p)->i_next) {
        t_jbox *s = inletbox_of(*p);
        if (s && s->b_patching_rect.x >= mx)
            break;
    }
    in->i_next = *p;
    *p = in;
    // The head of an owner's list carries its extra table when the class has no slot for it.
    if (o->o_inlet != oldhead && oldhead->i_obex) {
        o->o_inlet->i_obex = oldhead->i_obex;
        oldhead->i_obex = nullptr;
    }
    assert(list_length(o->o_inlet) == count && "a move keeps every inlet");
    jbox_io(b);
    renumber_cords(b, true, false);
    announce(b);
}

void jbox_moveoutlet(t_jbox *b, t_outlet *out)
{
    object *o = b ? b->b_firstin : nullptr;
    t_jbox *moved = outletbox_of(out);
    if (!has_ports(o) || !moved)
        return;
    t_outlet **p = &o->o_outlet;
    while (*p && *p != out)
        p = &(*p)->o_next;
    if (!*p)
        return;
    *p = out->o_next;
    double mx = moved->b_patching_rect.x;
    p = &o->o_outlet;
    for (; *p; p = &(*p)->o_next) {
        t_jbox *s = outletbox_of(*p);
        if (s && s->b_patching_rect.x >= mx)
            break;
    }
    out->o_next = *p;
    *p = out;
    jbox_io(b);
    renumber_cords(b, false, true);
    announce(b);
}

void jbox_inlet(t_jbox *b, t_inlet *in)
{
    jbox_io(b);
    jbox_moveinlet(b, in);
}

void jbox_outlet(t_jbox *b, t_outlet *out)
{
    jbox_io(b);
    jbox_moveoutlet(b, out);
}

void jbox_dynlet_begin(t_jbox *)
{
    critical_enter(nullptr);
}

void jbox_dynlet_update(t_jbox *b)
{
    if (!b)
        return;
    jbox_io(b);
    renumber_cords(b, true, true);
    announce(b);
}

void jbox_dynlet_end(t_jbox *b)
{
    jbox_dynlet_update(b);
    critical_exit(nullptr);
}

/* ---------------------------------------------------------------- connection tests */

long jbox_outletcanconnecttoinlet(t_jbox *dst, t_jbox *src, long n, long m)
{
    if (!dst || !src || dst == src)
        return 0;
    long ni = jbox_numinlets(dst), no = jbox_numoutlets(src);
    if (ni == 0 || no == 0)
        return 0;
    t_outlet *o = n >= 0 ? jbox_getoutlet(src, n) : nullptr;
    if (n >= 0 && !o)
        return 0;
    if (m >= 0) {
        void *in = jbox_getinlet(dst, m);
        if (!in)
            return 0;
        if (o) {
            if (!canadd(o, in))
                return 0;
            if (src->b_firstin && dst->b_firstin) {
                method f = zgetfn(src->b_firstin, psym_connectionaccept);
                if (f)
                    return reinterpret_cast<connectionaccept_fn>(reinterpret_cast<void (*)(void)>(f))(
                        src->b_firstin, dst->b_firstin, n, m, o, in);
            }
            return 1;
        }
        for (long k = 0; k < no; k++)
            if (canadd(jbox_getoutlet(src, k), in))
                return 1;
        return 0;
    }
    if (!o)
        return 0;   // neither end chosen
    for (long k = 0; k < ni; k++)
        if (canadd(o, jbox_getinlet(dst, k)))
            return 1;
    return 0;
}

/* Argument order as the other connection tests document it: the first box is the destination. */
long jbox_outletcanconnect(t_jbox *b, t_jbox *other, long n)
{
    return jbox_outletcanconnecttoinlet(b, other, n, -1);
}

long jbox_inletcanconnect(t_jbox *b, t_jbox *other, long m)
{
    return jbox_outletcanconnecttoinlet(other, b, -1, m);
}

long jbox_io_isconnected(t_jbox *b, long n, long isoutlet)
{
    if (!b)
        return 0;
    for (t_jpatchline *l : cords_of(b))
        if (isoutlet ? l->l_box1 == b && l->l_outletnum == n : l->l_box2 == b && l->l_inletnum == n)
            return 1;
    return 0;
}

void jbox_io_connected(t_jbox *b, long isoutlet, char *out, long count)
{
    if (!out || count <= 0)
        return;
    std::fill(out, out + count, 0);
    if (!b)
        return;
    for (t_jpatchline *l : cords_of(b)) {
        const long n = isoutlet ? (l->l_box1 == b ? l->l_outletnum : -1) : (l->l_box2 == b ? l->l_inletnum : -1);
        if (n >= 0 && n < count)
            out[n] = 1;
    }
}

/* ---------------------------------------------------------------- connection order */

void jbox_inlet_loc(void *, void *destination, double *x, double *y)
{
    double lx = 0, ly = 0;
    object *o = static_cast<object *>(destination);
    object *owner = o;
    messlist *inlets = inlet_class();
    if (o && inlets && o->o_messlist == inlets + 1) {
        t_inlet *in = reinterpret_cast<t_inlet *>(o);
        lx = in->i_xpos;
        owner = in->i_owner;
    }
    if (t_jbox *b = box_of(owner)) {
        lx += b->b_patching_rect.x;
        ly = b->b_patching_rect.y;
    }
    if (x)
        *x = lx;
    if (y)
        *y = ly;
}

long jbox_compare_inlets(void *, void *a, void *b)
{
    double xa, ya, xb, yb;
    jbox_inlet_loc(nullptr, static_cast<t_dll *>(a)->d_dest, &xa, &ya);
    jbox_inlet_loc(nullptr, static_cast<t_dll *>(b)->d_dest, &xb, &yb);
    return compare_locations(xa, ya, xb, yb);
}

void jbox_sort_outlet(t_jbox *b, t_outlet *o)
{
    if (!o)
        return;
    size_t count = 0;
    for (t_dll *e = o->o_connections; e; e = e->d_next)
        count++;
    if (count < 2)
        return;   // one connection or none: there is no order to change
    // The sort keeps connections that compare equal in the order it is given, and the comparison is not
    // transitive across the integer boundary; fed the current order, the result would depend on where the
    // boxes were before (a box moved away and back, or a move undone, could swap two cords). It is fed a
    // fixed order instead, that of the cords in the cord list, newest first as the kernel adds connections,
    // so the result is a function of the positions and the cord list only.
    std::vector<t_jpatchline *> cords;
    for (t_jpatchline *l : cords_of(b))
        if (l->l_box1 == b && l->l_outlet == o && l->l_inlet)
            cords.push_back(l);
    std::vector<const void *> cordinlets;
    for (t_jpatchline *l : cords)
        cordinlets.push_back(l->l_inlet);
    std::sort(cordinlets.begin(), cordinlets.end());
    // Connections of no listed cord come first, as they stand: a cord being made is listed next, at the head.
    // The others wait by destination, in their current order, for their cords to take them in list order.
    typedef std::pair<const void *, t_dll *> bydest;
    auto destorder = [](const bydest &x, const bydest &y) { return x.first < y.first; };
    std::vector<t_dll *> given;
    std::vector<bydest> waiting;
    for (t_dll *e = o->o_connections; e; e = e->d_next) {
        if (std::binary_search(cordinlets.begin(), cordinlets.end(), static_cast<const void *>(e->d_dest)))
            waiting.emplace_back(e->d_dest, e);
        else
            given.push_back(e);
    }
    std::stable_sort(waiting.begin(), waiting.end(), destorder);
    for (t_jpatchline *l : cords) {
        auto at = std::lower_bound(waiting.begin(), waiting.end(), bydest(l->l_inlet, nullptr), destorder);
        while (at != waiting.end() && at->first == l->l_inlet && !at->second)
            ++at;   // taken by an earlier cord to the same inlet
        if (at != waiting.end() && at->first == l->l_inlet) {
            given.push_back(at->second);
            at->second = nullptr;
        }
    }
    assert(given.size() == count);   // each connection once
    // Insertion by the positions, each destination placed once.
    struct placed {
        t_dll *e;
        double x, y;
    };
    std::vector<placed> sorted;
    sorted.reserve(given.size());
    for (t_dll *e : given) {
        placed p = {e, 0., 0.};
        jbox_inlet_loc(nullptr, e->d_dest, &p.x, &p.y);
        auto at = sorted.begin();
        while (at != sorted.end() && compare_locations(at->x, at->y, p.x, p.y) <= 0)
            ++at;
        sorted.insert(at, p);
    }
    // The kernel relinks the list once, by rank in the result: a total order, so its own sort keeps it.
    std::vector<std::pair<const void *, long>> rank;
    for (size_t i = 0; i < sorted.size(); i++)
        rank.emplace_back(sorted[i].e, (long)i);
    std::sort(rank.begin(), rank.end());
    outlet_sortconnections(
        o,
        [](void *ctx, void *x, void *y) -> long {
            const auto &r = *static_cast<const std::vector<std::pair<const void *, long>> *>(ctx);
            auto of = [&r](const void *e) {
                return std::lower_bound(r.begin(), r.end(), std::make_pair(e, LONG_MIN))->second;
            };
            return of(x) - of(y);
        },
        &rank);
}

void jbox_updatelineifattachedtoinlet(t_jpatchline *l, t_jbox *b)
{
    if (l && b && l->l_box2 == b)
        jpatchline_updateinletnum(l, 1);
}

void jbox_updatelineifattachedtooutlet(t_jpatchline *l, t_jbox *b)
{
    if (l && b && l->l_box1 == b)
        jpatchline_updateoutletnum(l, 1);
}

void jbox_swapme(t_jbox *b, object *newobject)
{
    if (!b || !b->b_patcher)
        return;
    atom av[2];
    atom_setobj(av, newobject);
    atom_setobj(av + 1, b);
    object_method_typed(b->b_patcher, csym_replace, 2, av, nullptr);
}

} // extern "C"
