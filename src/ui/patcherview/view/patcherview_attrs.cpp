/*
** The patcher view's attribute accessors: the values the view computes (title, selection, geometry) and the
** setters that act (visibility, lock, presentation, scroll bars, grid, toolbar). Where the view has an owner
** that answers an attribute of the same name, the owner is asked first. Invariants: a getter fills the
** caller's atoms or allocates them by the kernel's rule; a setter given too few atoms changes nothing.
*/
#include "ui/patcherview/view/patcherview_private.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/view/PatcherViewFrame.h"

#include <cassert>
#include <string>
#include <vector>

namespace {

/* A rectangle as its four values, by the getters' rule (atom_answer_floats). */
t_plixerr answer_rect(long *ac, atom **av, const t_rect &r)
{
    // in_rect reads the same order back, so the list a rectangle getter answers can be handed
    // unchanged to a rectangle setter.
    const double v[4] = {r.x, r.y, r.width, r.height};
    return atom_answer_floats(ac, av, 4, v);
}

// Reads x, y, width and height from the first four atoms and ignores further ones. With fewer than
// four, or a null list, it returns false and leaves r unset, so a caller must return before using
// r.
bool in_rect(long argc, atom *argv, t_rect &r)
{
    if (argc < 4 || !argv)
        return false;
    r = {atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3)};
    return true;
}

using patcherview_private::attr_name;

/* The owner's value of an attribute of that name, when the owner has one: 1 when it answered. */
bool owner_value(t_patcherview *x, symbol *name, long *argc, atom **argv)
{
    // The attribute's existence is tested before its value is asked for. An owner whose getter
    // fails also gives false, so the caller goes on to the view's own or the patcher's value.
    if (!x->v_owner || !name || !object_attr_get(x->v_owner, name))
        return false;
    return object_attr_getvalueof(x->v_owner, name, argc, argv) == PLIX_ERR_NONE;
}

PatcherComponent *patcherview_attrs_canvas_of(t_patcherview *x)
{
    // Null for a view without a canvas, so each caller needs its own answer for that case: a
    // default, an empty list or an error.
    return patcherview_getcanvas(x);
}

} // namespace

// Accessors take the view, the attribute, and a count with atoms. Most leave the attribute unnamed
// because they serve one fixed value; the two that name it look up which attribute was asked for.
PLIX_EXTERN_C_BEGIN

t_plixerr pva_set_readonly(t_patcherview *, void *, long, atom *)
{
    return PLIX_ERR_GENERIC;
}

t_plixerr pva_set_visible(t_patcherview *x, void *, long argc, atom *argv)
{
    if (argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    // v_visible is not written here; showing and hiding are left to the two calls, and any nonzero
    // value shows the view.
    if (atom_getlong(argv))
        patcherview_vis(x);
    else
        patcherview_invis(x);
    return PLIX_ERR_NONE;
}

t_plixerr pva_set_locked(t_patcherview *x, void *, long argc, atom *argv)
{
    if (argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    const char locked = atom_getlong(argv) ? 1 : 0;
    // The flag is stored before the canvas is told, so code that setLocked reaches already reads
    // the new state from the view. A view without a canvas just keeps the flag.
    x->v_locked = locked;
    if (x->v_canvasview)
        x->v_canvasview->setLocked(locked);
    return PLIX_ERR_NONE;
}

t_plixerr pva_set_presentation(t_patcherview *x, void *, long argc, atom *argv)
{
    if (argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    patcherview_setpresentation(x, atom_getlong(argv));
    return PLIX_ERR_NONE;
}

t_plixerr pva_get_zoomfactor(t_patcherview *x, void *, long *argc, atom **argv)
{
    PatcherComponent *canvas = patcherview_attrs_canvas_of(x);
    // Without a canvas the zoom reads as 1.0, while the setter reports an error in that same
    // state.
    return atom_answer_float(argc, argv, canvas ? canvas->getZoomFactor() : 1.0);
}

t_plixerr pva_set_zoomfactor(t_patcherview *x, void *, long argc, atom *argv)
{
    PatcherComponent *canvas = patcherview_attrs_canvas_of(x);
    if (argc < 1 || !argv || !canvas)
        return PLIX_ERR_GENERIC;
    // A zoom the canvas turns down, shown by ZoomTo returning false, reaches the caller as an
    // error.
    return canvas->ZoomTo(atom_getfloat(argv), false, {}) ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

t_plixerr pva_get_nextview(t_patcherview *x, void *, long *argc, atom **argv)
{
    object *next = nullptr;
    // The patcher gives its views by index and ends with null, so the view first finds its own
    // index and then takes the one after it. With views A, B and C, B matches at 1 and answers
    // index 2, which is C; C asks for index 3 and answers null.
    for (long i = 0;; ++i) {
        object *v = jpatcher_getnthview(x->v_patcher, i);
        if (!v)
            break;
        if (v == (object *)x) {
            next = jpatcher_getnthview(x->v_patcher, i + 1);
            break;
        }
    }
    return atom_answer_obj(argc, argv, next);
}

t_plixerr pva_get_rect(t_patcherview *x, void *, long *argc, atom **argv)
{
    // Zeroed first, so the answer is defined even for values the call leaves alone.
    t_rect r = {0, 0, 0, 0};
    patcherview_getrect(x, &r);
    return answer_rect(argc, argv, r);
}

t_plixerr pva_set_rect(t_patcherview *x, void *, long argc, atom *argv)
{
    t_rect r;
    if (!in_rect(argc, argv, r))
        return PLIX_ERR_GENERIC;
    // A nonzero return from the owner means it placed the view itself, and the window is then left
    // alone. Zero, or an owner without the method, falls through to the window.
    if (patcherview_ownerhas(x, csym_setrect) && object_method(x->v_owner, csym_setrect, x, &r))
        return PLIX_ERR_NONE;
    // With neither a willing owner nor a window there is nothing to move, which counts as success.
    if (!x->v_window)
        return PLIX_ERR_NONE;
    // The rectangle is the canvas's; with a frame the window's content is the frame, which needs room around
    // the canvas for its toolbars, bars and drawer. Without one the content is the canvas itself.
    if (auto *frame = dynamic_cast<PatcherViewFrame *>(x->v_frame)) {
        // Only the framed case rounds to whole pixels, since the frame computes in integers;
        // without a frame the window gets the fractions as given.
        const juce::Rectangle<int> canvas(juce::roundToInt(r.x), juce::roundToInt(r.y), juce::roundToInt(r.width),
                                          juce::roundToInt(r.height));
        const auto b = frame->getBoundsForPatcherComponentBounds(canvas);
        r = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
    }
    patcherview_towindow(x, csym_setrect, &r);
    return PLIX_ERR_NONE;
}

t_plixerr pva_get_windowrect(t_patcherview *x, void *, long *argc, atom **argv)
{
    t_rect r = {0, 0, 0, 0};
    // The owner's rectangle counts only if its method returns nonzero; otherwise r is filled from
    // the component on screen or from the patcher.
    if (!(patcherview_ownerhas(x, csym_getwindowrect) && object_method(x->v_owner, csym_getwindowrect, x, &r))) {
        juce::Component *c = x->v_frame ? x->v_frame : (juce::Component *)patcherview_attrs_canvas_of(x);
        if (c) {
            juce::Rectangle<int> b;
            // getPeer also answers for a nested component, giving the peer of the window around
            // it, so isOnDesktop must hold too before the native bounds are used. A nested
            // component takes its own screen area from two corners: one at (100, 50) sized 300 by
            // 200 gives (100, 50) and (400, 250).
            if (auto *peer = c->getPeer(); peer && c->isOnDesktop())
                b = peer->getBounds();
            else
                b = juce::Rectangle<int>(c->getScreenPosition(), c->getScreenPosition() + c->getLocalBounds().getBottomRight());
            r = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
        } else {
            // With neither frame nor canvas, the patcher's own default rectangle stands in.
            r = x->v_patcher->p_defrect;
        }
    }
    return answer_rect(argc, argv, r);
}

t_plixerr pva_set_windowrect(t_patcherview *x, void *, long argc, atom *argv)
{
    t_rect r;
    if (!in_rect(argc, argv, r))
        return PLIX_ERR_GENERIC;
    // An owner that takes the rectangle ends the call before the window is sent either the "will"
    // or the "did" message.
    if (patcherview_ownerhas(x, csym_setwindowrect) && object_method(x->v_owner, csym_setwindowrect, x, &r))
        return PLIX_ERR_NONE;
    // This message and the "did" one below form a pair around the change. Both branches between
    // them must reach the second, so a return added there would leave the window with only the
    // first.
    patcherview_towindow(x, psym_willsetwindowrect);
    juce::Component *c = x->v_frame ? x->v_frame : (juce::Component *)patcherview_attrs_canvas_of(x);
    // A component that is itself on the desktop has its native window moved directly, in rounded
    // pixels and not full screen. Otherwise the window object is asked, with the unrounded
    // rectangle.
    if (c && c->isOnDesktop() && c->getPeer())
        c->getPeer()->setBounds(juce::Rectangle<int>((int)std::round(r.x), (int)std::round(r.y),
                                                     (int)std::round(r.width), (int)std::round(r.height)),
                                false);
    else
        patcherview_towindow(x, csym_setrect, &r);
    patcherview_towindow(x, psym_didsetwindowrect);
    return PLIX_ERR_NONE;
}

t_plixerr pva_get_viewspan(t_patcherview *x, void *, long *argc, atom **argv)
{
    t_rect r = {0, 0, 0, 0};
    patcherview_getviewspan(x, &r);
    return answer_rect(argc, argv, r);
}

t_plixerr pva_get_visiblecanvasrect(t_patcherview *x, void *, long *argc, atom **argv)
{
    t_rect r = {0, 0, 0, 0};
    patcherview_getvisiblecanvasrect(x, &r);
    return answer_rect(argc, argv, r);
}

t_plixerr pva_set_visiblecanvasrect(t_patcherview *x, void *, long argc, atom *argv)
{
    t_rect r;
    if (!in_rect(argc, argv, r))
        return PLIX_ERR_GENERIC;
    patcherview_setvisiblecanvasrect(x, &r);
    return PLIX_ERR_NONE;
}

t_plixerr pva_get_topview(t_patcherview *x, void *, long *argc, atom **argv)
{
    // The outermost canvas among the canvas and its enclosing components.
    object *top = (object *)x;
    // The walk goes on to the root and each hit replaces the one before, so the last found is the
    // outermost. For a view B nested in the canvas of A, top goes from B to A. Components that are
    // not canvases, and canvases with another kind of host, are passed over; a view without a
    // canvas answers itself.
    for (juce::Component *c = patcherview_attrs_canvas_of(x); c; c = c->getParentComponent())
        if (auto *canvas = dynamic_cast<PatcherComponent *>(c))
            if (auto *cv = dynamic_cast<PatcherCanvasView *>(&canvas->getHost()))
                if (cv->getViewObject())
                    top = cv->getViewObject();
    return atom_answer_obj(argc, argv, top);
}

t_plixerr pva_get_viewownswindow(t_patcherview *x, void *, long *argc, atom **argv)
{
    // The ownership flag alone is not enough: the window must also exist and be of the class
    // csym_jwind.
    const bool owns = x->v_ownswindow && x->v_window && object_classname(x->v_window) == csym_jwind;
    return atom_answer_long(argc, argv, owns ? 1 : 0);
}

t_plixerr pva_set_owner(t_patcherview *x, void *, long argc, atom *argv)
{
    if (argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    // An atom that is not an object clears the owner.
    object *o = atom_gettype(argv) == A_OBJ ? (object *)atom_getobj(argv) : nullptr;
    x->v_owner = o;
    // The cached owner belongs to the view, so it is freed as soon as a real owner is set, and the
    // pointer is cleared so that it is not freed twice. Clearing the owner keeps the cached one.
    if (o && x->v_cachedowner) {
        object_free(x->v_cachedowner);
        x->v_cachedowner = nullptr;
    }
    return PLIX_ERR_GENERIC;   // answered -1 in every case, as callers expect
}

static void set_scroll(t_patcherview *x, long argc, atom *argv, bool horizontal)
{
    // Only an integer atom changes anything. A float or a symbol is dropped silently, and the two
    // setters still answer success.
    if (argc < 1 || !argv || atom_gettype(argv) != A_LONG)
        return;
    const long v = atom_getlong(argv) ? 1 : 0;
    // The call takes both bars at once, so the one not being set is passed with its present value.
    // With horizontal 1 and vertical 0, setting vertical to 5 makes v 1 and passes 1 and 1.
    patcherview_setenablescrollbars(x, horizontal ? v : x->v_enablehscroll, horizontal ? x->v_enablevscroll : v);
}

t_plixerr pva_set_enablehscroll(t_patcherview *x, void *, long argc, atom *argv)
{
    set_scroll(x, argc, argv, true);
    return PLIX_ERR_NONE;
}

t_plixerr pva_set_enablevscroll(t_patcherview *x, void *, long argc, atom *argv)
{
    set_scroll(x, argc, argv, false);
    return PLIX_ERR_NONE;
}

static t_plixerr selected_boxes(t_patcherview *x, symbol *name, long *argc, atom **argv)
{
    // The owner is asked under the name requested, so it can answer the selection and the font
    // target differently.
    if (owner_value(x, name, argc, argv))
        return PLIX_ERR_NONE;
    std::vector<void *> boxes;
    if (PatcherComponent *canvas = patcherview_attrs_canvas_of(x))
        boxes = canvas->getSelectedBoxes().getObjects();
    // With no box selected, font changes apply to the patcher itself. A plain request for the
    // selected boxes stays an empty list.
    if (boxes.empty() && name == csym_fonttarget)
        boxes.push_back(x->v_patcher);
    return atom_answer_objs(argc, argv, (long)boxes.size(), boxes.data());
}

t_plixerr pva_get_selectedboxes(t_patcherview *x, void *attr, long *argc, atom **argv)
{
    // The name is taken from the attribute itself, and csym_selectedboxes serves when it yields
    // none.
    return selected_boxes(x, attr_name(attr) ? attr_name(attr) : csym_selectedboxes, argc, argv);
}

t_plixerr pva_get_fonttarget(t_patcherview *x, void *, long *argc, atom **argv)
{
    // Box text editing comes with the text field's installation; until then no box is being edited.
    return selected_boxes(x, csym_fonttarget, argc, argv);
}

t_plixerr pva_set_selectedboxes(t_patcherview *x, void *, long argc, atom *argv)
{
    PatcherComponent *canvas = patcherview_attrs_canvas_of(x);
    if (!canvas)
        return PLIX_ERR_GENERIC;
    // The count is not checked here, unlike in most setters: an empty list is passed on to the
    // canvas too.
    canvas->setSelectedBoxes(argc, argv);
    return PLIX_ERR_NONE;
}

t_plixerr pva_get_selectedlines(t_patcherview *x, void *, long *argc, atom **argv)
{
    std::vector<void *> cords;
    if (PatcherComponent *canvas = patcherview_attrs_canvas_of(x))
        cords = canvas->getSelectedCords().getObjects();
    // Cords come straight from the canvas; the owner is not asked, as it is for boxes.
    return atom_answer_objs(argc, argv, (long)cords.size(), cords.data());
}

t_plixerr pva_set_selectedlines(t_patcherview *x, void *, long argc, atom *argv)
{
    PatcherComponent *canvas = patcherview_attrs_canvas_of(x);
    if (!canvas)
        return PLIX_ERR_GENERIC;
    canvas->setSelectedLines(argc, argv);
    return PLIX_ERR_NONE;
}

t_plixerr pva_get_editbox(t_patcherview *x, void *, long *argc, atom **argv)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    BoxComponent *box = canvas ? canvas->getCurrentEditBox() : nullptr;
    if (!box || !argc || !argv) {
        if (argc)
            *argc = 0;   // no box is being edited (an empty list)
        return PLIX_ERR_NONE;
    }
    // Room for one atom from the caller is reused; otherwise one is allocated. The count becomes 1
    // only after that, so a failed allocation does not announce an atom that is not there.
    if (!*argv || *argc < 1) {
        *argv = (atom *)sysmem_newptr(sizeof(atom));
        if (!*argv)
            return PLIX_ERR_OUT_OF_MEM;
    }
    *argc = 1;
    atom_setobj(*argv, box->getBox());
    return PLIX_ERR_NONE;
}

t_plixerr pva_get_dirty(t_patcherview *x, void *, long *argc, atom **argv)
{
    if (owner_value(x, csym_dirty, argc, argv))
        return PLIX_ERR_NONE;
    return object_attr_getvalueof(x->v_patcher, csym_dirty, argc, argv);
}

t_plixerr pva_set_dirty(t_patcherview *x, void *, long argc, atom *argv)
{
    // The target is chosen by the same test as in the getter, so both normally reach the same
    // object. Here the owner's result is final: an error from it does not fall back to the
    // patcher.
    if (x->v_owner && object_attr_get(x->v_owner, csym_dirty))
        return object_attr_setvalueof(x->v_owner, csym_dirty, argc, argv);
    return object_attr_setvalueof(x->v_patcher, csym_dirty, argc, argv);
}

// Tries the sources in order and stops at the first that answers: the owner, the title set on the
// view, then the patcher's window title. pva_get_titleoverride tests the same sources, so a change
// of order or source here must be matched there.
t_plixerr pva_get_title(t_patcherview *x, void *, long *argc, atom **argv)
{
    if (owner_value(x, csym_title, argc, argv))
        return PLIX_ERR_NONE;
    // csym_emptyname counts as no title, so setting it brings the patcher's title back.
    if (x->v_title && x->v_title != csym_emptyname)
        return atom_answer_sym(argc, argv, x->v_title);
    t_jpatcher *p = x->v_patcher;
    long usedtitle = 0;
    symbol *t = jpatcher_get_windowtitle(p, &usedtitle);
    const bool empty = !t || !*t->s_name;
    const char *subpatch = "sub patch";
    // A patcher inside a box, without a title of its own and not an edited abstraction, shows its
    // name in brackets: "filter" becomes "[filter]", and an empty name "[sub patch]".
    if (p->p_box && !usedtitle && !p->p_editedabstraction) {
        std::string s = "[";
        s += empty ? subpatch : t->s_name;
        s += "]";
        return atom_answer_sym(argc, argv, gensym(s.c_str()));
    }
    // A locked view outside presentation answers the title as it stands, even an empty one; the
    // other states put "sub patch" in place of an empty title.
    if (x->v_locked && !x->v_presentation)
        return atom_answer_sym(argc, argv, t);
    return atom_answer_sym(argc, argv, empty ? gensym(subpatch) : t);
}

t_plixerr pva_get_titleoverride(t_patcherview *x, void *, long *argc, atom **argv)
{
    long usedtitle = 0;
    // Called only for usedtitle; the title it returns is not needed.
    jpatcher_get_windowtitle(x->v_patcher, &usedtitle);
    // For the owner, having the attribute is enough; its value is not read.
    const bool over = (x->v_owner && object_attr_get(x->v_owner, csym_title)) ||
                      (x->v_title && x->v_title != csym_emptyname) || usedtitle;
    return atom_answer_long(argc, argv, over ? 1 : 0);
}

t_plixerr pva_get_ownerorpatcher(t_patcherview *x, void *attr, long *argc, atom **argv)
{
    symbol *name = attr_name(attr);
    // One getter serves several attributes, so without a name there is nothing to look up.
    if (!name)
        return PLIX_ERR_GENERIC;
    if (owner_value(x, name, argc, argv))
        return PLIX_ERR_NONE;
    return object_attr_getvalueof(x->v_patcher, name, argc, argv);
}

t_plixerr pva_get_bgcolor(t_patcherview *x, void *, long *argc, atom **argv)
{
    // The view stores no colour of its own: reading and setting both go to the patcher's locked
    // background, so views of one patcher share it.
    return object_attr_getvalueof(x->v_patcher, psym_locked_bgcolor, argc, argv);
}

t_plixerr pva_set_bgcolor(t_patcherview *x, void *, long argc, atom *argv)
{
    if (!x->v_patcher)
        return PLIX_ERR_GENERIC;
    return object_attr_setvalueof(x->v_patcher, psym_locked_bgcolor, argc, argv);
}

t_plixerr pva_set_grid(t_patcherview *x, void *, long argc, atom *argv)
{
    if (argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    const char v = atom_getlong(argv) ? 1 : 0;
    // Compared after reduction to 0 or 1, so setting 5 on a view whose grid is already on causes
    // no repaint.
    if (v == x->v_grid)
        return PLIX_ERR_NONE;
    x->v_grid = v;
    if (PatcherComponent *canvas = patcherview_attrs_canvas_of(x))
        if (auto *content = canvas->getContentComponent())
            content->repaint();
    return PLIX_ERR_NONE;
}

t_plixerr pva_set_toolbarid(t_patcherview *x, void *, long argc, atom *argv)
{
    if (argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    // The frame's toolbars come with the window frame; the id is kept for them.
    x->v_toolbarid = atom_getsym(argv);
    return PLIX_ERR_NONE;
}

t_plixerr pva_set_toolbarvisible(t_patcherview *x, void *, long argc, atom *argv)
{
    if (argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    const char v = atom_getlong(argv) ? 1 : 0;
    if (v == x->v_toolbarvisible)
        return PLIX_ERR_NONE;
    x->v_toolbarvisible = v;
    return PLIX_ERR_NONE;
}

t_plixerr pva_set_explorertarget(t_patcherview *x, void *, long argc, atom *argv)
{
    if (argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    // Kept before the field is overwritten, because the old target is redrawn only after the new
    // one is in place and so no longer finds itself as the target.
    object *previous = x->v_explorertarget;
    x->v_explorertarget = atom_gettype(argv) == A_OBJ ? (object *)atom_getobj(argv) : nullptr;
    // Setting the same target again redraws nothing, and a previous target without a redraw method
    // is skipped. The new target is not told here.
    if (previous && previous != x->v_explorertarget && previous->o_magic == OB_MAGIC && zgetfn(previous, csym_redraw))
        object_method(previous, csym_redraw);
    return PLIX_ERR_NONE;
}

t_plixerr pva_set_fitinwindow(t_patcherview *x, void *, long argc, atom *argv)
{
    if (argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    x->v_fitinwindow = atom_getlong(argv) ? 1 : 0;
    return PLIX_ERR_NONE;
}

t_plixerr pva_get_drawerwidth(t_patcherview *x, void *, long *argc, atom **argv)
{
    // Only a window that has the hasgrow attribute with the value 0 gets a computed width; any
    // other view answers the stored one.
    if (x->v_window && object_attr_get(x->v_window, csym_hasgrow) && !object_attr_getlong(x->v_window, csym_hasgrow)) {
        t_rect r = {0, 0, 0, 0};
        patcherview_getrect(x, &r);
        const juce::Point<int> corner((int)(r.x + r.width), (int)r.y);
        // The width is what remains of the display holding the view's top right corner, less 40. A
        // view at x 100 and 800 wide on a display ending at 1920 gives 1920 - 940 = 980. If no
        // display is found, the stored width is answered.
        if (auto *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(corner))
            return atom_answer_long(argc, argv, (t_atom_long)(d->totalArea.getRight() - (r.x + r.width + 40)));
    }
    return atom_answer_long(argc, argv, x->v_drawerwidth);
}

t_plixerr pva_get_patcherframe(t_patcherview *x, void *, long *argc, atom **argv)
{
    return atom_answer_obj(argc, argv, patcherview_getpatcherframe(x));
}

t_plixerr pva_set_patcherframe(t_patcherview *x, void *, long argc, atom *argv)
{
    if (argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    // The atom must hold a juce::Component pointer, the form pva_get_patcherframe answers; an atom
    // of another type clears the frame.
    x->v_frame = atom_gettype(argv) == A_OBJ ? (juce::Component *)atom_getobj(argv) : nullptr;
    return PLIX_ERR_NONE;
}

PLIX_EXTERN_C_END
