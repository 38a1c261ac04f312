/*
** A box's two rectangles, how they are checked (minimum and maximum size, class veto, text height) and
** changed, presentation mode, fitting text boxes to their text, font changes that keep a box's proportions,
** and the copy of the box text into the text field. Main thread; only that copy may race the scheduler
** thread, and it reads the box atoms under the object's mutex or the scheduler's timer region.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/box/textfield.h"
#include "patcher/styles/stylegeneration.h"

#include "kernel/containers/dictionary.h"
#include "graphics/fonts/textmeasure.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/memory/sysmem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atombuf.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// k_defaultmin is the least width and height when a class gives no usable "min". k_fitmaxwidth
// limits fitting without a view. The three k_reline values are the step, the reach from the start
// width and the absolute width limit of the search in jbox_reline.
const double k_defaultmin = 10, k_fitmaxwidth = 600, k_relinestep = 2, k_relinereach = 20, k_relinemax = 1200;
const double k_minfontsize = 4, k_legacyfontfactor = 1.333333333333;

// Null until syms() has run, so a comparison with either must come after syms() or rect_of(),
// which calls it.
symbol *s_patching_rect, *s_presentation_rect;

bool atom_isnum(const atom *a)
{
    long t = atom_gettype(a);
    return t == A_LONG || t == A_FLOAT;
}

void syms()
{
    if (!s_patching_rect) {
        s_patching_rect = csym_patching_rect;
        s_presentation_rect = csym_presentation_rect;
    }
}

// Returns a pointer into the box itself, so writing through it changes the box at once. A null box
// or any symbol other than the two rectangle names gives null, which callers use as their argument
// check.
t_rect *rect_of(t_jbox *b, symbol *which)
{
    syms();
    if (!b)
        return nullptr;
    if (which == s_patching_rect)
        return &b->b_patching_rect;
    if (which == s_presentation_rect)
        return &b->b_presentation_rect;
    return nullptr;
}

object *textfield_of(t_jbox *b)
{
    return b ? b->b_textfield : nullptr;
}

// As filled by lay_out: the size the text takes, the least size the text field reports, and the
// line count.
struct layout {
    double width, height, minwidth, minheight;
    long lines;
};

/* The text laid out in a box of that size; the least width is measured too only when asked for (it is a
   measure of its own, with the box's font read again), else it stays 0. */
layout lay_out(object *tf, double width, double height, bool withminwidth = true)
{
    // The box size goes in through the same two fields that carry the text's size back.
    layout l = {width, height, 0, 0, 0};
    textfield_getlayoutinfo(tf, 1, &l.width, &l.height, &l.lines, withminwidth ? &l.minwidth : nullptr,
                            &l.minheight);
    return l;
}

/* A class method of the box taking raw arguments, or null. */
template <typename F>
F box_method(t_jbox *b, const char *name)
{
    // Nothing checks F against the method the class registered, so the caller must name its exact
    // signature. The cast goes through a plain function pointer because the two types are
    // unrelated.
    method m = zgetfn(&b->b_ob, gensym(name));
    return m ? reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(m)) : nullptr;
}

void notify(t_jbox *b, symbol *s)
{
    if (b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, b, s);
}

/* Two numbers of an attribute-attribute of "patching_size"; false when it has fewer. */
bool size_attrattr(t_jbox *b, const char *attrattr, double *w, double *h)
{
    // w and h are written only when both atoms are numbers, so after a refusal the caller's
    // defaults stand; jbox_checksize relies on that for its minimum of 10.
    long ac = 0;
    atom *av = nullptr;
    bool ok = false;
    if (!object_attr_attr_getvalueof(b, csym_patching_size, gensym(attrattr), &ac, &av) && ac >= 2 && av &&
        atom_isnum(av) && atom_isnum(av + 1)) {
        *w = atom_getfloat(av);
        *h = atom_getfloat(av + 1);
        ok = true;
    }
    if (av)
        sysmem_freeptr(av);
    return ok;
}

/* ---- The font measurement record kept in the box's extra table while a font changes. ---- */

typedef struct _boxtextmeasurements {
    // Must stay the first member: the record is stored and looked up as an object pointer and cast
    // back.
    object m_ob;
    int32_t m_patchinglines;
    int32_t m_presentationlines;
    // Text width divided by box width before the font change, e.g. 0.5 for text 50 wide in a box
    // of 100; 0 means not measured.
    double m_patchingratio;
    double m_presentationratio;
    // Set when the box was in presentation at measuring time; without it the two presentation
    // fields are not used.
    char m_inpresentation;
} t_boxtextmeasurements;

plixclass *measurements_class()
{
    // Created on first use, and call_once keeps two threads from creating it twice. Records come
    // from object_alloc, so the class needs no constructor.
    static plixclass *c = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        c = class_new("boxtextmeasurements", nullptr, nullptr, static_cast<long>(sizeof(t_boxtextmeasurements)),
                      nullptr, 0, 0);
    });
    return c;
}

symbol *measurements_key()
{
    return psym_boxtextmeasurements;
}

// Clamps rather than wraps where long is wider than 32 bits, so a huge count cannot turn negative
// in the record.
int32_t lines32(long n)
{
    return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
}

// The signatures behind "measuretext", "fontfixwidth", "fontchanged" and "oksize". They must match
// what the classes register, since box_method casts to them unchecked.
typedef void (*measuretext_fn)(t_jbox *, symbol *, long *, double *);
typedef void (*fontfixwidth_fn)(t_jbox *, symbol *, long, double);
typedef void (*fontchanged_fn)(t_jbox *, symbol *);
typedef long (*oksize_fn)(t_jbox *, t_rect *, symbol *);

/* The justification bits of the text field for the box's 0 left, 1 center, 2 right. */
const long k_tfjust[3] = {TEXTFIELD_JUST_LEFT, TEXTFIELD_JUST_CENTER, TEXTFIELD_JUST_RIGHT};

void apply_justification(t_jbox *b)
{
    object *tf = textfield_of(b);
    if (!tf)
        return;
    // Anything outside 0 to 2 counts as left, which also keeps the index into k_tfjust in range.
    long j = b->b_textjustification >= 0 && b->b_textjustification <= 2 ? b->b_textjustification : 0;
    // Replaces just the bits under the mask; the other justification bits of the text field are
    // kept.
    textfield_setjustification(tf, (textfield_getjustification(tf) & ~static_cast<long>(TEXTFIELD_JUST_MASK)) |
                                       k_tfjust[j]);
    if (textfield_isediting(tf))
        textfield_textchanged(tf);
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- rectangles */

void jbox_getrect(t_jbox *b, symbol *which, t_rect *out)
{
    // An unknown rectangle name leaves *out as it was, so a caller that can't rule that out should
    // initialise it.
    t_rect *r = rect_of(b, which);
    if (r && out)
        *out = *r;
}

// Corrects r in place and never touches the stored rectangle. The order is class veto, minimum,
// maximum, then text, so the text has the last word: with a maximum height of 50 and text 60 high,
// the result is 60.
void jbox_checksize(t_jbox *b, symbol *which, t_rect *r)
{
    t_rect *stored = rect_of(b, which);
    if (!stored || !r)
        return;
    // Sizes are taken unchecked while this bit is set. jbox_validaterects returns early on it too,
    // so the bit must be cleared before that call can check them.
    if (b->b_state & JBOX_STATE_DEFERMEASURE)
        return;
    // JBOX_STATE_VALIDATING turns this shortcut off: jbox_validaterects passes the stored size
    // back in, and would otherwise have nothing checked.
    if ((b->b_state & JBOX_STATE_READY) && !(b->b_state & JBOX_STATE_VALIDATING) && stored->width > 0 &&
        stored->height > 0 && r->width == stored->width && r->height == stored->height)
        return;   // a move: the size was checked when it was set
    // Without this exit the minimum below would raise the cleared 0 by 0 rectangle to at least 10
    // by 10.
    if (which == s_presentation_rect && !b->b_presentation && r->width == 0 && r->height == 0)
        return;   // the presentation rectangle of a box outside presentation is cleared this way
    // The class gets r itself and may change it. A result of 0 makes r final, skipping even the
    // minimum size; any other result goes on to the general checks.
    if (oksize_fn ok = box_method<oksize_fn>(b, "oksize"))
        if (ok(b, r, which) == 0)
            return;
    // maxw and maxh start unset and are read only if size_attrattr succeeds for the maximum.
    double minw = k_defaultmin, minh = k_defaultmin, maxw, maxh;
    size_attrattr(b, "min", &minw, &minh);
    if (r->width < minw)
        r->width = minw;
    if (r->height < minh)
        r->height = minh;
    // "zod" supplies the maximum. It is applied after the minimum and so wins a conflict: with
    // minimum 40 and maximum 30, a width of 35 becomes 40, then 30.
    if (size_attrattr(b, "zod", &maxw, &maxh)) {
        if (r->width > maxw)
            r->width = maxw;
        if (r->height > maxh)
            r->height = maxh;
    }
    object *tf = textfield_of(b);
    if (tf && !b->b_growboth) {
        layout l = lay_out(tf, r->width, r->height);
        if (l.minwidth > r->width) {
            // The wider box may break its lines elsewhere, so the text is laid out again; the
            // first height belongs to the narrower width.
            r->width = l.minwidth;
            l = lay_out(tf, r->width, r->height);
        }
        double texth = l.height > l.minheight ? l.height : l.minheight;
        if (r->height < texth)
            r->height = texth;
    }
}

// Checks the requested rectangle, stores it and then announces it. The size that ends up stored
// may differ from the arguments, so callers needing the real one must read it back.
void jbox_setrect(t_jbox *b, symbol *which, double x, double y, double width, double height)
{
    t_rect *stored = rect_of(b, which);
    if (!stored)
        return;
    t_rect r = {x, y, width, height};
    jbox_checksize(b, which, &r);
    // Compared after the check, so a request corrected back to the current size causes no
    // notification. This also stops a listener that sets the same rectangle again from looping.
    if (r.x == stored->x && r.y == stored->y && r.width == stored->width && r.height == stored->height)
        return;
    *stored = r;
    bool patching = which == s_patching_rect;
    if (patching)
        jbox_io(b);   // placement follows the patching width
    notify(b, which);
    t_jpatcher *p = b->b_patcher;
    // p_box is the box that stands for this patcher in its parent. Moving an inlet or outlet box
    // inside therefore has to move the matching port on that outer box.
    if (patching && p && p->p_box) {
        if (object_classname_compare(b, csym_inlet)) {
            t_inlet *in = nullptr;
            if (!jinlet_get_inlet(b, &in) && in)
                jbox_moveinlet(p->p_box, in);
        } else if (object_classname_compare(b, csym_outlet)) {
            t_outlet *o = nullptr;
            if (!joutlet_get_outlet(b, &o) && o)
                jbox_moveoutlet(p->p_box, o);
        }
        jbox_redraw(b);
        jbox_redrawpeers(b);
    }
}

// Missing or non-numeric atoms keep the stored value, and atoms past the fourth are ignored: with
// 10 20 100 22 stored, the atoms "5 foo" request 5 20 100 22. The result is 0 even when the check
// then alters the size.
t_plixerr jbox_setrect_fromatoms(t_jbox *b, symbol *which, long argc, atom *argv)
{
    t_rect *stored = rect_of(b, which);
    if (!stored || argc < 0 || (argc > 0 && !argv))
        return -1;
    double v[4] = {stored->x, stored->y, stored->width, stored->height};
    for (long i = 0; i < argc && i < 4; i++)
        if (atom_isnum(argv + i))
            v[i] = atom_getfloat(argv + i);
    jbox_setrect(b, which, v[0], v[1], v[2], v[3]);
    return 0;
}

void jbox_validaterects(t_jbox *b)
{
    if (!b || (b->b_state & JBOX_STATE_DEFERMEASURE))
        return;
    syms();
    // Forces a real check of an unchanged size, needed when the text or font has changed but the
    // rectangle has not. It is cleared again once both rectangles are done.
    b->b_state = static_cast<unsigned char>(b->b_state | JBOX_STATE_VALIDATING);
    t_rect r = b->b_patching_rect;
    jbox_setrect(b, s_patching_rect, r.x, r.y, r.width, r.height);
    // Outside presentation the second rectangle is left alone, as it is normally the cleared one.
    if (b->b_presentation) {
        r = b->b_presentation_rect;
        jbox_setrect(b, s_presentation_rect, r.x, r.y, r.width, r.height);
    }
    b->b_state = static_cast<unsigned char>(b->b_state & ~JBOX_STATE_VALIDATING);
}

// Picks the rectangle from a message's first atom: a view object gives the one it shows, a symbol
// is returned as it is, anything else means patching. The symbol is not checked here, so callers
// pass it through rect_of.
symbol *jbox_whichviewrect(void *, long argc, atom *argv, object **view)
{
    syms();
    if (view)
        *view = nullptr;
    if (argc < 1 || !argv)
        return s_patching_rect;
    if (atom_gettype(argv) == A_OBJ) {
        object *v = static_cast<object *>(atom_getobj(argv));
        if (view)
            *view = v;
        return v && object_attr_getlong(v, csym_presentation) ? s_presentation_rect : s_patching_rect;
    }
    if (atom_gettype(argv) == A_SYM) {
        symbol *s = atom_getsym(argv);
        return s ? s : s_patching_rect;
    }
    return s_patching_rect;
}

void jbox_setpresentation(t_jbox *b, long flag)
{
    if (!b)
        return;
    syms();
    // Reduced to 0 or 1 so that, say, 5 and 1 count as the same state.
    char f = flag ? 1 : 0;
    if (f == b->b_presentation)
        return;
    // Must be set before the rectangle changes: jbox_checksize lets 0 by 0 through only for a box
    // already outside presentation.
    b->b_presentation = f;
    if (f) {
        // A box entering presentation starts at its patching place and size; an earlier
        // presentation rectangle is not restored.
        t_rect r = b->b_patching_rect;
        jbox_setrect(b, s_presentation_rect, r.x, r.y, r.width, r.height);
    } else {
        jbox_setrect(b, s_presentation_rect, 0, 0, 0, 0);
    }
    notify(b, csym_presentation);
}

// Resizes the box and scales its font by the change in height, then tries to keep the old number
// of lines.
void jbox_setrect_scalefontsize(t_jbox *b, symbol *which, const t_rect *r)
{
    t_rect *stored = rect_of(b, which);
    if (!stored || !r)
        return;
    object *tf = textfield_of(b);
    if (!tf || b->b_growboth) {
        jbox_setrect(b, which, r->x, r->y, r->width, r->height);
        return;
    }
    // Measured before font and rectangle change, since this is the line count jbox_reline has to
    // bring back.
    layout l = lay_out(tf, stored->width, stored->height);
    if (stored->height > 0) {
        // Size 12 in a box going from 20 to 30 high becomes 12 * 30 / 20 = 18; going down to 5
        // high gives 3, raised to 4. The enclosing test avoids dividing by a zero height.
        double size = b->b_fontsize * r->height / stored->height;
        b->b_fontsize = size > k_minfontsize ? size : k_minfontsize;
        style_generation_advance();
    }
    jbox_setrect(b, which, r->x, r->y, r->width, r->height);
    jbox_reline(b, which, l.lines);
    jbox_redraw(b);
}

/* ---------------------------------------------------------------- fitting text */

void jbox_reline(t_jbox *b, symbol *which, long lines)
{
    t_rect *stored = rect_of(b, which);
    object *tf = textfield_of(b);
    if (!stored || !tf || textfield_getuseellipsis(tf))
        return;
    // A copy, because jbox_setrect overwrites *stored while the start position and size are still
    // needed.
    const t_rect start = *stored;
    const double W = start.width, H = start.height;
    // A box whose text already takes the count (every box of a file as it opens, nearly) needs no least width.
    layout l = lay_out(tf, W, H, false);
    // A lines value of 0 means one line is preferred but not insisted on: the width search is
    // skipped and only the small widening at the end is tried.
    long n = lines ? lines : 1;
    if (l.lines == n || l.lines == 0) {
        // The box only grows here: at width 100, text 108 wide makes it 108, while text 80 wide
        // leaves it at 100.
        double w = W > l.width ? W : l.width;
        double h = l.height > H ? l.height : H;
        if (w != W || h != H)
            jbox_setrect(b, which, start.x, start.y, w, h);
        return;
    }
    if (lines) {
        l.minwidth = lay_out(tf, W, H).minwidth;
        // Too many lines call for a wider box, too few for a narrower one.
        const double step = l.lines > n ? k_relinestep : -k_relinestep;
        const double from = l.minwidth > W ? l.minwidth : W;
        double minwidth = l.minwidth;
        // With W at 100 and the least width below it, widening tries 102, 104 and so on. At 120
        // the distance is 20, not yet past the reach, so 122 is the last width tried before giving
        // up.
        for (double w = from + step;; w += step) {
            layout t = lay_out(tf, w, H);
            if (t.lines == n) {
                jbox_setrect(b, which, start.x, start.y, w, t.height);
                break;
            }
            minwidth = t.minwidth;
            if (std::fabs(w - W) > k_relinereach || w > k_relinemax || w < minwidth) {
                // No width near the start gives the count: keep the start width, at the height it needs.
                layout f = lay_out(tf, from, H);
                jbox_setrect(b, which, start.x, start.y, from, f.height);
                break;
            }
        }
        notify(b, csym_textchanged);
        return;
    }
    // No exact count was asked for and the text takes two lines: a fifth more width, e.g. 120 for
    // 100, is accepted only if it brings the text onto one line.
    if (l.lines == 2) {
        layout t = lay_out(tf, 1.2 * W, H);
        if (t.lines == 1)
            jbox_setrect(b, which, start.x, start.y, 1.2 * W, H);
    }
}

void jbox_bfixwidth(t_jbox *b, long argc, atom *argv)
{
    object *tf = textfield_of(b);
    if (!tf)
        return;
    object *view = nullptr;
    symbol *which = jbox_whichviewrect(nullptr, argc, argv, &view);
    t_rect *r = rect_of(b, which);
    if (!r)
        return;
    // A box outside presentation normally has an empty rectangle there, and fitting it would give
    // it a size it should not have.
    if (which == s_presentation_rect && !b->b_presentation && !(r->width > 0 && r->height > 0))
        return;
    // Without a view the box fits the widest any view allows, which is also what the seam answers while empty.
    double maxw = view ? g_textfield_seams.maxonscreenwidth_forview(b, view) : k_fitmaxwidth;
    textfield_sizeboxtofittext(tf, which, jbox_iowidth(b), maxw);
    notify(b, csym_textchanged);
}

void jbox_set_to_defaultsize(t_jbox *b, long argc, atom *argv)
{
    if (!b)
        return;
    symbol *which = jbox_whichviewrect(nullptr, argc, argv, nullptr);
    t_rect *r = rect_of(b, which);
    if (!r)
        return;
    // A clone owned by this function. The atoms found below belong to it, so it is freed only
    // after jbox_setrect has read them.
    t_dictionary *proto = static_cast<t_dictionary *>(class_cloneprototype(object_class(b)));
    if (!proto)
        return;
    long ac = 0;
    atom *av = nullptr;
    // Leaves ac and av at the entry last looked up, which is the one the size is read from. Atoms
    // 2 and 3 are width and height.
    auto entry = [&](symbol *key) {
        ac = 0;
        av = nullptr;
        return !dictionary_getatoms(proto, key, &ac, &av) && ac >= 4 && av && atom_isnum(av + 2) &&
               atom_isnum(av + 3);
    };
    bool found = entry(which);
    // A prototype with no presentation size, or a zero one, falls back to its patching size, and
    // failing that to its plain rect.
    if (which == s_presentation_rect &&
        (!found || atom_getfloat(av + 2) == 0 || atom_getfloat(av + 3) == 0))
        found = entry(s_patching_rect);
    if (!found)
        found = entry(csym_rect);
    // The box keeps its position; a prototype entry of 0 0 100 22 on a box at 40 50 requests 40 50
    // 100 22.
    if (found)
        jbox_setrect(b, which, r->x, r->y, atom_getfloat(av + 2), atom_getfloat(av + 3));
    object_free(proto);
}

// Both results are 0 when there is no text field or the rectangle name is unknown, so a caller may
// read them without testing for failure.
void jbox_measuretext(t_jbox *b, symbol *which, long *lines, double *ratio)
{
    t_rect *r = rect_of(b, which);
    object *tf = textfield_of(b);
    if (lines)
        *lines = 0;
    if (ratio)
        *ratio = 0;
    if (!r || !tf)
        return;
    layout l = lay_out(tf, r->width, r->height);
    if (lines)
        *lines = l.lines;
    if (ratio && r->width > 0)
        *ratio = l.width / r->width;
}

// The counterpart of jbox_measuretext: restores the line count first, then the share of the width
// the text filled. With ratio 0.5 and text now 61 wide, the width becomes 122.
void jbox_fontfixwidth(t_jbox *b, symbol *which, long lines, double ratio)
{
    t_rect *stored = rect_of(b, which);
    object *tf = textfield_of(b);
    if (!stored || !tf)
        return;
    jbox_reline(b, which, lines);
    // Read again because jbox_reline may just have changed the stored rectangle.
    t_rect r = *stored;
    layout l = lay_out(tf, r.width, r.height);
    // Rounded up so the box is not a fraction too narrow; a ratio of 0 means nothing was measured
    // and keeps the width.
    double w = ratio != 0 ? std::ceil(l.width / ratio) : r.width;
    if (textfield_isediting(tf))
        textfield_textchanged(tf);
    jbox_setrect(b, which, r.x, r.y, w, r.height);
}

/* ---------------------------------------------------------------- fonts */

void jbox_prepareforfontchanges(t_jbox *b)
{
    // Must run before the font fields change. It does nothing for a box that is not ready or whose
    // class has no "measuretext"; jbox_updatesizeafterfontchanges then finds no new record.
    if (!b || !(b->b_state & JBOX_STATE_READY))
        return;
    measuretext_fn measure = box_method<measuretext_fn>(b, "measuretext");
    plixclass *c = measurements_class();
    if (!measure || !c)
        return;
    syms();
    t_boxtextmeasurements *m = static_cast<t_boxtextmeasurements *>(object_alloc(c));
    if (!m)
        return;
    long n = 0;
    double ratio = 0;
    measure(b, s_patching_rect, &n, &ratio);
    m->m_patchinglines = lines32(n);
    m->m_patchingratio = ratio;
    if (b->b_presentation) {
        n = 0;
        ratio = 0;
        measure(b, s_presentation_rect, &n, &ratio);
        m->m_presentationlines = lines32(n);
        m->m_presentationratio = ratio;
        m->m_inpresentation = 1;
    }
    if (object_obex_store(b, measurements_key(), &m->m_ob) != 0)
        object_free(m);   // a box without an extra table keeps no record: its size stays as it is
}

// Second half of the pair begun by jbox_prepareforfontchanges, to be called once the new font
// values are in place.
void jbox_updatesizeafterfontchanges(t_jbox *b)
{
    if (!b)
        return;
    object *o = nullptr;
    if (object_obex_lookup(b, measurements_key(), &o) != 0 || !o)
        return;
    t_boxtextmeasurements *m = reinterpret_cast<t_boxtextmeasurements *>(o);
    syms();
    if (fontfixwidth_fn fix = box_method<fontfixwidth_fn>(b, "fontfixwidth")) {
        fix(b, s_patching_rect, m->m_patchinglines, m->m_patchingratio);
        if (m->m_inpresentation)
            fix(b, s_presentation_rect, m->m_presentationlines, m->m_presentationratio);
    }
    // A record serves one font change. Left in the table, it would apply old line counts to a
    // later change that measured nothing.
    hashtab_delete(object_obex_get(b), measurements_key());
}

void jbox_fontchanged(t_jbox *b, symbol *attrname)
{
    if (!b)
        return;
    // A new font may need more room at the same size, so the rectangles are checked even though
    // they were not changed.
    jbox_validaterects(b);
    if (attrname == psym_textjustification)
        apply_justification(b);
    jbox_redraw(b);
}

// The order is fixed: measure with the old font, store the new values, advance the style
// generation, refit the box, then tell the class. The size is stored as given; the floor of 4 is
// applied by jbox_setfontsize.
void jbox_updatefont(t_jbox *b, symbol *attrname, symbol *fontname, long face, long justification, double size)
{
    if (!b)
        return;
    jbox_prepareforfontchanges(b);
    if (fontname)
        b->b_fontname = fontname;
    b->b_fontsize = size;
    // Faces outside 0 to 3 become 0, and the justification gets the same treatment on its own
    // range.
    b->b_fontface = static_cast<char>(face >= 0 && face <= 3 ? face : 0);
    b->b_textjustification = static_cast<char>(justification >= 0 && justification <= 2 ? justification : 0);
    style_generation_advance();   // the fields are the box's own font values, set without the style lock
    jbox_updatesizeafterfontchanges(b);
    // The class's method replaces the default, so checking the rectangles and redrawing is then up
    // to that method.
    if (fontchanged_fn f = box_method<fontchanged_fn>(b, "fontchanged"))
        f(b, attrname);
    else
        jbox_fontchanged(b, attrname);
}

void jbox_setfontsize(t_jbox *b, double size)
{
    if (!b)
        return;
    if (b->b_patcher && b->b_patcher->p_fileversion == 0) {
        // A legacy document gives sizes of the oldest generation.
        double ratio = textmeasure_heighttocharheightratio(b->b_fontname ? b->b_fontname->s_name : nullptr, size);
        // With size 12 and a ratio of 1.25 the result is 12 * 1.333 / 1.25, about 12.8. A ratio of
        // 0 or less leaves the size alone and avoids the division.
        if (ratio > 0)
            size = size * k_legacyfontfactor / ratio;
    }
    jbox_updatefont(b, csym_fontsize, b->b_fontname, b->b_fontface, b->b_textjustification,
                    size > k_minfontsize ? size : k_minfontsize);
}

// Unlike jbox_updatefont this records no measurements, so line count and proportions are not
// restored. An unknown font number keeps the font, and a size of 0 or less keeps the size.
void jbox_bfont(t_jbox *b, double size, long fontnumber)
{
    if (!b)
        return;
    symbol *name = g_textfield_seams.fontinfo_getname(fontnumber);
    if (name && name->s_name[0])
        b->b_fontname = name;
    if (size > 0)
        b->b_fontsize = size;
    style_generation_advance();
    if (fontchanged_fn f = box_method<fontchanged_fn>(b, "fontchanged"))
        f(b, csym_fontsize);
    else
        jbox_fontchanged(b, csym_fontsize);
}

void jbox_settextjustification(t_jbox *b, long value)
{
    if (!b)
        return;
    // Clamped before the narrowing cast, so a large value cannot wrap into a valid one.
    b->b_textjustification = static_cast<char>(value >= 0 && value <= 2 ? value : 0);
    apply_justification(b);
}

/* ---------------------------------------------------------------- box text to text field */

void jbox_settext(t_jbox *b, const char *text)
{
    if (!b)
        return;
    textfield_settext(textfield_of(b), text);
    if (b->b_useimagebuffer)
        jbox_redraw(b);
}

// Mode 0 takes no lock, so the caller must already keep the atoms from changing. Any other mode
// uses the given mutex or, without one, the timer region of the box's scheduler.
void jbox_updatetextfield_lock(t_jbox *b, long mode, void *mutex)
{
    if (!b || !b->b_binbuf)
        return;
    t_handle h = sysmem_newhandle(0);
    if (!h)
        return;
    long size = 0, flags = b->b_objectboxtext ? 3 : 0;
    if (mode == 0) {
        atombuf_totext_flags(b->b_binbuf, h, &size, flags);
    } else if (mutex) {
        systhread_mutex_lock(static_cast<t_systhread_mutex>(mutex));
        atombuf_totext_flags(b->b_binbuf, h, &size, flags);
        systhread_mutex_unlock(static_cast<t_systhread_mutex>(mutex));
    } else {
        t_scheduler *s = scheduler_fromobject(b);
        t_critical region = s ? scheduler_get_timer_critical(s) : nullptr;
        critical_enter(region);
        // Just the conversion runs inside the region. The text field is updated later from the
        // private copy, so the scheduler isn't held up by that work.
        atombuf_totext_flags(b->b_binbuf, h, &size, flags);
        critical_exit(region);
    }
    // The text is not terminated: make room for the zero after its own length, whatever the handle holds.
    if (size < 0)
        size = 0;
    // Text of 5 characters needs 6 bytes. If the handle cannot grow, the copy is dropped and the
    // text field keeps its old text.
    if (sysmem_handlesize(h) < static_cast<t_ptr_size>(size) + 1 &&
        sysmem_resizehandle(h, static_cast<t_ptr_size>(size) + 1) != 0) {
        sysmem_freehandle(h);
        return;
    }
    (*h)[size] = 0;
    jbox_settext(b, *h);
    sysmem_freehandle(h);
}

/* The copy made on the main thread while a scheduler thread may change the atoms: inside its timer region. */
void jbox_updatetextfield(t_jbox *b)
{
    jbox_updatetextfield_lock(b, 1, nullptr);
}

void jbox_updatetextfield_lockmutex(t_jbox *b, void *mutex)
{
    // A null mutex is accepted and falls back to the scheduler's timer region.
    jbox_updatetextfield_lock(b, 1, mutex);
}

void jbox_updatetextfield_safe(t_jbox *b, long mode)
{
    // The mode decides: 0 converts with no lock, anything else inside the timer region.
    jbox_updatetextfield_lock(b, mode, nullptr);
}

} // extern "C"
