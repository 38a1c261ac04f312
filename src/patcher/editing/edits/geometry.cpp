/*
** The controller's edits of box rectangles and stacking: setting a rectangle, finishing a mouse move or resize,
** fitting widths, lining up, aligning, distributing, lining up connected boxes, and restacking. Outside undo and
** redo each edit records, for every box rectangle it touches, one undo "setboxrect" with the rectangle from
** before the first change and one do "setboxrect" with the last; inside undo and redo it only changes boxes.
** A scaling with the font depends on the state it starts from: each one keeps its own do invocation.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstdint>
#include <vector>

namespace {

using patcher_private::is_number;
using patcher_private::reading_log;
using patcher_private::replaying;

/* The flags of a "setboxrect" message. */
enum { RECT_RECORD = 1, RECT_SCALEFONT = 2 };
/* Merge flags of the undo core: replace on the do list, keep the oldest on the undo list. */
const long ADD_REPLACE_DO = 1;

struct geometry_symbols {
    symbol *patching_rect, *presentation_rect, *setboxrect, *setattr, *setzorder, *fontsize, *background,
        *boxtextinfo, *bfixwidth, *orderbefore, *orderafter, *selectedboxes, *empty;
};

const geometry_symbols &geometry_syms()
{
    static geometry_symbols s = {csym_patching_rect, csym_presentation_rect, csym_setboxrect, csym_setattr,
                                 csym_setzorder,     csym_fontsize,          csym_background, psym_boxtextinfo,
                                 csym_bfixwidth,     csym_orderbefore,       psym_orderafter, csym_selectedboxes,
                                 csym_emptyname};
    return s;
}

bool is_rectname(symbol *s)
{
    return s && (s == geometry_syms().patching_rect || s == geometry_syms().presentation_rect);
}

t_jbox *geometry_box_of(t_jpatchercontroller *c, atom *a)
{
    return jpatcher_boxfromatom(c->c_patcher, a);
}

/* The box as a moniker atom (owned by whoever takes the atom); false when the box cannot be named. */
bool geometry_moniker_atom(t_jpatchercontroller *c, t_jbox *b, atom *out)
{
    object *m = reinterpret_cast<object *>(jpatcher_monikerforobject(c->c_patcher, &b->b_ob));
    if (!m)
        return false;
    atom_setobj(out, m);
    return true;
}

/* Frees the objects held by the atoms (monikers made here) and the array. */
void free_owned_atoms(std::vector<atom> &av)
{
    for (atom &a : av)
        if (atom_gettype(&a) == A_OBJ && atom_getobj(&a))
            object_free(atom_getobj(&a));
    av.clear();
}

/* A recorded "setboxrect" that scales the font: what it does depends on the state it starts from. */
bool scales_font(const t_invocation *inv)
{
    return inv && inv->i_selector == geometry_syms().setboxrect && inv->i_argc >= 2 &&
           (atom_getlong(inv->i_argv + 1) & RECT_SCALEFONT) != 0;
}

/* The newest do invocation of the open step, outside the sealed ones of an earlier step, that sets the same
   rectangle of the same box as inv; null when there is none. */
t_invocation *newest_rect_do(t_undoable_command *cmd, t_invocation *inv)
{
    t_invocation *found = nullptr;
    t_atom_long i = 0;
    for (t_llelem *e = cmd->c_do->l_head; e; e = e->next) {
        if (!e->thing || e->marked)
            continue;
        if (i++ < cmd->c_sealeddo)
            continue;
        auto *cand = static_cast<t_invocation *>(e->thing);
        if (jpatchercontroller_match_setboxrect_invocation(cand, inv))
            found = cand;
    }
    return found;
}

/* Takes inv over in every case: added to list of the open command, or freed. A rectangle set on the do list
   merges into the one before it, except around a scaling: a scaling is replayed from the state the changes
   before it left, so each one keeps its own place, and a later rectangle goes after it. */
t_plixerr add_to(t_jpatchercontroller *c, t_linklist *list, t_invocation *inv, t_invocation_matchfn match,
                 t_invocation_keyfn key)
{
    if (!inv)
        return PLIX_ERR_GENERIC;
    if (!c->c_opencommand || !list) {
        object_free(inv);
        return PLIX_ERR_GENERIC;
    }
    if (list == c->c_opencommand->c_do && match == jpatchercontroller_match_setboxrect_invocation &&
        (scales_font(inv) || scales_font(newest_rect_do(c->c_opencommand, inv))))
        match = nullptr;   // still keyed, so that a plain rectangle after it merges into it and not further back
    return undoable_command_add_invocation(c->c_opencommand, list, ADD_REPLACE_DO, inv, match, key);
}

/* The view's selection grows by the box; the view keeps it as its "selectedboxes" attribute. */
void select_box(t_jpatchercontroller *c, t_jbox *b)
{
    object *view = c->c_view;
    if (!view || !b || reading_log(c))
        return;
    long ac = 0;
    atom *av = nullptr;
    std::vector<atom> sel;
    if (object_attr_getvalueof(view, geometry_syms().selectedboxes, &ac, &av) == PLIX_ERR_NONE && av) {
        for (long i = 0; i < ac; i++)
            if (atom_gettype(av + i) == A_OBJ && atom_getobj(av + i) == &b->b_ob) {
                sysmem_freeptr(av);
                return;
            }
        sel.assign(av, av + ac);
    }
    if (av)
        sysmem_freeptr(av);
    atom a;
    atom_setobj(&a, &b->b_ob);
    sel.push_back(a);
    object_attr_setvalueof(view, geometry_syms().selectedboxes, (long)sel.size(), sel.data());
}

/* A "setboxrect" invocation (name, 1, moniker, rectangle) to the controller; null when it cannot be made. */
t_invocation *rect_invocation(t_jpatchercontroller *c, symbol *rectname, long flags, t_jbox *b, const t_rect &r)
{
    atom av[7];
    atom_setsym(av, rectname);
    atom_setlong(av + 1, flags);
    if (!geometry_moniker_atom(c, b, av + 2))
        return nullptr;
    atom_setfloat(av + 3, r.x);
    atom_setfloat(av + 4, r.y);
    atom_setfloat(av + 5, r.width);
    atom_setfloat(av + 6, r.height);
    t_invocation *inv = invocation_new(&c->c_ob, geometry_syms().setboxrect, 7, av);
    if (!inv)
        object_free(atom_getobj(av + 2));
    return inv;
}

/* A "setattr" invocation of the font size of b, with its style inheritance (-1 leaves it alone). */
t_invocation *fontsize_invocation(t_jpatchercontroller *c, t_jbox *b, double size, long inheritance = -1)
{
    atom av[5];
    atom_setsym(av, geometry_syms().fontsize);
    atom_setlong(av + 1, inheritance);
    atom_setlong(av + 2, 1);
    atom_setfloat(av + 3, size);
    if (!geometry_moniker_atom(c, b, av + 4))
        return nullptr;
    t_invocation *inv = invocation_new(&c->c_ob, geometry_syms().setattr, 5, av);
    if (!inv)
        object_free(atom_getobj(av + 4));
    return inv;
}

t_rect stored_rect(t_jbox *b, symbol *rectname)
{
    t_rect r = {0, 0, 0, 0};
    jbox_getrect(b, rectname, &r);
    return r;
}

/* Sets the named rectangle the way its attribute does. */
t_plixerr put_rect(t_jbox *b, symbol *rectname, const t_rect &r)
{
    atom av[4];
    atom_setfloat(av, r.x);
    atom_setfloat(av + 1, r.y);
    atom_setfloat(av + 2, r.width);
    atom_setfloat(av + 3, r.height);
    return object_attr_setvalueof(b, rectname, 4, av);
}

/* A deferred text measurement would later overwrite a rectangle set now: a deferred box keeps a record asking
   for none (without a record it would be measured with the usual counts). */
void discard_textinfo(t_jbox *b)
{
    object *record = nullptr;
    const bool held = object_obex_lookup(b, geometry_syms().boxtextinfo, &record) == PLIX_ERR_NONE && record;
    if (!(b->b_state & JBOX_STATE_DEFERMEASURE)) {
        if (held) {
            object_obex_chuck(b, geometry_syms().boxtextinfo);
            sysmem_freeptr(record);
        }
        return;
    }
    if (held) {
        *reinterpret_cast<t_jbox_textinfo *>(record) = t_jbox_textinfo{0, 0, 0};
        return;
    }
    auto *none = reinterpret_cast<t_jbox_textinfo *>(sysmem_newptrclear(sizeof(t_jbox_textinfo)));
    if (none && object_obex_storeflags(b, geometry_syms().boxtextinfo, reinterpret_cast<object *>(none),
                                       OBJ_FLAG_MEMORY) != PLIX_ERR_NONE)
        sysmem_freeptr(none);
}

/* Sets one box rectangle through the controller, recording it (flags 1) within the caller's transaction. */
void set_box_rect(t_jpatchercontroller *c, t_jbox *b, symbol *rectname, const t_rect &r)
{
    atom a;
    atom_setobj(&a, &b->b_ob);
    jpatchercontroller_setboxrect(c, RECT_RECORD, &a, rectname, &r);
}

/* The boxes the atoms name, in their order, unresolved ones left out. */
std::vector<t_jbox *> geometry_boxes_of(t_jpatchercontroller *c, long argc, atom *argv)
{
    std::vector<t_jbox *> out;
    for (long i = 0; argv && i < argc; i++)
        if (t_jbox *b = geometry_box_of(c, argv + i))
            out.push_back(b);
    return out;
}

struct extent {
    double left = 1e10, right = -1e10, top = 1e10, bottom = -1e10, widths = 0, heights = 0;
};

extent extent_of(const std::vector<t_jbox *> &boxes, symbol *rectname)
{
    extent e;
    for (t_jbox *b : boxes) {
        t_rect r = stored_rect(b, rectname);
        if (r.x < e.left)
            e.left = r.x;
        if (r.x + r.width > e.right)
            e.right = r.x + r.width;
        if (r.y < e.top)
            e.top = r.y;
        if (r.y + r.height > e.bottom)
            e.bottom = r.y + r.height;
        e.widths += r.width;
        e.heights += r.height;
    }
    return e;
}

t_jbox *next_in_list(t_jbox *b)
{
    void *next = nullptr;
    if (!b->b_patcher || linklist_next(b->b_patcher->p_boxes, b, &next) != PLIX_ERR_NONE)
        return nullptr;
    return static_cast<t_jbox *>(next);
}

bool marked(t_jbox *b)
{
    return b->b_patcher && (b->b_tempmark & (uint64_t)b->b_patcher->p_tempmarkbit) != 0;
}

void mark(t_jbox *b)
{
    if (b->b_patcher)
        b->b_tempmark |= (uint64_t)b->b_patcher->p_tempmarkbit;
}

/* The horizontal centre of inlet or outlet n of b in patcher coordinates. */
double geometry_io_centre(t_jbox *b, long n, long isoutlet)
{
    t_rect io = {0, 0, 0, 0};
    jbox_ioplacement(b, nullptr, n, &io, nullptr, isoutlet);
    return b->b_patching_rect.x + io.x + io.width / 2;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- rectangles */

long jpatchercontroller_match_setboxrect_invocation(t_invocation *existing, t_invocation *candidate)
{
    if (!existing || !candidate || existing->i_selector != candidate->i_selector)
        return 0;
    if (existing->i_argc <= 2 || candidate->i_argc <= 2)
        return 0;
    if (atom_getsym(existing->i_argv) != atom_getsym(candidate->i_argv))
        return 0;
    return jpatcher_compareboxatoms(nullptr, existing->i_argv + 2, candidate->i_argv + 2) ? 1 : 0;
}

void *jpatchercontroller_hash_setboxrect_invocation(t_invocation *inv)
{
    if (!inv || inv->i_argc < 3)
        return nullptr;
    auto *c = reinterpret_cast<t_jpatchercontroller *>(inv->i_target);
    t_jbox *b = c ? jpatcher_boxfromatom(c->c_patcher, inv->i_argv + 2) : nullptr;
    return reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(atom_getsym(inv->i_argv)) +
                                    reinterpret_cast<uintptr_t>(b));
}

t_plixerr jpatchercontroller_dosaveboxrects(t_jpatchercontroller *c, t_linklist *list, symbol *rectname, long argc,
                                            atom *argv)
{
    if (!c || !c->c_opencommand)
        return PLIX_ERR_GENERIC;
    if (!is_rectname(rectname))
        return PLIX_ERR_GENERIC;
    t_linklist *to = list ? list : c->c_opencommand->c_undo;
    for (t_jbox *b : geometry_boxes_of(c, argc, argv))
        add_to(c, to, rect_invocation(c, rectname, RECT_RECORD, b, stored_rect(b, rectname)),
               jpatchercontroller_match_setboxrect_invocation, jpatchercontroller_hash_setboxrect_invocation);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_saveboxrect(t_jpatchercontroller *c, long argc, atom *argv)
{
    if (!c || argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    symbol *rectname = jbox_whichviewrect(nullptr, 1, argv, nullptr);
    return jpatchercontroller_dosaveboxrects(c, nullptr, rectname, argc - 1, argv + 1);
}

t_plixerr jpatchercontroller_setboxrect(t_jpatchercontroller *c, long flags, atom *box, symbol *rectname,
                                        const t_rect *r)
{
    if (!c || !box || !r)
        return PLIX_ERR_GENERIC;
    atom av[7];
    atom_setsym(av, rectname);
    atom_setlong(av + 1, flags);
    av[2] = *box;
    atom_setfloat(av + 3, r->x);
    atom_setfloat(av + 4, r->y);
    atom_setfloat(av + 5, r->width);
    atom_setfloat(av + 6, r->height);
    return jpatchercontroller_setboxrect_imp(c, geometry_syms().setboxrect, 7, av);
}

t_plixerr jpatchercontroller_setboxrect_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 7 || !argv || atom_gettype(argv) != A_SYM || !is_rectname(atom_getsym(argv)))
        return PLIX_ERR_GENERIC;
    for (long i = 3; i < 7; i++)
        if (!is_number(argv + i))
            return PLIX_ERR_GENERIC;
    symbol *rectname = atom_getsym(argv);
    const long flags = (long)atom_getlong(argv + 1);
    const bool inside = replaying(c);
    t_jbox *b = geometry_box_of(c, argv + 2);
    // 1. The rectangle (and, when the font scales with it, the font size) from before.
    const bool own = !inside && (flags & RECT_RECORD);
    if (own) {
        jpatchercontroller_begintransaction_localized(c, geometry_syms().setboxrect);
        assert(c->c_opencommand && c->c_depth >= 1);
        jpatchercontroller_dosaveboxrects(c, nullptr, rectname, 1, argv + 2);
        // Undo runs newest first: the font goes back before the rectangle, so that a resize the font change
        // may cause is overwritten by the old rectangle.
        if (b && (flags & RECT_SCALEFONT)) {
            // The font is the box's: its other rectangle re-flows with it and goes back as it was too.
            symbol *other = rectname == geometry_syms().patching_rect ? geometry_syms().presentation_rect
                                                                      : geometry_syms().patching_rect;
            jpatchercontroller_dosaveboxrects(c, nullptr, other, 1, argv + 2);
            // The size the box has, which a scaling sets without taking it from its style: the attribute
            // would answer the style's size. Its inheritance goes back with it, so that a font size that
            // followed its style follows it again.
            const long inherited = object_attr_isstyleattr(&b->b_ob, geometry_syms().fontsize)
                                       ? object_attr_getinherited(&b->b_ob, geometry_syms().fontsize)
                                       : -1;
            add_to(c, c->c_opencommand->c_undo, fontsize_invocation(c, b, b->b_fontsize, inherited),
                   jpatchercontroller_match_setattr_invocation, jpatchercontroller_hash_setattr_invocation);
        }
    }
    // 2. A replayed step selects the box it moves.
    if (inside)
        select_box(c, b);
    // 3. Move the box, recording the rectangle it had.
    t_plixerr result = PLIX_ERR_NONE;
    if (b) {
        discard_textinfo(b);
        if (!inside && c->c_opencommand) {
            // Only the seven atoms that make the message: anything after them is not the invocation's to own.
            std::vector<atom> copy(argv, argv + 7);
            if (geometry_moniker_atom(c, b, &copy[2])) {
                // The flags that matter on replay: the rectangle alone, or scaled with the font.
                atom_setlong(&copy[1], RECT_RECORD | (flags & RECT_SCALEFONT));
                t_invocation *inv = invocation_new(&c->c_ob, geometry_syms().setboxrect, 7, copy.data());
                if (!inv)
                    object_free(atom_getobj(&copy[2]));
                add_to(c, c->c_opencommand->c_do, inv, jpatchercontroller_match_setboxrect_invocation,
                       jpatchercontroller_hash_setboxrect_invocation);
            }
        }
        t_rect r = {atom_getfloat(argv + 3), atom_getfloat(argv + 4), atom_getfloat(argv + 5),
                    atom_getfloat(argv + 6)};
        if (flags & RECT_SCALEFONT) {
            const double size = b->b_fontsize;
            jbox_setrect_scalefontsize(b, rectname, &r);
            // A scaled size is the box's own: one that still followed its style would be read back, saved
            // and restored as the style's size.
            if (b->b_fontsize != size && object_attr_isstyleattr(&b->b_ob, geometry_syms().fontsize))
                object_attr_setinherited(&b->b_ob, geometry_syms().fontsize, 0, 0);
        } else
            result = put_rect(b, rectname, r);
    }
    // 4. Close the transaction opened here.
    if (own)
        jpatchercontroller_endtransaction(c);
    return result;
}

t_plixerr jpatchercontroller_finishmoveorsizebox(t_jpatchercontroller *c, t_jbox *b, symbol *rectname,
                                                 const t_rect *before, double fontsizebefore)
{
    if (!c || !c->c_opencommand || !b || !before || !is_rectname(rectname))
        return PLIX_ERR_GENERIC;
    t_undoable_command *cmd = c->c_opencommand;
    // No match: several drags in one transaction keep every step; undo runs them newest first, redo oldest
    // first, so the rectangle from before the first and the last one win.
    add_to(c, cmd->c_undo, rect_invocation(c, rectname, RECT_RECORD, b, *before), nullptr, nullptr);
    if (fontsizebefore > 0 && fontsizebefore != b->b_fontsize) {
        add_to(c, cmd->c_undo, fontsize_invocation(c, b, fontsizebefore), nullptr, nullptr);
        add_to(c, cmd->c_do, fontsize_invocation(c, b, b->b_fontsize), nullptr, nullptr);
    }
    add_to(c, cmd->c_do, rect_invocation(c, rectname, RECT_RECORD, b, stored_rect(b, rectname)), nullptr, nullptr);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_moveboxes(t_jpatchercontroller *c, long argc, atom *argv, symbol *rectname, double dx,
                                       double dy)
{
    if (!c || argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    std::vector<atom> av((size_t)argc + 3);
    atom_setsym(&av[0], rectname);
    atom_setfloat(&av[1], dx);
    atom_setfloat(&av[2], dy);
    for (long i = 0; i < argc; i++)
        av[(size_t)i + 3] = argv[i];
    return jpatchercontroller_moveboxes_imp(c, csym_moveboxes, (long)av.size(), av.data());
}

t_plixerr jpatchercontroller_moveboxes_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv)
{
    if (!c || argc < 4 || !argv || atom_gettype(argv) != A_SYM || !is_number(argv + 1) || !is_number(argv + 2))
        return PLIX_ERR_GENERIC;
    // Records nothing: the callers record the rectangles that result.
    return jpatcher_moveboxes(c->c_patcher, s, argc, argv);
}

t_plixerr jpatchercontroller_sizeboxes_imp(t_jpatchercontroller *, symbol *, long, atom *)
{
    return PLIX_ERR_GENERIC;
}

void jpatchercontroller_dofixwidth(t_jbox *b, object *view)
{
    if (!b || !zgetfn(&b->b_ob, geometry_syms().bfixwidth))
        return;
    atom a;
    if (view)
        atom_setobj(&a, view);
    else
        atom_setsym(&a, geometry_syms().patching_rect);
    object_method_typed(b, geometry_syms().bfixwidth, 1, &a, nullptr);
    if (!view && b->b_presentation) {
        atom_setsym(&a, geometry_syms().presentation_rect);
        object_method_typed(b, geometry_syms().bfixwidth, 1, &a, nullptr);
    }
}

t_plixerr jpatchercontroller_fixwidth_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 2 || !argv)
        return PLIX_ERR_NONE;
    object *view = nullptr;
    symbol *rectname = jbox_whichviewrect(nullptr, 1, argv, &view);
    if (!is_rectname(rectname))
        return PLIX_ERR_GENERIC;
    const bool inside = replaying(c);
    std::vector<t_jbox *> boxes = geometry_boxes_of(c, argc - 1, argv + 1);
    std::vector<atom> named(boxes.size());
    for (size_t i = 0; i < boxes.size(); i++)
        atom_setobj(&named[i], &boxes[i]->b_ob);
    // Without a view the fitting takes the patching rectangle, and the presentation one of a box in
    // presentation, whatever rectangle the message names: what is fitted is what is recorded.
    auto save = [&](t_linklist *list) {
        if (view) {
            jpatchercontroller_dosaveboxrects(c, list, rectname, (long)named.size(), named.data());
            return;
        }
        jpatchercontroller_dosaveboxrects(c, list, geometry_syms().patching_rect, (long)named.size(), named.data());
        for (size_t i = 0; i < boxes.size(); i++)
            if (boxes[i]->b_presentation)
                jpatchercontroller_dosaveboxrects(c, list, geometry_syms().presentation_rect, 1, &named[i]);
    };
    if (!inside) {
        jpatchercontroller_begintransaction_command(c, csym_fixwidth);
        save(nullptr);
    }
    for (t_jbox *b : boxes)
        jpatchercontroller_dofixwidth(b, view);
    if (!inside) {
        if (c->c_opencommand)
            save(c->c_opencommand->c_do);
        jpatchercontroller_endtransaction(c);
    }
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- lining up, aligning, distributing */

t_plixerr jpatchercontroller_alignboxes_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 3 || !argv || atom_gettype(argv) != A_SYM || !is_rectname(atom_getsym(argv)))
        return PLIX_ERR_NONE;
    symbol *rectname = atom_getsym(argv);
    std::vector<t_jbox *> boxes = geometry_boxes_of(c, argc - 1, argv + 1);
    if (boxes.size() < 2)
        return PLIX_ERR_NONE;
    // 1. The extent of the boxes, the line they align to.
    double minx = 1e10, maxx = -1e10, miny = 1e10, maxy = -1e10;
    for (t_jbox *b : boxes) {
        t_rect r = stored_rect(b, rectname);
        minx = r.x < minx ? r.x : minx;
        maxx = r.x > maxx ? r.x : maxx;
        miny = r.y < miny ? r.y : miny;
        maxy = r.y > maxy ? r.y : maxy;
    }
    // 2. A row takes the y of its leftmost box, a column the x of its topmost.
    const bool row = maxx - minx > maxy - miny;
    t_rect ref = {0, 0, 0, 0};
    for (t_jbox *b : boxes) {
        t_rect r = stored_rect(b, rectname);
        if (row ? r.x == minx : r.y == miny) {
            ref = r;
            break;
        }
    }
    // 3. Move each box inside one transaction.
    const bool inside = replaying(c);
    if (!inside)
        jpatchercontroller_begintransaction_command(c, csym_lineup);
    for (t_jbox *b : boxes) {
        t_rect r = stored_rect(b, rectname);
        if (row)
            r.y = ref.y;
        else
            r.x = ref.x;
        set_box_rect(c, b, rectname, r);
    }
    if (!inside)
        jpatchercontroller_endtransaction(c);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_alignboxes_specific_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 4 || !argv || atom_gettype(argv) != A_SYM || atom_gettype(argv + 1) != A_SYM ||
        !is_rectname(atom_getsym(argv)))
        return PLIX_ERR_NONE;
    symbol *rectname = atom_getsym(argv);
    symbol *how = atom_getsym(argv + 1);
    enum { LEFT, CENTER, RIGHT, TOP, MIDDLE, BOTTOM } kind;
    if (how == psym_align_left)
        kind = LEFT;
    else if (how == psym_align_center)
        kind = CENTER;
    else if (how == psym_align_right)
        kind = RIGHT;
    else if (how == psym_align_top)
        kind = TOP;
    else if (how == psym_align_middle)
        kind = MIDDLE;
    else if (how == psym_align_bottom)
        kind = BOTTOM;
    else
        return PLIX_ERR_GENERIC;   // an alignment nobody knows changes nothing
    std::vector<t_jbox *> boxes = geometry_boxes_of(c, argc - 2, argv + 2);
    if (boxes.size() < 2)
        return PLIX_ERR_NONE;
    const extent e = extent_of(boxes, rectname);
    const bool inside = replaying(c);
    if (!inside)
        jpatchercontroller_begintransaction_submenu_command(c, psym_alignmenu, how);
    for (t_jbox *b : boxes) {
        t_rect r = stored_rect(b, rectname);
        switch (kind) {
        case LEFT: r.x = e.left; break;
        case CENTER: r.x = (e.left + e.right) / 2 - r.width / 2; break;
        case RIGHT: r.x = e.right - r.width; break;
        case TOP: r.y = e.top; break;
        case MIDDLE: r.y = (e.top + e.bottom) / 2 - r.height / 2; break;
        case BOTTOM: r.y = e.bottom - r.height; break;
        }
        set_box_rect(c, b, rectname, r);
    }
    if (!inside)
        jpatchercontroller_endtransaction(c);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_distribute(t_jpatchercontroller *c, symbol *rectname, symbol *direction, long argc,
                                        atom *argv)
{
    if (!c || argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_GENERIC;
    std::vector<atom> av((size_t)argc + 2);
    atom_setsym(&av[0], rectname);
    atom_setsym(&av[1], direction);
    for (long i = 0; i < argc; i++)
        av[(size_t)i + 2] = argv[i];
    return jpatchercontroller_distribute_imp(c, psym_distribute, (long)av.size(), av.data());
}

t_plixerr jpatchercontroller_distribute_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 5 || !argv || atom_gettype(argv) != A_SYM || atom_gettype(argv + 1) != A_SYM ||
        !is_rectname(atom_getsym(argv)))
        return PLIX_ERR_NONE;
    symbol *rectname = atom_getsym(argv);
    symbol *direction = atom_getsym(argv + 1);
    const bool horizontal = direction == psym_distribute_horizontally;
    if (!horizontal && direction != psym_distribute_vertically)
        return PLIX_ERR_GENERIC;
    std::vector<t_jbox *> boxes = geometry_boxes_of(c, argc - 2, argv + 2);
    const size_t k = boxes.size();
    if (k < 3)
        return PLIX_ERR_NONE;
    // 1.-2. The boxes' extent and the gap that spreads them evenly.
    const extent e = extent_of(boxes, rectname);
    double gap = horizontal ? (e.right - e.left - e.widths) / (double)(k - 1)
                            : (e.bottom - e.top - e.heights) / (double)(k - 1);
    if (gap < 0)
        gap = 0;   // boxes wider than their span are packed edge to edge
    std::vector<atom> order(k);
    for (size_t i = 0; i < k; i++)
        atom_setobj(&order[i], &boxes[i]->b_ob);
    if (horizontal)
        jpatcher_sortboxes_byxpos_sym(c->c_patcher, rectname, 1, (long)k, order.data());
    else
        jpatcher_sortboxes_byypos_sym(c->c_patcher, rectname, 1, (long)k, order.data());
    // 3. Place the boxes one after the other inside one transaction.
    const bool inside = replaying(c);
    if (!inside)
        jpatchercontroller_begintransaction_submenu_command(c, psym_distributemenu, direction);
    t_jbox *first = geometry_box_of(c, &order[0]);
    t_rect fr = stored_rect(first, rectname);
    double p = (horizontal ? fr.x + fr.width : fr.y + fr.height) + gap;
    for (size_t i = 1; i < k; i++) {
        t_jbox *b = geometry_box_of(c, &order[i]);
        if (!b)
            continue;
        t_rect r = stored_rect(b, rectname);
        if (horizontal) {
            r.x = p;
            p += r.width + gap;
        } else {
            r.y = p;
            p += r.height + gap;
        }
        set_box_rect(c, b, rectname, r);
    }
    if (!inside)
        jpatchercontroller_endtransaction(c);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_alignconnections_imp(t_jpatchercontroller *c, long argc, atom *argv)
{
    if (!c || !c->c_patcher)
        return PLIX_ERR_GENERIC;
    t_jpatcher *p = c->c_patcher;
    // 1. A fresh mark level: a box that served as the fixed end is marked and never moves afterwards.
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    long count = 0;
    atom *cords = nullptr;
    t_plixerr result = jpatcher_getfullyconnectedlines(p, argc, argv, &count, &cords);
    // 2. Line up each cord's ends, opening the transaction at the first move.
    bool opened = false;
    for (long i = 0; i < count; i++) {
        auto *l = static_cast<t_jpatchline *>(atom_getobj(cords + i));
        if (!l || !l->l_box1 || !l->l_box2 || (l->l_outletnum != 0 && l->l_inletnum != 0))
            continue;
        t_jbox *src = l->l_box1, *dst = l->l_box2;
        const double d =
            geometry_io_centre(src, (long)l->l_outletnum, 1) - geometry_io_centre(dst, (long)l->l_inletnum, 0);
        if (!opened && !replaying(c)) {
            jpatchercontroller_begintransaction_command(c, psym_lineupconnections);
            opened = true;
        }
        if (l->l_inletnum != 0) {
            if (marked(src))
                continue;
            mark(dst);
            t_rect r = src->b_patching_rect;
            r.x -= d;
            set_box_rect(c, src, geometry_syms().patching_rect, r);
        } else {
            if (marked(dst))
                continue;
            mark(src);
            t_rect r = dst->b_patching_rect;
            r.x += d;
            set_box_rect(c, dst, geometry_syms().patching_rect, r);
        }
    }
    // 3. Close the transaction and free the cord list.
    if (opened)
        jpatchercontroller_endtransaction(c);
    if (cords)
        sysmem_freeptr(cords);
    jpatcher_box_poptemp(p);
    return result;
}

/* ---------------------------------------------------------------- stacking */

t_plixerr jpatchercontroller_savezorders(t_jpatchercontroller *c, t_linklist *list, long argc, atom *argv)
{
    if (!c || !c->c_opencommand || !list)
        return PLIX_ERR_GENERIC;
    std::vector<atom> pairs;
    for (t_jbox *b : geometry_boxes_of(c, argc, argv)) {
        t_jbox *next = next_in_list(b);
        atom a[2];
        atom_setsym(a, jbox_get_id(b));
        atom_setsym(a + 1, next ? jbox_get_id(next) : geometry_syms().empty);
        pairs.push_back(a[0]);
        pairs.push_back(a[1]);
    }
    if (pairs.empty())
        return PLIX_ERR_NONE;
    t_invocation *inv = invocation_new(&c->c_ob, geometry_syms().setzorder, (long)pairs.size(), pairs.data());
    if (!inv)
        return PLIX_ERR_GENERIC;
    return add_to(c, list, inv, nullptr, nullptr);
}

t_plixerr jpatchercontroller_setzorder_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_GENERIC;
    if (argc % 2)
        return PLIX_ERR_GENERIC;
    if (argc < 2)
        return PLIX_ERR_NONE;
    // Putting one box back may move another's follower away, so passes repeat until one changes nothing. Every
    // box goes to its exact place, whatever its layer, so pairs saved from one order settle within as many
    // passes as there are pairs; pairs that contradict each other would repeat for ever, hence the bound.
    const long pairs = argc / 2;
    assert(pairs * 2 == argc);
    for (long pass = 0; pass <= pairs; pass++) {
        bool changed = false;
        for (long i = 0; i < pairs; i++) {
            t_jbox *first = geometry_box_of(c, argv + 2 * i);
            if (!first)
                continue;
            t_jbox *second = geometry_box_of(c, argv + 2 * i + 1);
            if (next_in_list(first) == second)
                continue;
            if (second) {
                object_method(first, geometry_syms().orderbefore, second);
            } else {
                // The last of the list goes back to the very end. Bringing it to the front would stop a
                // background box at the end of the background layer, which need not be where it stood.
                void *last = nullptr;
                if (linklist_last(c->c_patcher->p_boxes, &last) != PLIX_ERR_NONE || !last || last == first)
                    continue;
                object_method(first, geometry_syms().orderafter, last);
            }
            changed = true;
        }
        if (!changed)
            break;
    }
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_modifyzorder_imp(t_jpatchercontroller *c, symbol *command, symbol *message,
                                              symbol *attr, long argc, atom *argv)
{
    if (!c || !message || argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_GENERIC;
    atom rv;
    // 1. A replayed step is the patcher's message alone.
    if (replaying(c)) {
        object_method_typed(c->c_patcher, message, argc, argv, &rv);
        return PLIX_ERR_NONE;
    }
    std::vector<t_jbox *> boxes = geometry_boxes_of(c, argc, argv);
    if (boxes.empty())
        return PLIX_ERR_NONE;   // nothing to restack: no empty undo step
    // 2. Record the stacking order the boxes have now.
    jpatchercontroller_begintransaction_command(c, command);
    t_undoable_command *cmd = c->c_opencommand;
    if (cmd) {
        jpatchercontroller_savezorders(c, cmd->c_undo, argc, argv);
        std::vector<atom> monikers;
        for (t_jbox *b : boxes) {
            atom a;
            if (geometry_moniker_atom(c, b, &a))
                monikers.push_back(a);
        }
        t_invocation *inv = invocation_new(&c->c_ob, message, (long)monikers.size(), monikers.data());
        if (!inv)
            free_owned_atoms(monikers);
        add_to(c, cmd->c_do, inv, nullptr, nullptr);
        // Recorded after the stacking, so that undo (newest first) puts the attribute back before the order.
        if (attr)
            jpatchercontroller_saveattr(c, 0, argc, argv, attr);
    }
    // 3. Send the message and close the transaction.
    object_method_typed(c->c_patcher, message, argc, argv, &rv);
    jpatchercontroller_endtransaction(c);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_bringtofront_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return jpatchercontroller_modifyzorder_imp(c, psym_bfront, csym_bringtofront, nullptr, argc, argv);
}

t_plixerr jpatchercontroller_sendtoback_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return jpatchercontroller_modifyzorder_imp(c, csym_back, csym_sendtoback, nullptr, argc, argv);
}

t_plixerr jpatchercontroller_bringforward_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return jpatchercontroller_modifyzorder_imp(c, csym_forward, csym_bringforward, nullptr, argc, argv);
}

t_plixerr jpatchercontroller_sendbackward_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return jpatchercontroller_modifyzorder_imp(c, psym_backward, csym_sendbackward, nullptr, argc,
                                               argv);
}

t_plixerr jpatchercontroller_includebg_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return jpatchercontroller_modifyzorder_imp(c, csym_includebg, csym_includebg, geometry_syms().background, argc,
                                               argv);
}

t_plixerr jpatchercontroller_excludebg_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return jpatchercontroller_modifyzorder_imp(c, csym_excludebg, csym_excludebg, geometry_syms().background, argc,
                                               argv);
}

} // extern "C"
