/*
** Inlet and outlet boxes: each gives the patcher it sits in one inlet (outlet) and passes messages between
** that port and its own outlet (inlet). While the patcher is shown in a box, the box's inlets and outlets are
** the patcher's, ordered left to right by the x of these boxes. Invariants: a box's port belongs to its
** patcher for the box's whole life and is freed with it; the cached index is what was last painted or saved.
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/text/jtextlayout.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atomtext.h"
#include "kernel/text/binbuf.h"
#include "graphics/themes/jcolor.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using objects_private::aa;

/* Both boxes share one record; an inlet box keeps its patcher inlet in io_port, an outlet box its outlet. */
typedef struct _inoutlet {
    // First member, since the code casts freely between the record, its box and a plain object:
    // inoutlet_getindex turns an object pointer straight into a t_inoutlet.
    t_jbox io_box;
    object *io_port;          /* the patcher's inlet (inlet box) or outlet (outlet box); owned by the patcher */
    symbol *io_comment;       /* never null: the empty symbol when there is no comment */
    // Copied from the box in io_new once jbox_new has succeeded; its p_box leads on to the box
    // that shows the patcher, if there is one.
    t_jpatcher *io_patcher;
    t_jrgba io_tricolor;
    // Kept only to notice a change in io_paint. Queries are answered by compute_index, as this
    // value can lag behind a move of the boxes until the next paint or save.
    t_atom_long io_index;
    char io_cool;             /* inlet box only */
    char io_isoutlet;
} t_inoutlet;

// Null until inoutlet_initclass has run. They serve both to allocate new boxes and, compared by
// address, to recognise them.
plixclass *s_inlet_class = nullptr;
plixclass *s_outlet_class = nullptr;

// io_assist reads no buffer length from its caller, so the buffer passed to it must have room for
// this many bytes; longer text is cut.
const size_t k_assist_size = 512;

// The test for a null class comes first because both statics are null before registration, and a
// null class would otherwise match them.
bool is_inoutlet(object *o)
{
    plixclass *c = o ? object_class(o) : nullptr;
    return c && (c == s_inlet_class || c == s_outlet_class);
}

/* The box showing the patcher, when there is one. */
t_jbox *shown_in(t_inoutlet *x)
{
    return x->io_patcher ? x->io_patcher->p_box : nullptr;
}

// Asks the showing box for the position of this port each time, so the result follows the current
// order. Zero means there is no position to give: the patcher is not shown in a box, or the port
// could not be made.
t_atom_long compute_index(t_inoutlet *x)
{
    t_jbox *b = shown_in(x);
    if (!b || !x->io_port)
        return 0;
    return x->io_isoutlet ? jbox_getoutletindex(b, reinterpret_cast<t_outlet *>(x->io_port))
                          : jbox_getinletindex(b, reinterpret_cast<t_inlet *>(x->io_port));
}

/* The text of the pending comment of the old text form, taken and cleared; false when none is pending. */
bool take_pending_comment(std::string *out)
{
    // The symbol's s_thing serves as a one-place mailbox: whoever reads the old text leaves a
    // binbuf there, and it stays until this call empties it.
    symbol *name = csym_g_inout_binlet;
    auto *bb = reinterpret_cast<t_binbuf *>(name->s_thing);
    if (!bb)
        return false;
    std::vector<atom> atoms;
    // Both are cursors that binbuf_getatom moves forward; the loop ends at its first nonzero
    // result, and an empty buffer gives an empty comment that still counts as pending.
    long ti = 0, doff = 0;
    atom a;
    while (binbuf_getatom(bb, &ti, &doff, &a) == 0)
        atoms.push_back(a);
    *out = atoms.empty() ? std::string() : atoms_text((long)atoms.size(), atoms.data(), 0);
    // Unhooked before it is freed, so the symbol does not point at a dead buffer and the same
    // comment cannot reach a second box.
    name->s_thing = nullptr;
    object_free(bb);
    return true;
}

/* ---------------------------------------------------------------- attaching */

void io_imbed(t_inoutlet *x, t_jbox *b)
{
    // Gives box b the patcher's port as one of its own. It runs from io_new when the patcher is
    // already shown, and through the "imbed" message otherwise.
    if (!b || !x->io_port)
        return;
    // Only the presence of this marker on b counts, not its value: a box that carries it gets no
    // ports from the patcher.
    object *marker = nullptr;
    if (object_obex_lookup(b, psym_pound_noimbedinoutlets, &marker) == PLIX_ERR_NONE)
        return;
    if (x->io_isoutlet)
        jbox_outlet(b, reinterpret_cast<t_outlet *>(x->io_port));
    else
        jbox_inlet(b, reinterpret_cast<t_inlet *>(x->io_port));
}

/* ---------------------------------------------------------------- attributes */

t_plixerr io_getcomment(t_inoutlet *x, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_OUT_OF_MEM;
    // One atom comes back even without a comment, holding the empty symbol, so a caller can read
    // the first atom whenever the call succeeds.
    atom_setsym(*av, x->io_comment ? x->io_comment : csym_emptyname);
    *ac = 1;
    return PLIX_ERR_NONE;
}

t_plixerr io_setcomment(t_inoutlet *x, void *, long ac, atom *av)
{
    // Only the first atom counts: the list "left right" stores "left". Setting with no atoms
    // clears the comment.
    if (ac > 0 && av) {
        // A number given as the comment is kept as its text.
        symbol *s = atom_gettype(av) == A_SYM ? atom_getsym(av) : gensym(atoms_text(1, av, 0).c_str());
        x->io_comment = s ? s : csym_emptyname;
    } else {
        x->io_comment = csym_emptyname;
    }
    return PLIX_ERR_NONE;
}

t_plixerr io_settricolor(t_inoutlet *x, void *, long ac, atom *av)
{
    // Takes three or four values: 1 0 0 gives opaque red, while two values return an error and
    // leave the colour as it was.
    if (ac < 3 || !av)
        return PLIX_ERR_GENERIC;
    jrgba_set(&x->io_tricolor, atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2),
              ac > 3 ? atom_getfloat(av + 3) : 1.);
    jbox_redraw(&x->io_box);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- messages */

t_atom_long io_getindex(t_inoutlet *x)
{
    return compute_index(x);
}

void io_jsave(t_inoutlet *x, t_dictionary *d)
{
    // Refreshed before the dictionary is checked, so the saved number matches the present order
    // even if the box was not painted since the last move.
    x->io_index = compute_index(x);
    if (!d)
        return;
    dictionary_appendsym(d, csym_comment, x->io_comment ? x->io_comment : csym_emptyname);
    dictionary_appendlong(d, csym_index, x->io_index);
}

void io_paint(t_inoutlet *x, object *view)
{
    t_atom_long index = compute_index(x);
    // The cache is updated before the peers are asked to redraw; a later paint then finds the two
    // equal and does not ask again, which would otherwise go on without end.
    if (index != x->io_index) {
        x->io_index = index;
        jbox_redrawpeers(&x->io_box);
    }
    // Without a view or a graphics context nothing is drawn, but the index check above has already
    // been done.
    t_jgraphics *g = view ? g_jpatchline_seams.view_get_jgraphics(view) : nullptr;
    if (!g)
        return;
    t_rect r;
    jbox_get_rect_for_view(&x->io_box, view, &r);
    const double w = r.width, h = r.height;
    t_jpatcher *p = x->io_patcher;
    // The patcher's colours when it has them; a dark square with a light label otherwise.
    t_jrgba bg = {0.2, 0.2, 0.2, 1.}, text = {1., 1., 1., 1.};
    if (p) {
        object_attr_getjrgba(p, csym_bgcolor, &bg);
        object_attr_getjrgba(p, psym_textcolor_inverse, &text);
    }
    jgraphics_new_path(g);
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_set_source_jrgba(g, &bg);
    jgraphics_fill(g);

    // Fractions of the height, with y growing downwards, so both triangles point down. In a 30 by
    // 30 box the inlet's runs from y 18 to its tip at 27, the outlet's from 3 to 12; the label
    // takes the other part.
    const double top = x->io_isoutlet ? 0.1 : 0.6, tip = x->io_isoutlet ? 0.4 : 0.9;
    jgraphics_move_to(g, 0.25 * w, top * h);
    jgraphics_line_to(g, 0.5 * w, tip * h);
    jgraphics_line_to(g, 0.75 * w, top * h);
    jgraphics_close_path(g);
    t_jrgba tri = x->io_tricolor;
    // Here tri is replaced by the themed colour for this paint only; io_tricolor itself keeps the
    // user's choice.
    if (!x->io_isoutlet && x->io_cool) {
        t_jrgba second = tri;
        jcolor_getcolor(psym_patcher_cool_inlet, &tri, &second);
    }
    jgraphics_set_source_jrgba(g, &tri);
    jgraphics_fill(g);

    // Below 14 units of width the label is left out and only the square and triangle remain.
    if (w < 14)
        return;
    char label[32];
    // An index of zero means no position, so a letter is shown in place of a number.
    if (index)
        std::snprintf(label, sizeof label, "%ld", (long)index);
    else
        std::snprintf(label, sizeof label, "%s", x->io_isoutlet ? "o" : "i");
    symbol *family = p && p->p_fontname ? p->p_fontname : psym_DejaVu_Sans;
    t_jfont *font = jfont_create(family->s_name, 0, 1, 0.4 * w);
    t_jtextlayout *layout = jtextlayout_create();
    if (font && layout) {
        // Everything scales with the width, not the height: at width 30 the font size is 12 and
        // the text box is 18 by 15, at x 6 and at y 1.5 for an inlet or 13.5 for an outlet.
        jtextlayout_set(layout, label, font, 0.2 * w, (x->io_isoutlet ? 0.45 : 0.05) * w, 0.6 * w, 0.5 * w, 36, 0);
        jtextlayout_settextcolor(layout, &text);
        jtextlayout_draw(layout, g);
    }
    // Tested separately, since one of the two may have been created when the other was not.
    if (layout)
        jtextlayout_destroy(layout);
    if (font)
        jfont_destroy(font);
}

void io_assist(t_inoutlet *x, void *, long, long, char *s)
{
    if (!s)
        return;
    const char *c = x->io_comment ? x->io_comment->s_name : "";
    // A comment is shown in quotes, so "pitch" appears with its quotation marks; an empty one
    // falls through to the general text.
    if (*c) {
        std::snprintf(s, k_assist_size, "\"%s\"", c);
        return;
    }
    const char *text = x->io_isoutlet ? "Sends Messages Out Patcher's Outlet" : "Outputs Incoming Messages to Patcher";
    // The translated text is passed as an argument and not as the format, so a percent sign in a
    // translation is harmless.
    std::snprintf(s, k_assist_size, "%s", str_tr(text));
}

void io_dblclick(t_inoutlet *x)
{
    // Here b is the box showing this patcher and q the patcher that holds that box. A patcher not
    // shown in a box has no parent to open, and the click does nothing.
    t_jbox *b = shown_in(x);
    t_jpatcher *q = b ? b->b_patcher : nullptr;
    if (!q)
        return;
    object_method(q, csym_vis);
    // The parent shows where this patcher sits in it.
    if (object *view = jpatcher_get_firstview(q)) {
        object *boxes[1] = {(object *)b};
        g_inoutlet_seams.tinge(view, 1, boxes);
    }
}

/* The old text form's "inlet" / "outlet" line: x, y, size. */
long io_stdargs(t_dictionary *d, symbol *, long ac, atom *av)
{
    std::string comment;
    // Taken before the dictionary is checked, so that a comment is used up even when this line
    // yields nothing and cannot stick to the next box.
    const bool pending = take_pending_comment(&comment);
    if (!d)
        return 0;
    // Missing values fall back to 0, 0 and 15. The one size serves as width and height: 50 20 15
    // becomes the rectangle 50 20 15 15.
    const double px = ac > 0 && av ? atom_getfloat(av) : 0., py = ac > 1 && av ? atom_getfloat(av + 1) : 0.;
    const double size = ac > 2 && av ? atom_getfloat(av + 2) : 15.;
    atom r[4];
    atom_setfloat(r, px);
    atom_setfloat(r + 1, py);
    atom_setfloat(r + 2, size);
    atom_setfloat(r + 3, size);
    dictionary_appendatoms(d, csym_patching_rect, 4, r);
    if (pending)
        dictionary_appendsym(d, csym_comment, gensym(comment.c_str()));
    return 0;
}

/* ---------------------------------------------------------------- life */

void *io_new(plixclass *c, bool isoutlet, long argc, atom *argv)
{
    // The box is built from a dictionary alone; without one in the arguments no object is made.
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !c)
        return nullptr;
    auto *x = static_cast<t_inoutlet *>(object_alloc(c));
    if (!x)
        return nullptr;
    if (jbox_new(&x->io_box, JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWY, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    t_jpatcher *p = x->io_box.b_patcher;
    object *self = &x->io_box.b_ob;
    x->io_isoutlet = isoutlet ? 1 : 0;
    if (isoutlet) {
        // The patcher's outlet must exist first because the box's inlet is created with it as
        // target: what enters the box goes straight out of the patcher.
        t_outlet *po = outlet_new(p, nullptr);
        t_inlet *link = po ? inlet4(self, po, nullptr, nullptr) : nullptr;
        if (link)
            inlet_chain(link);
        x->io_port = reinterpret_cast<object *>(po);
    } else {
        // The mirror image: the box's own outlet comes first, then the patcher's inlet that feeds
        // it. If either fails, io_port stays null, which compute_index, io_imbed and io_free all
        // accept.
        t_outlet *through = outlet_new(self, nullptr);
        t_inlet *pi = through ? inlet4(p, through, nullptr, nullptr) : nullptr;
        if (pi)
            inlet_chain(pi);
        x->io_port = reinterpret_cast<object *>(pi);
    }
    x->io_box.b_firstin = self;
    // Must be set before shown_in is called below, which finds the showing box through it.
    x->io_patcher = p;
    x->io_comment = csym_emptyname;
    x->io_index = 0;
    jrgba_set(&x->io_tricolor, 0.6, 0.6, 0.6, 1.);
    // A box added to a patcher already on show gives its port to the showing box at once.
    if (t_jbox *b = shown_in(x))
        io_imbed(x, b);
    // Runs after the defaults above, so that saved attributes replace them and not the other way
    // round.
    attr_dictionary_process(x, d);
    jbox_ready(&x->io_box);
    return x;
}

void *jinlet_new(symbol *, long argc, atom *argv)
{
    return io_new(s_inlet_class, false, argc, argv);
}

void *joutlet_new(symbol *, long argc, atom *argv)
{
    return io_new(s_outlet_class, true, argc, argv);
}

void io_free(t_inoutlet *x)
{
    object *port = x->io_port;
    // Cleared first, so that anything reaching this box during the teardown gets index 0 and adds
    // no port.
    x->io_port = nullptr;
    t_jbox *b = shown_in(x);
    t_jpatcher *q = b ? b->b_patcher : nullptr;
    if (port) {
        // The parent is involved only while the patcher stays alive inside a box. When the patcher
        // itself is being freed, or has no parent, the port is deleted directly below.
        if (b && q && !x->io_patcher->p_freeing) {
            // The parent frees the cords at this port, the port itself, and renumbers the rest.
            object_method(q, ksym_freelinesconnectedto, b, (void *)1, port);
        } else if (x->io_isoutlet) {
            outlet_delete(reinterpret_cast<t_outlet *>(port));
        } else {
            inlet_delete(reinterpret_cast<t_inlet *>(port));
        }
    }
    // Comes after the port is gone, so peers repaint with their new numbers, and before jbox_free,
    // while the box can still be used.
    jbox_redrawpeers(&x->io_box);
    jbox_free(&x->io_box);
}

// Builds either class from the same record and handlers. They differ in the port attribute's name
// and place in the order, and in "cool", which only the inlet has.
plixclass *make_class(const char *name, method ctor, bool isoutlet)
{
    plixclass *c = class_new(name, ctor, PLIX_METHOD(io_free), (long)sizeof(t_inoutlet), nullptr, A_GIMME, 0);
    if (!c)
        return nullptr;
    // io_new depends on this: it returns null unless its arguments carry a dictionary.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    // No inlet by default: io_new makes the one an outlet box needs, and an inlet box has none.
    class_setnoinlet(c);
    jbox_initclass(c, JBOX_FIXWIDTH);
    const char *port = isoutlet ? "outlet" : "inlet";
    object *pa = attr_offset_new(port, csym_object, 0x302, nullptr, nullptr, (long)offsetof(t_inoutlet, io_port));
    // Own accessors keep the rule that the stored comment is a symbol and never null.
    object *ca = attr_offset_new("comment", csym_object, 0, PLIX_METHOD(io_getcomment), PLIX_METHOD(io_setcomment),
                                 (long)offsetof(t_inoutlet, io_comment));
    if (isoutlet && pa)
        class_addattr(c, pa);
    if (ca && class_addattr(c, ca) == PLIX_ERR_NONE) {
        aa(c, "comment", "style", "symbol", "text_onesymbol");
        aa(c, "comment", "label", "symbol", "Comment");
        aa(c, "comment", "category", "symbol", "Behavior");
        aa(c, "comment", "selfsave", "long", "1");
        aa(c, "comment", "basic", "long", "1");
        aa(c, "comment", "introduced", "symbol", "7.0.0");
    }
    if (!isoutlet && pa)
        class_addattr(c, pa);
    // The size for new boxes; lines in the old text form bring their own rectangle from
    // io_stdargs.
    aa(c, "patching_rect", "default", "float64", "0. 0. 30. 30.");
    object *tc = attr_offset_array_new("tricolor", csym_float64, 4, 0, nullptr, PLIX_METHOD(io_settricolor), 0,
                                       (long)offsetof(t_inoutlet, io_tricolor));
    if (tc && class_addattr(c, tc) == PLIX_ERR_NONE) {
        aa(c, "tricolor", "paint", "long", "1");
        aa(c, "tricolor", "style", "symbol", "rgba");
        aa(c, "tricolor", "label", "symbol", "\"Triangle Color\"");
        aa(c, "tricolor", "save", "long", "1");
        aa(c, "tricolor", "preview", "symbol", "triangle_fill_270");
        aa(c, "tricolor", "introduced", "symbol", "7.0.0");
        // Ties the triangle to the "color" entry of a style, so a style can colour it.
        class_attr_stylemap(c, "tricolor", "color");
        class_attr_setstyle(c, "tricolor");
    }
    if (!isoutlet) {
        object *cool = attr_offset_new("cool", csym_char, 0, nullptr, nullptr, (long)offsetof(t_inoutlet, io_cool));
        if (cool && class_addattr(c, cool) == PLIX_ERR_NONE) {
            aa(c, "cool", "style", "symbol", "onoff");
            aa(c, "cool", "label", "symbol", "\"Show as Cold\"");
            aa(c, "cool", "default", "long", "0");
            aa(c, "cool", "save", "long", "1");
            aa(c, "cool", "paint", "long", "1");
            aa(c, "cool", "introduced", "symbol", "8.0.2");
        }
    }
    // The attribute is looked up first, since it is not added here and may not be present.
    if (class_attr_get(c, csym_style))
        aa(c, "style", "introduced", "symbol", "7.0.0");
    class_addmethod(c, PLIX_METHOD(io_jsave), "jsave", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(io_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(io_imbed), "imbed", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(io_dblclick), "mousedoubleclick", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(io_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(io_stdargs), "stdargs", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(io_getindex), "getindex", A_CANT, 0);
    // The same handler as "mousedoubleclick", so the action can also be reached by this second
    // name.
    class_addmethod(c, PLIX_METHOD(io_dblclick), "dblclick", A_CANT, 0);
    class_register(csym_box, c);
    return c;
}

} // namespace

extern "C" {

// Can be called again: a class already made is kept, and one whose creation failed is tried once
// more.
void inoutlet_initclass(void)
{
    if (!s_inlet_class)
        s_inlet_class = make_class("inlet", PLIX_METHOD(jinlet_new), false);
    if (!s_outlet_class)
        s_outlet_class = make_class("outlet", PLIX_METHOD(joutlet_new), true);
}

// Accepts any object, or null. Zero covers both an object of another class and a port that has no
// position.
t_atom_long inoutlet_getindex(object *box)
{
    return is_inoutlet(box) ? compute_index(reinterpret_cast<t_inoutlet *>(box)) : 0;
}

} // extern "C"
