/*
** The popup holder's class: making and freeing, the holder messages and the attributes. Every message is
** internal (a raw call from the view). Invariants: the holder listens to its owner view from the setting of
** "ownerview" until the view is freed or another is set; the component is deleted only when the object is.
*/
#include "ui/windows/popupholder/jpopupholder.h"

#include "data/boxtext/boxtext.h"
#include "graphics/colour/jrgba.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/classtable.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/popupholder/JPopupHolderComponent.h"
#include "ui/windows/popupholder/PopupPlacement.h"
#include "ui/windows/popupholder/WindowFollower.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// Null until jpopupholder_initclass has registered the class, which must happen before the first
// holder is made.
plixclass *s_jpopupholder_class;

// The component lives from jpopupholder_new_method to jpopupholder_free_method; the messages and
// attributes reach it through here and rely on being called between the two.
JPopupHolderComponent &comp(t_jpopupholder *x)
{
    assert(x->ph_component);
    return *x->ph_component;
}

// The one place that changes the owner, so that attaching and detaching stay paired. Setting the
// same view again does nothing, which avoids a second attachment, and null only detaches. The old
// view is let go before the new one is stored.
void set_ownerview(t_jpopupholder *x, object *view)
{
    JPopupHolderComponent &c = comp(x);
    if (c.ownerView == view)
        return;
    if (c.ownerView)
        object_detach_byptr(x, c.ownerView);
    c.ownerView = view;
    if (view && object_attach_byptr(x, view) != PLIX_ERR_NONE)
        c.ownerView = nullptr;   // a view that is not registered could not tell us when it goes
}

// ---- making and freeing ----

void *jpopupholder_new_method(symbol *, long argc, atom *argv)
{
    // The first argument must be a non-null object, the view; it is checked before anything is
    // allocated. The second, a dictionary of attributes, is optional.
    assert(systhread_ismainthread());
    // 1.
    if (argc < 1 || !argv || atom_gettype(argv) != A_OBJ || !atom_getobj(argv))
        return nullptr;
    // 2.
    auto *x = (t_jpopupholder *)object_alloc(s_jpopupholder_class);
    if (!x)
        return nullptr;
    x->ph_view = (object *)atom_getobj(argv);
    // The defaults and the component must be in place before the dictionary is processed, because
    // the attribute setters write to this field and go through comp().
    x->ph_autodismiss = 0;
    x->ph_component = new JPopupHolderComponent(x->ph_view);
    // 3. The view's rectangle, as "setrect" takes it.
    double r[4] = {0, 0, 0, 0};
    // The rectangle is used only when all four values arrive. It gives the holder its size before
    // the positioning at the end, which also needs the owner, toolbar command and arrow settings
    // from the dictionary and so comes last.
    if (object_attr_getdouble_array(x->ph_view, csym_rect, 4, r) == 4)
        x->ph_component->setPatcherComponentBounds(PopupPlacement::enclosing(r[0], r[1], r[2], r[3]));
    // 4.
    if (argc >= 2 && atom_gettype(argv + 1) == A_OBJ && atom_getobj(argv + 1))
        attr_dictionary_process(x, atom_getobj(argv + 1));
    // 5.
    x->ph_component->positionNearToolbarButton();
    return x;
}

// The order matters: set_ownerview still needs the component in order to detach, and the canvas
// has to leave before its parent is deleted. Clearing the pointer afterwards makes a second call
// return early and lets jpopupholder_notify see that nothing is left to close.
void jpopupholder_free_method(t_jpopupholder *x)
{
    assert(systhread_ismainthread());
    if (!x->ph_component)
        return;
    set_ownerview(x, nullptr);
    // The view keeps its canvas: it is taken out before the window goes.
    x->ph_component->setPatcherComponent(nullptr);
    delete x->ph_component;
    x->ph_component = nullptr;
}

// ---- messages ----

void *jpopupholder_notify(t_jpopupholder *x, symbol *, symbol *msg, void *sender, void *)
{
    // The owner view going takes its popup with it: the popup closes and forgets it.
    if (msg == csym_free && x->ph_component && sender && sender == x->ph_component->ownerView) {
        // The owner is dropped first so that no pointer to the dying view remains while the popup
        // closes. The component is hidden directly rather than through jpopupholder_invis, so the
        // patcher's default rectangle is not written on this path.
        set_ownerview(x, nullptr);
        x->ph_component->invis();
    }
    return nullptr;
}

// The dismissal setting is read at the moment of showing, so changing the attribute affects the
// next showing and not a popup already open.
void jpopupholder_vis(t_jpopupholder *x)
{
    comp(x).vis(x->ph_autodismiss != 0);
}

void jpopupholder_invis(t_jpopupholder *x)
{
    JPopupHolderComponent &c = comp(x);
    if (x->ph_view) {
        // The holder's own bounds, border included, are stored in the patcher before the window is
        // hidden. A view without a patcher only skips the storing; the popup is hidden all the
        // same.
        double r[4] = {(double)c.getX(), (double)c.getY(), (double)c.getWidth(), (double)c.getHeight()};
        object *patcher = object_attr_getobj(x->ph_view, csym_patcher);
        if (patcher)
            object_attr_setdouble_array(patcher, csym_defrect, 4, r);
    }
    c.invis();
}

// Answers the canvas's bounds inside the holder, so x and y are its inset from the holder's
// corner, whereas jpopupholder_setrect takes a rectangle on the screen. Without a canvas all four
// values are 0.
void jpopupholder_getrect(t_jpopupholder *x, t_rect *r)
{
    if (!r)
        return;
    juce::Rectangle<int> b;
    if (juce::Component *p = comp(x).getPatcherComponent())
        b = p->getBounds();
    *r = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
}

void jpopupholder_setrect(t_jpopupholder *x, const t_rect *r)
{
    if (r)
        comp(x).setPatcherComponentBounds(PopupPlacement::enclosing(r->x, r->y, r->width, r->height));
}

// Comes before the window's rectangle is set and is paired with jpopupholder_didsetwindowrect. A
// WindowFollower measures its offsets only when it is made, so one kept through the change would
// pull the popup back to its old distance at the owner's next move.
void jpopupholder_willsetwindowrect(t_jpopupholder *x)
{
    comp(x).removeWindowFollower();
}

// Makes the follower anew, when following is switched on, so that its offsets are measured from
// the new place.
void jpopupholder_didsetwindowrect(t_jpopupholder *x)
{
    comp(x).addWindowFollower();
}

// Answers null when the holder does not want keyboard focus, so the caller must be ready for that.
void jpopupholder_getdefaultfocuscomponent(t_jpopupholder *x, juce::Component **out)
{
    if (out)
        *out = comp(x).getWantsKeyboardFocus() ? x->ph_component : nullptr;
}

// Null while the holder is off the desktop, that is, before it is shown and after it is hidden.
void jpopupholder_getcomponentpeer(t_jpopupholder *x, juce::ComponentPeer **out)
{
    if (out)
        *out = comp(x).getPeer();
}

long jpopupholder_paintsbackground(t_jpopupholder *)
{
    return 1;
}

void jpopupholder_helpok(t_jpopupholder *, long *out)
{
    if (out)
        *out = 0;
}

// ---- attributes ----

enum { kFollowOwnerView, kIgnoreKeyPresses, kPositionInsideToolbar, kDrawArrow, kCanDragBackground,
       kClickScreenBlocksMouse };

// Returning a reference lets one switch serve both the getters and the setters. The last flag is
// the default case, so a new flag needs its own case here or it would share that one's storage.
bool &flag_of(t_jpopupholder *x, int which)
{
    JPopupHolderComponent &c = comp(x);
    switch (which) {
    case kFollowOwnerView: return c.followOwnerView;
    case kIgnoreKeyPresses: return c.ignoreKeyPresses;
    case kPositionInsideToolbar: return c.positionInsideToolbar;
    case kDrawArrow: return c.drawArrow;
    case kCanDragBackground: return c.canDragBackground;
    default: return c.clickScreenBlocksMouse;
    }
}

// Each flag gets its own instance, since an attribute's accessor receives no index telling which
// flag is meant.
template <int Which>
t_plixerr pha_get_flag(t_jpopupholder *x, void *, long *ac, atom **av)
{
    return atom_answer_long(ac, av, flag_of(x, Which) ? 1 : 0);
}

template <int Which>
t_plixerr pha_set_flag(t_jpopupholder *x, void *, long ac, atom *av)
{
    // A call without a value is refused and leaves the flag as it was; the other setters follow
    // the same rule.
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    flag_of(x, Which) = atom_getlong(av) != 0;
    if (Which == kDrawArrow)
        comp(x).repaint();
    // Runs only when the flag is turned on; turning it off changes the flag alone.
    if (Which == kClickScreenBlocksMouse && flag_of(x, Which))
        comp(x).setupClickScreenComponent();
    return PLIX_ERR_NONE;
}

t_plixerr pha_get_ownerview(t_jpopupholder *x, void *, long *ac, atom **av)
{
    return atom_answer_obj(ac, av, comp(x).ownerView);
}

t_plixerr pha_set_ownerview(t_jpopupholder *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    // An atom that is not an object counts as no owner and detaches the current one.
    set_ownerview(x, atom_gettype(av) == A_OBJ ? (object *)atom_getobj(av) : nullptr);
    return PLIX_ERR_NONE;
}

t_plixerr pha_get_toolbarcmd(t_jpopupholder *x, void *, long *ac, atom **av)
{
    // No command is held as null and shown as csym_emptyname; the setter turns that symbol back
    // into null, so a value read and set again stays the same.
    return atom_answer_sym(ac, av, comp(x).toolbarCommand ? comp(x).toolbarCommand : csym_emptyname);
}

t_plixerr pha_set_toolbarcmd(t_jpopupholder *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    symbol *s = atom_getsym(av);
    comp(x).toolbarCommand = s == csym_emptyname ? nullptr : s;
    return PLIX_ERR_NONE;
}

t_plixerr pha_set_autodismiss(t_jpopupholder *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    x->ph_autodismiss = atom_getlong(av) ? 1 : 0;
    return PLIX_ERR_NONE;
}

// The numeric settings: read from one atom (a float or a long) and answered as the type they are shown as.
enum { kBorderThickness, kCornerSize, kToolbarOffset, kAnimationTime, kAnimationGrowPosition, kFollowEdges };

// Whole numbers from any atom value, NaN as 0 and beyond the range held at its ends.
int whole(double v)
{
    // Fractions are cut towards zero, so -2.7 gives -2, and 3e9 is held at 1000000000, which fits
    // an int. Infinities are not finite and give 0 like NaN, rather than an end of the range.
    return std::isfinite(v) ? (int)juce::jlimit(-1.0e9, 1.0e9, v) : 0;
}

// A double holds each of these float and int values exactly, so one return type serves them all.
double number_of(JPopupHolderComponent &c, int which)
{
    switch (which) {
    case kBorderThickness: return c.getBorderThickness();
    case kCornerSize: return c.cornerSize;
    case kToolbarOffset: return c.toolbarOffset;
    case kAnimationTime: return c.animationTime;
    case kAnimationGrowPosition: return c.animationGrowPosition;
    default: return c.followEdges;
    }
}

void set_number(JPopupHolderComponent &c, int which, double v)
{
    switch (which) {
    case kBorderThickness:
        // Goes through the component's setter, not a plain assignment, because the holder must be
        // resized around a canvas that stays put. Values are held from 0 to 1000: -4 gives 0 and
        // 1500 gives 1000.
        c.setBorderThickness(std::isfinite(v) ? (float)juce::jlimit(0.0, 1000.0, v) : 0.0f);
        break;
    case kCornerSize:
        c.cornerSize = std::isfinite(v) ? (float)juce::jlimit(0.0, 1000.0, v) : 0.0f;
        c.repaint();
        break;
    case kToolbarOffset:
        c.toolbarOffset = whole(v);
        c.repaint();
        break;
    // A negative time becomes 0, so the component never holds one set from here.
    case kAnimationTime: c.animationTime = juce::jmax(0, whole(v)); break;
    case kAnimationGrowPosition: c.animationGrowPosition = whole(v); break;
    default:
        // A follower there now takes the new edges at once, keeping the offsets it measured.
        c.followEdges = whole(v);
        // The next move of the followed window uses the new edges with the old offsets. With a
        // window from x 100 to 500 and an offset of 20, changing the edges from 5 (left and top)
        // to 6 (right and top) takes the popup from 120 to 520.
        if (WindowFollower *f = c.getFollower())
            f->setEdges(c.followEdges);
        break;
    }
}

template <int Which>
t_plixerr pha_get_number(t_jpopupholder *x, void *, long *ac, atom **av)
{
    const double v = number_of(comp(x), Which);
    // These two are a choice and a set of bits, so they are answered as whole numbers; the rest,
    // including the int offset and time, are answered as floats, 7 as 7.0.
    if (Which == kAnimationGrowPosition || Which == kFollowEdges)
        return atom_answer_long(ac, av, (t_atom_long)v);
    return atom_answer_float(ac, av, v);
}

template <int Which>
t_plixerr pha_set_number(t_jpopupholder *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    set_number(comp(x), Which, atom_getfloat(av));
    return PLIX_ERR_NONE;
}

t_plixerr pha_get_bordercolor(t_jpopupholder *x, void *, long *ac, atom **av)
{
    // juce::Colour keeps 8 bits a channel, so the components come back in steps of 1/255 and may
    // differ slightly from those that were set.
    const juce::Colour c = comp(x).borderColour;
    const double v[4] = {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
    return atom_answer_floats(ac, av, 4, v);
}

t_plixerr pha_set_bordercolor(t_jpopupholder *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    t_jrgba rgba = {0, 0, 0, 1};
    // The atoms are read into a local value first, so a list that cannot be read leaves the
    // present colour untouched.
    if (atoms_to_jrgba(ac, av, &rgba) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    comp(x).borderColour = juce_color_from_jrgba(rgba);
    comp(x).repaint();
    return PLIX_ERR_NONE;
}

#include "ui/windows/popupholder/jpopupholder_table_gen.h"

} // namespace

void jpopupholder_initclass(void)
{
    assert(systhread_ismainthread());
    // Later calls return here, so the class is registered once.
    if (s_jpopupholder_class)
        return;
    plixclass *c = class_new("jpopupholder", PLIX_METHOD(jpopupholder_new_method),
                             PLIX_METHOD(jpopupholder_free_method), (long)sizeof(t_jpopupholder), nullptr, A_GIMME, 0);
    // Tells the class where ph_obex lies within the structure; offsetof keeps this right when
    // fields are moved.
    class_obexoffset_set(c, (long)offsetof(t_jpopupholder, ph_obex));
    classtable_addattrs(c, k_jpopupholder_attrs, k_jpopupholder_attrs_count, 0, nullptr);
    classtable_addmessages(c, k_jpopupholder_messages, k_jpopupholder_messages_count, 0);
    class_register(csym_nobox, c);
    s_jpopupholder_class = c;
}

JPopupHolderComponent *jpopupholder_getcomponent(t_jpopupholder *x)
{
    return x ? x->ph_component : nullptr;
}

// Makes a view with a popup holder, ties the holder to its owner and anchor, places it and shows
// it, returning the view or null. The caller keeps attrs, which is not freed here.
object *jpopupholder_open(t_jpatcher *patcher, juce::Component *anchor, long barposition, object *ownerview,
                          t_dictionary *attrs)
{
    assert(systhread_ismainthread());
    if (!patcher)
        return nullptr;
    atom args[3];
    atom_setobj(args, patcher);
    atom_setsym(args + 1, gensym("jpopupholder"));
    atom_setobj(args + 2, attrs);
    auto *view = (object *)object_new_typed(csym_nobox, csym_patcherview, attrs ? 3 : 2, args);
    if (!view)
        return nullptr;
    object *holder = nullptr;
    object_method(view, csym_getholder, &holder);
    // The holder is cast to t_jpopupholder below, so its class name is checked first. On a
    // mismatch the new view is freed, since the caller gets no pointer to it.
    if (!holder || object_classname(holder) != gensym("jpopupholder")) {
        object_free(view);
        return nullptr;
    }
    auto *x = (t_jpopupholder *)holder;
    // A null ownerview leaves alone an owner that came in through attrs.
    if (ownerview)
        set_ownerview(x, ownerview);
    comp(x).setAnchor(anchor, (int)barposition);
    // The placing done while the holder was being made could not know the anchor, so it is
    // repeated before the popup is shown.
    comp(x).positionNearToolbarButton();
    object_method(view, csym_vis);
    return view;
}

// Unlike jpopupholder_open, this only makes the view: it neither sets an anchor nor shows the
// popup. The owner travels inside the options dictionary and so is set with the holder's other
// attributes.
object *jpopupholder_newview(t_jpatcher *patcher, const char *options, object *ownerview)
{
    assert(systhread_ismainthread());
    if (!patcher)
        return nullptr;
    // The text is passed as an argument to "%s" so that percent signs in it are not read as format
    // directives.
    t_dictionary *opts = options ? dictionary_sprintf("%s", options) : nullptr;
    if (opts && ownerview)
        dictionary_appendobject_flags(opts, gensym("ownerview"), ownerview, 1);
    atom args[3];
    atom_setobj(args, patcher);
    atom_setsym(args + 1, gensym("jpopupholder"));
    atom_setobj(args + 2, opts);
    auto *view = (object *)object_new_typed(csym_nobox, csym_patcherview, opts ? 3 : 2, args);
    // The dictionary was made here and is freed here, whether or not the view could be made, but
    // only after the call that reads it.
    if (opts)
        object_free(opts);
    return view;
}
