/*
** The window object "jwind" (see jwind.h): its class, attributes, messages, the window order, untitled names
** and the legacy "window" messages of patcher scripting. Invariants: every live window object is in the
** window order exactly once; owner and command target pointers never outlive what they point at, because
** the object is attached to both and hears their "free"; the queued flag count stays within 0 .. 20.
*/
#include "ui/windows/window/jwind.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classtable.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/threads/systhread.h"
#include "files/dialogs/dialogfolders.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "objects/objects.h"
#include "data/translate/translate.h"
#include "ui/windows/alert/alert.h"
#include "ui/services/native/native_utils.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind_internal.h"
#include "ui/windows/windows_private.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

// Under NDEBUG this expands to an assert that does nothing, so release builds rely on callers
// keeping the rule: the window order, the untitled counter and the pending flags carry no lock and
// belong to the main thread.
#define JW_ASSERT_MAIN() assert(systhread_ismainthread())

namespace {

// Null until jwind_initclass has filled it. jwind_new_method allocates from it, so the class has
// to be set up before the first window is made.
plixclass *s_jwind_class = nullptr;
// The number the next untitled name gets, not the last one handed out: from 1, the first call of
// jwind_nextuntitled returns the prefix followed by 1 and leaves 2 here.
long s_untitled = 1;
// Every live window object, front-most first. Only visible windows take part in the walks.
std::vector<t_jwind *> s_order;

// constraint_values uses these both as defaults for missing arguments and as the clamp for given
// ones.
constexpr int kMinLimit = 50, kMaxLimit = 32768;

// Holds for a finished object only: the count of exactly one is true after the push in
// jwind_new_method and until the erase in jwind_free_method. Debug builds pay a linear scan for
// it.
void check_invariants(const t_jwind *x)
{
#ifndef NDEBUG
    assert(x->w_pendingflagcount >= 0 && x->w_pendingflagcount <= JWIND_MAXFLAGS);
    assert(std::count(s_order.begin(), s_order.end(), x) == 1);
#else
    (void)x;
#endif
}

using windows_private::app_object;

// Null stands both for no application object and for no active window, so callers need a single
// test.
object *app_activewindow()
{
    object *app = app_object();
    return app ? object_attr_getobj(app, csym_activewindow) : nullptr;
}

// Accepts null and an object whose window is already gone, which lets the order walks call it on
// entries in mid-teardown.
bool is_shown(const t_jwind *w)
{
    return w && w->w_window && w->w_window->isVisible();
}

// Who is told when no document window shows any more, and whether a look is already asked for.
void (*s_lastclosed)(void) = nullptr;
bool s_lastclosedlook = false;

// A window went away or hid: once the event doing it is over (a close may be followed at once by another
// window, as Save As or a reopen do), the one told hears of it if no document window shows.
void note_window_gone()
{
    // Without a message manager nothing would run the queued call, so none is made. A look already
    // queued will see this window's absence too.
    if (!s_lastclosed || s_lastclosedlook || !juce::MessageManager::getInstanceWithoutCreating())
        return;
    // Set before queuing and cleared first thing in the callback: three windows closed in one
    // event cause one look, made after the third has gone, while a window closed by the callback
    // itself can ask for a new one.
    s_lastclosedlook = true;
    juce::MessageManager::callAsync([] {
        s_lastclosedlook = false;
        // Both conditions are tested again because time has passed: the receiver may have been
        // cleared by jwind_setlastclosed, or a new window may have been shown.
        if (s_lastclosed && !jwind_anyshown())
            s_lastclosed();
    });
}

// ---- attribute helpers ----

bool arg_true(long ac, atom *av)
{
    // An empty or null argument list reads as false, so setting a style attribute with no value
    // switches it off.
    return ac > 0 && av && atom_getlong(av) != 0;
}

// owner_get and owner_set find the owner's attribute through this name, so one pair of handlers
// can serve several attributes.
symbol *attr_name(void *attr)
{
    return attr_getname(static_cast<t_attr *>(attr));
}

// Attributes passed to the owner's attribute of the same name.
t_plixerr owner_get(t_jwind *x, void *attr, long *ac, atom **av)
{
    // w_owner becomes null once the owner's "free" has been heard, so a window that outlives its
    // owner reports an error here instead of a value.
    if (!x->w_owner)
        return PLIX_ERR_GENERIC;
    return object_attr_getvalueof(x->w_owner, attr_name(attr), ac, av);
}

t_plixerr owner_set(t_jwind *x, void *attr, long ac, atom *av)
{
    if (!x->w_owner)
        return PLIX_ERR_GENERIC;
    return object_attr_setvalueof(x->w_owner, attr_name(attr), ac, av);
}

t_plixerr refcount_get(t_jwind *x, void *, long *ac, atom **av) { return atom_answer_long(ac, av, x->w_refcount); }
t_plixerr refcount_set(t_jwind *x, void *, long ac, atom *av)
{
    // A set without a value keeps the count and still reports success, unlike the flag setters,
    // where a missing value means 0.
    if (ac > 0 && av)
        x->w_refcount = atom_getlong(av);
    return PLIX_ERR_NONE;
}

t_plixerr active_get(t_jwind *x, void *, long *ac, atom **av) { return atom_answer_long(ac, av, x->w_active); }
// Changes the stored flag alone. Telling the application and the command target about an
// activation is done in jwind_activechanged.
t_plixerr active_set(t_jwind *x, void *, long ac, atom *av)
{
    x->w_active = arg_true(ac, av) ? 1 : 0;
    return PLIX_ERR_NONE;
}

// The style attributes: each reads and sets one of the window's flags.
enum StyleAttr { kGrow, kTitle, kZoom, kMinimise, kClose, kFloating, kFullscreen, kZoomed, kMinimised, kHud };

// Answers come from the live window rather than from a copy in the object, so changes the user
// makes to the window show up without bookkeeping.
t_atom_long style_value(PlixTopLevelWindow *w, StyleAttr which)
{
    const int bits = w->getStyleBits();
    switch (which) {
    case kGrow: return (bits & JWIND_STYLE_RESIZABLE) ? 1 : 0;
    case kTitle: return bits & JWIND_STYLE_TITLEBAR;
    case kZoom: return w->hasZoom() ? 1 : 0;
    case kMinimise: return w->hasMinimise() ? 1 : 0;
    case kClose: return w->hasClose() ? 1 : 0;
    case kFloating: return (bits & JWIND_STYLE_FLOATING) ? 1 : 0;
    // Full screen and zoomed read the same window state although style_apply sets them by
    // different routes, setReallyFullScreen for one and the peer's maximise for the other.
    case kFullscreen:
    case kZoomed: return w->isFullScreen() ? 1 : 0;
    case kMinimised: return w->isMinimised() ? 1 : 0;
    case kHud: return (bits & JWIND_STYLE_HUD) ? 1 : 0;
    }
    return 0;
}

// Expects a live window: style_set has already tested w_window, and nothing here tests it again.
void style_apply(t_jwind *x, StyleAttr which, bool on)
{
    PlixTopLevelWindow *w = x->w_window;
    switch (which) {
    case kGrow: w->setGrow(on); break;
    case kTitle: {
        const bool changed = w->hasNoTitleBar() == on;
        w->setNoTitleBar(!on);
        (void)changed;
        // A window that was active before the title bar change is brought forward again, so
        // restyling a window in the background does not leave it above the active one. The style's
        // own window is excluded.
        object *active = app_activewindow();
        if (active && active != &x->w_ob)
            object_method(active, csym_bringtofront);
        break;
    }
    case kZoom: w->setHasZoom(on); break;
    case kMinimise: w->setHasMinimise(on); break;
    case kClose: w->setHasClose(on); break;
    case kFloating: w->setFloating(on); break;
    case kFullscreen: w->setReallyFullScreen(on); break;
    case kZoomed:
        // A peer exists only while the window is on the desktop. Without one the request is
        // dropped and the setter still reports success.
        if (auto *peer = w->getPeer())
            peer->setMaximised(on);
        break;
    case kMinimised: w->setMinimised(on); break;
    case kHud: w->setHud(on); break;
    }
}

// The attribute is a template parameter, so each instance has the plain getter signature and needs
// no lookup of which attribute was asked for.
template <StyleAttr which>
t_plixerr style_get(t_jwind *x, void *, long *ac, atom **av)
{
    if (!x->w_window)
        return PLIX_ERR_GENERIC;
    return atom_answer_long(ac, av, style_value(x->w_window, which));
}

template <StyleAttr which>
t_plixerr style_set(t_jwind *x, void *, long ac, atom *av)
{
    if (!x->w_window)
        return PLIX_ERR_GENERIC;
    style_apply(x, which, arg_true(ac, av));
    return PLIX_ERR_NONE;
}

t_plixerr size_get(t_jwind *x, void *, long *ac, atom **av)
{
    if (!x->w_window)
        return PLIX_ERR_GENERIC;
    const auto b = x->w_window->getContentArea();
    const double v[2] = {(double)b.getWidth(), (double)b.getHeight()};
    return atom_answer_floats(ac, av, 2, v);
}

t_plixerr size_set(t_jwind *x, void *, long ac, atom *av)
{
    // Too few values, or no window, leave the size alone and still report success, whereas
    // size_get fails without a window.
    if (!x->w_window || ac < 2 || !av)
        return PLIX_ERR_NONE;
    // Adding 0.5 and taking the floor rounds halves upward: 300.4 gives 300 and 300.5 gives 301.
    // The values are the content's size, the same measure that size_get returns.
    x->w_window->setContentSize((int)std::floor(atom_getfloat(av) + 0.5),
                                (int)std::floor(atom_getfloat(av + 1) + 0.5));
    return PLIX_ERR_NONE;
}

t_plixerr rect_get(t_jwind *x, void *, long *ac, atom **av)
{
    double r[4];
    if (!jwind_getrect(x, r))
        return PLIX_ERR_GENERIC;
    return atom_answer_floats(ac, av, 4, r);
}

t_plixerr rect_set(t_jwind *x, void *, long ac, atom *av)
{
    if (ac < 4 || !av)
        return PLIX_ERR_NONE;
    const double r[4] = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    jwind_setrect(x, r);
    return PLIX_ERR_NONE;
}

// The read-only attributes' setter: the flags already refuse a set, and a direct call changes nothing.
t_plixerr readonly_set(t_jwind *, void *, long, atom *)
{
    return PLIX_ERR_GENERIC;
}

t_plixerr assoc_get(t_jwind *x, void *, long *ac, atom **av) { return atom_answer_obj(ac, av, x->w_owner); }

t_plixerr commandtarget_get(t_jwind *x, void *, long *ac, atom **av)
{
    return atom_answer_obj(ac, av, x->w_commandtarget);
}

// The owner was attached once by jwind_new_method and that attachment must survive here, or its
// "free" would go unheard and w_owner would dangle. So only a target other than the owner is
// attached or detached.
t_plixerr commandtarget_set(t_jwind *x, void *, long ac, atom *av)
{
    // Anything but an object atom, an empty list included, clears the command target.
    object *target = (ac > 0 && av && atom_gettype(av) == A_OBJ) ? static_cast<object *>(atom_getobj(av)) : nullptr;
    if (x->w_commandtarget && x->w_commandtarget != x->w_owner)
        object_detach_byptr(x, x->w_commandtarget);
    x->w_commandtarget = target;
    // The attachment brings the target's "free" to jwind_notify_method, which then clears the
    // pointer.
    if (target && target != x->w_owner)
        object_attach_byptr_register(x, target, csym_nobox);
    return PLIX_ERR_NONE;
}

t_plixerr next_get(t_jwind *x, void *, long *ac, atom **av)
{
    // The order does not wrap in this direction, so the last shown window has no next one and the
    // getter fails rather than answering a null object.
    t_jwind *n = jwind_getnext(x);
    if (!n)
        return PLIX_ERR_GENERIC;
    return atom_answer_obj(ac, av, n);
}

t_plixerr prev_get(t_jwind *x, void *, long *ac, atom **av)
{
    // jwind_getprev wraps round and ends at x itself, so this fails only when x is not shown.
    t_jwind *p = jwind_getprev(x);
    if (!p)
        return PLIX_ERR_GENERIC;
    return atom_answer_obj(ac, av, p);
}

t_plixerr hasmenu_get(t_jwind *x, void *, long *ac, atom **av)
{
    if (!x->w_window)
        return PLIX_ERR_GENERIC;
    return atom_answer_long(ac, av, x->w_hasmenu);
}

t_plixerr hasmenu_set(t_jwind *x, void *, long ac, atom *av)
{
    if (!x->w_window)
        return PLIX_ERR_GENERIC;
    // Records the choice for hasmenu_get and m_savewindow; this setter changes nothing in the
    // window itself.
    x->w_hasmenu = arg_true(ac, av) ? 1 : 0;
    return PLIX_ERR_NONE;
}

t_plixerr reallyhasmenu_get(t_jwind *x, void *, long *ac, atom **av)
{
    if (!x->w_window)
        return PLIX_ERR_GENERIC;
    // Answers 1 for an existing window whatever w_hasmenu holds.
    return atom_answer_long(ac, av, 1);
}

// ---- creation and freeing ----

void repaint_task(t_jwind *x)
{
    // Runs from the queue after jwind_repaint has returned. Requests made before it runs are
    // merged into one repaint.
    if (x->w_window)
        x->w_window->repaint();
}

// Takes the owner as its single object argument and returns null without it. The object refers to
// its owner but does not own it: freeing the window object detaches from the owner and leaves it
// alive.
void *jwind_new_method(symbol *, long ac, atom *av)
{
    JW_ASSERT_MAIN();
    if (ac < 1 || !av || atom_gettype(av) != A_OBJ || !atom_getobj(av))
        return nullptr;
    auto *x = static_cast<t_jwind *>(object_alloc(s_jwind_class));
    if (!x)
        return nullptr;
    object *owner = static_cast<object *>(atom_getobj(av));
    object_register(csym_nobox, nullptr, x);
    x->w_owner = owner;
    // The two pointers start equal, and that equality later means there is no separate attachment
    // to undo for the command target.
    x->w_commandtarget = owner;
    x->w_window = nullptr;
    x->w_refcount = 0;
    x->w_pendingflagcount = 0;
    x->w_pendingrectkind = 0;
    x->w_hasmenu = 1;
    x->w_active = 0;
    // Four zeros mean that no content limits are set; m_savewindow tests for this and jw_constrain
    // returns to it.
    std::memset(x->w_contentconstraint, 0, sizeof(x->w_contentconstraint));
    x->w_repaintqelem = qelem_new(x, PLIX_METHOD(repaint_task));
    // A new window enters at the back and moves to the front of the list when it is shown or
    // activated.
    s_order.push_back(x);
    object_attach_byptr_register(x, owner, csym_nobox);

    double r[4] = {0, 0, 0, 0};
    // Read before the window exists, so its construction cannot have altered the owner's values.
    const long n = object_attr_getdouble_array(owner, csym_windowrect, 4, r);
    // The constructor receives x, so the fields above are filled in first and anything it calls
    // back finds them set, with w_window still null.
    x->w_window = new PlixTopLevelWindow(x, owner);
    // With fewer than four values the window keeps its own bounds. A corner at 0 0 counts as not
    // placed: 0 0 600 400 sets just the 600 by 400 size, while 0 50 600 400 sets the position as
    // well.
    if (n >= 4) {
        auto round = [](double v) { return (int)std::floor(v + 0.5); };
        // The owner's rectangle is its content's: the in-window menu bar is added above it.
        if (r[0] != 0 || r[1] != 0)
            x->w_window->setContentArea({round(r[0]), round(r[1]), round(r[2]), round(r[3])});
        else
            x->w_window->setContentSize(round(r[2]), round(r[3]));
    }
    check_invariants(x);
    return x;
}

// The teardown goes from the outside in: the queued repaint, the application's references, the
// attachments, the window, and last the entry in the order. Moving a step can let a callback reach
// something already gone.
void jwind_free_method(t_jwind *x)
{
    JW_ASSERT_MAIN();
    if (x->w_repaintqelem) {
        // Freed first so that no queued repaint_task can run on an object being taken apart.
        qelem_free(x->w_repaintqelem);
        x->w_repaintqelem = nullptr;
    }
    // Clears the application's active window if it is this one, and the lines below do the same
    // for the non-floating one; otherwise the application would keep a pointer to freed memory.
    jwind_checkactive(x);
    object *app = app_object();
    if (app && object_attr_getobj(app, psym_activenonfloatingwindow) == &x->w_ob)
        object_attr_setobj(app, psym_activenonfloatingwindow, nullptr);
    // The owner is attached once even when it is also the command target, so it must be detached
    // once, by the step below.
    if (x->w_commandtarget && x->w_commandtarget != x->w_owner)
        object_detach_byptr(x, x->w_commandtarget);
    x->w_commandtarget = nullptr;
    if (x->w_owner)
        object_detach_byptr(x, x->w_owner);
    x->w_owner = nullptr;
    // The window is deleted after the pointers it could follow are gone, so nothing it does on the way out
    // reaches a freed owner.
    if (x->w_window) {
        x->w_window->forgetOwner();
        PlixTopLevelWindow *w = x->w_window;
        // Cleared before the delete, so code called back while the window is being destroyed finds
        // null and returns early.
        x->w_window = nullptr;
        delete w;
    }
    s_order.erase(std::remove(s_order.begin(), s_order.end(), x), s_order.end());
    // Asked for after the erase. The look itself runs later, when this object no longer counts.
    note_window_gone();
}

void *jwind_notify_method(t_jwind *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (msg == csym_free) {
        // One "free" from the owner ends both roles when it is also the command target, since a
        // single attachment serves them. The window forgets the owner too, as it holds its own
        // reference.
        if (sender == x->w_owner && x->w_owner) {
            if (x->w_commandtarget == x->w_owner)
                x->w_commandtarget = nullptr;
            object_detach_byptr(x, x->w_owner);
            x->w_owner = nullptr;
            if (x->w_window)
                x->w_window->forgetOwner();
        } else if (sender == x->w_commandtarget && x->w_commandtarget) {
            object_detach_byptr(x, x->w_commandtarget);
            x->w_commandtarget = nullptr;
        }
    } else if (msg == csym_attr_modified && sender == x->w_owner && x->w_window && data) {
        // Here data is the attribute that changed, and it is asked for its name. Dirty and title
        // are shown by the window; changes to other attributes need nothing here.
        symbol *name = static_cast<symbol *>(object_method(data, csym_getname));
        if (name == csym_dirty)
            x->w_window->updateDirty();
        else if (name == csym_title)
            x->w_window->updateTitle();
    }
    return nullptr;
}

// ---- messages: visibility, order, activation ----

void m_vis(t_jwind *x) { jwind_vis(x); }
void m_invis(t_jwind *x, long flag) { jwind_invis(x, flag); }
void m_updatecomponent(t_jwind *x) { jwind_updatecomponent(x); }

void pass_menu_item(long ac, atom *av)
{
    // The window menu's own handling of the item belongs to the application's window menu, not built yet.
    if (ac > 0 && av)
        post("windowmenu: not available yet");
}

void m_selectwindow(t_jwind *x, symbol *, long, atom *) { jwind_bringtofront(x); }
void m_bringtofront(t_jwind *x) { jwind_bringtofront(x); }
void m_sendtoback(t_jwind *x) { jwind_sendtoback(x); }

void m_sendbehind(t_jwind *x, t_jwind *other)
{
    if (!x->w_window || !other || !other->w_window || other == x)
        return;
    // The native stacking and s_order are changed together, so that the next and previous walks
    // agree with what is on screen.
    x->w_window->toBehind(other->w_window);
    auto it = std::find(s_order.begin(), s_order.end(), x);
    if (it != s_order.end())
        s_order.erase(it);
    // The position is looked up after the erase, which moves the entries behind it. With the order
    // A B C, sending A behind C leaves B C and then gives B C A.
    s_order.insert(std::find(s_order.begin(), s_order.end(), other) + 1, x);
}

void m_sendwindowtoback(t_jwind *x, symbol *, long ac, atom *av)
{
    jwind_sendtoback(x);
    pass_menu_item(ac, av);
}

// The first shown entry from the front, or null when nothing is shown; hidden windows keep their
// place in the list and are passed over.
t_jwind *front_most()
{
    for (t_jwind *w : s_order)
        if (is_shown(w))
            return w;
    return nullptr;
}

t_jwind *bottom_most()
{
    for (auto it = s_order.rbegin(); it != s_order.rend(); ++it)
        if (is_shown(*it))
            return *it;
    return nullptr;
}

void m_previouswindow(t_jwind *x, symbol *, long, atom *)
{
    t_jwind *p = jwind_getprev(x);
    // A shown window gets at least itself from jwind_getprev, so this fallback serves a hidden x.
    if (!p)
        p = bottom_most();
    if (p)
        jwind_bringtofront(p);
}

void m_nextwindow(t_jwind *x, symbol *, long, atom *)
{
    // The neighbour has to be found before x goes to the back, because x would then be last and
    // have none. From A B C with A in front, B is found, A goes back and B comes forward, giving B
    // C A.
    t_jwind *n = jwind_getnext(x);
    // When x is the last shown window, the walk starts again at the front. If it is the sole one,
    // x itself is sent back and then brought forward again.
    if (!n)
        n = front_most();
    jwind_sendtoback(x);
    if (n)
        jwind_bringtofront(n);
}

void m_minimize(t_jwind *x, symbol *, long ac, atom *av)
{
    // Hidden and floating windows are left as they are, though a menu item passed along is still
    // handled below.
    if (x->w_window && x->w_window->isVisible() && !x->w_window->isFloating())
        x->w_window->setMinimised(true);
    pass_menu_item(ac, av);
}

void m_restore(t_jwind *x, symbol *, long ac, atom *av)
{
    if (x->w_window)
        x->w_window->setMinimised(false);
    pass_menu_item(ac, av);
}

void m_zoomwindow(t_jwind *x, symbol *, long ac, atom *av)
{
    // Toggles on the peer's own state rather than a stored flag, so it stays right after the user
    // has maximised the window by hand.
    if (x->w_window)
        if (auto *peer = x->w_window->getPeer())
            peer->setMaximised(!peer->isMaximised());
    pass_menu_item(ac, av);
}

void m_fullscreen(t_jwind *x, long flag)
{
    if (x->w_window)
        x->w_window->setReallyFullScreen(flag != 0);
}

void m_topmost(t_jwind *x, long flag)
{
    if (x->w_window)
        x->w_window->setAlwaysOnTop(flag != 0);
}

void m_refresh(t_jwind *x, symbol *, long, atom *)
{
    if (x->w_window)
        x->w_window->sendLookAndFeelChange();
}

void m_repaint(t_jwind *x) { jwind_repaint(x); }
void m_moveifoffdisplay(t_jwind *x) { jwind_moveifoffdisplay(x); }

void m_movetomainscreen(t_jwind *x)
{
    if (!x->w_window)
        return;
    const auto *display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (!display)
        return;
    // Moves the window's corner and keeps its size. A user area starting at 0 25 puts the corner
    // at 100 125, clear of the menu bar or task bar that the area leaves out.
    x->w_window->setTopLeftPosition(display->userArea.getX() + 100, display->userArea.getY() + 100);
}

// ---- messages: geometry and identity ----

long m_getrect(t_jwind *x, double *r) { return jwind_getrect(x, r); }
long m_setrect(t_jwind *x, double *r) { return jwind_setrect(x, r); }

void m_screentocanvas(t_jwind *x, long sx, long sy, double *outx, double *outy)
{
    if (!x->w_window || !outx || !outy)
        return;
    // A null source component means that the point is given in screen coordinates.
    const auto p = x->w_window->getLocalPoint(nullptr, juce::Point<int>((int)sx, (int)sy));
    *outx = p.x, *outy = p.y;
}

// The output pointers come before the coordinates here but after them in m_screentocanvas, so the
// argument lists cannot be swapped.
void m_canvastoscreen(t_jwind *x, long *outx, long *outy, double cx, double cy)
{
    if (!x->w_window || !outx || !outy)
        return;
    const auto p = x->w_window->localPointToGlobal(
        juce::Point<int>((int)std::floor(cx + 0.5), (int)std::floor(cy + 0.5)));
    *outx = p.x, *outy = p.y;
}

object *m_getowner(t_jwind *x) { return x->w_owner; }
// Gives the command target, while assoc_get answers the owner. The two are the same until
// commandtarget_set chooses another object.
object *m_getassoc(t_jwind *x) { return x->w_commandtarget; }
t_jwind *m_getwind(t_jwind *x) { return x; }

// Null while the window has no peer, that is, while it is not on the desktop.
void *m_getsyswind(t_jwind *x)
{
    if (!x->w_window)
        return nullptr;
    auto *peer = x->w_window->getPeer();
    return peer ? peer->getNativeHandle() : nullptr;
}

void m_getcomponentpeer(t_jwind *x, juce::ComponentPeer **out)
{
    if (out)
        *out = x->w_window ? x->w_window->getPeer() : nullptr;
}

void m_getcomponent(t_jwind *x, juce::Component **out)
{
    if (out)
        *out = x->w_window;
}

long m_canclose(t_jwind *x) { return x->w_window ? (x->w_window->getStyleBits() & JWIND_STYLE_CLOSE) : 0; }
long m_one(t_jwind *) { return 1; }

long m_externaleditor_enabled(t_jwind *x)
{
    if (!x->w_owner)
        return 0;
    // Enabled for an owner with a file path; a document not yet saved has nothing to open in
    // another program.
    symbol *path = object_attr_getsym(x->w_owner, csym_filepath);
    return path && *path->s_name ? 1 : 0;
}

void m_scrollto(t_jwind *x, void *a, void *b)
{
    if (x->w_owner)
        object_method(x->w_owner, csym_scrollto, a, b);
}

void m_reference(t_jwind *x)
{
    // The target is asked first and only if it has the method, so an object without a reference of
    // its own falls back to the application's browser.
    if (x->w_commandtarget && zgetfn(x->w_commandtarget, csym_reference))
        object_method(x->w_commandtarget, csym_reference);
    else if (object *app = app_object())
        object_method(app, psym_showunibrowser);
}

long m_reference_enable(t_jwind *x)
{
    if (x->w_commandtarget && zgetfn(x->w_commandtarget, psym_reference_enable))
        return (long)(t_ptr_int)object_method(x->w_commandtarget, psym_reference_enable, csym_reference);
    return 1;
}

long m_iterate(t_jwind *, jwind_iterate_fn fn, void *value) { return jwind_iterate(fn, value); }
t_jwind *m_withnativehandle(t_jwind *, void *handle) { return jwind_withnativehandle(handle); }

long m_close(t_jwind *x, symbol *, long, atom *) { return jwind_close(x); }

long m_save(t_jwind *x) { return jwind_save(x); }
long m_saveas(t_jwind *x) { return jwind_saveas(x); }
long m_closeall(t_jwind *) { return jwind_closeall(); }
long m_showinfinder(t_jwind *x) { return jwind_revealfile(x, 0); }
long m_openexternaleditor(t_jwind *x) { return jwind_revealfile(x, 1); }

// The count does not control lifetime: reaching 0 frees nothing here. It matters in close_checked,
// where a count above 0 turns a close into a hide.
void m_retain(t_jwind *x) { x->w_refcount++; }
void m_release(t_jwind *x) { x->w_refcount--; }

// ---- legacy "window" messages ----

void queue_flag(t_jwind *x, symbol *flag)
{
    // Flags past the limit are dropped without a message. The order is kept because jw_exec
    // applies them one by one, so after title and then notitle the window ends without a title
    // bar.
    if (x->w_pendingflagcount >= JWIND_MAXFLAGS)
        return;
    x->w_pendingflags[x->w_pendingflagcount++] = flag;
}

// Turns the first word into a selector and passes on the rest: "window flags grow close" calls
// jw_flags with the two atoms grow and close.
void m_window(t_jwind *x, symbol *, long ac, atom *av)
{
    if (ac < 1 || !av || atom_gettype(av) != A_SYM) {
        error("patcher: window: bad arguments");
        return;
    }
    char name[256];
    std::snprintf(name, sizeof(name), "jw_%s", atom_getsym(av)->s_name);
    symbol *sel = gensym(name);
    // Looked up before sending, so an unknown word gives an error naming it. A word too long for
    // the buffer is cut short by snprintf and normally ends up here too.
    if (!zgetfn(&x->w_ob, sel)) {
        error("patcher: window: %s: unknown", atom_getsym(av)->s_name);
        return;
    }
    // The selector goes twice, once to find the method and once as its first argument. The count
    // is widened to pointer size because the arguments travel as pointers.
    object_method(x, sel, sel, (void *)(t_ptr_int)(ac - 1), (void *)(av + 1));
}

void jw_flags(t_jwind *x, symbol *, long ac, atom *av)
{
    // Reading stops at the first atom that is not a symbol, so "grow 1 close" queues grow alone.
    for (long i = 0; i < ac && av && atom_gettype(av + i) == A_SYM; i++)
        queue_flag(x, atom_getsym(av + i));
}

void jw_title(t_jwind *x, symbol *, long, atom *) { queue_flag(x, csym_title); }
void jw_notitle(t_jwind *x, symbol *, long, atom *) { queue_flag(x, csym_notitle); }
void jw_menu(t_jwind *x, symbol *, long, atom *) { queue_flag(x, csym_menu); }
void jw_nomenu(t_jwind *x, symbol *, long, atom *) { queue_flag(x, csym_nomenu); }

void jw_zoom(t_jwind *x, symbol *, long ac, atom *av)
{
    // Anything but a non-zero number asks for restore: a symbol, 0 and an empty list alike.
    const bool on = ac > 0 && av && (atom_gettype(av) == A_LONG || atom_gettype(av) == A_FLOAT) &&
                    atom_getfloat(av) != 0;
    // The zoom state is queued under maximize or restore because the flags zoom and nozoom mean
    // whether the window has that button.
    queue_flag(x, on ? csym_maximize : csym_restore);
}

// Turns left top right bottom into left top width height: 100 100 500 400 is stored as 100 100 400
// 300. A list of any length but four is ignored and keeps the earlier rectangle.
void pending_rect(t_jwind *x, long ac, atom *av, char kind)
{
    if (ac != 4 || !av)
        return;
    const t_atom_long l = atom_getlong(av), t = atom_getlong(av + 1);
    atom_setlong(x->w_pendingrect + 0, l);
    atom_setlong(x->w_pendingrect + 1, t);
    atom_setlong(x->w_pendingrect + 2, atom_getlong(av + 2) - l);
    atom_setlong(x->w_pendingrect + 3, atom_getlong(av + 3) - t);
    // Non-zero marks the rectangle as waiting for jw_exec: 1 goes to the owner's rect, 2 to its
    // windowrect. There is one slot, so a later size or windowrect message replaces the earlier
    // one.
    x->w_pendingrectkind = kind;
}

void jw_size(t_jwind *x, symbol *, long ac, atom *av) { pending_rect(x, ac, av, 1); }
void jw_windowrect(t_jwind *x, symbol *, long ac, atom *av) { pending_rect(x, ac, av, 2); }

// Limits of "jw_constrain" and "jw_constraincontent": defaults, minimums clamped, maximums at least them.
void constraint_values(long ac, atom *av, int out[4])
{
    // In the order minimum width, minimum height, maximum width, maximum height, so the maximum at
    // index i belongs to the minimum at i - 2.
    const int defaults[4] = {kMinLimit, kMinLimit, kMaxLimit, kMaxLimit};
    for (int i = 0; i < 4; i++) {
        double v = (i < ac && av) ? atom_getfloat(av + i) : defaults[i];
        if (i < 2)
            v = std::min(std::max(v, (double)kMinLimit), (double)kMaxLimit);
        else
            v = std::max(std::min(v, (double)kMaxLimit), (double)out[i - 2]);
        // Traced for 300 20 200: the width minimum stays 300, the height minimum rises to 50, the
        // width maximum 200 is lifted to 300, and the missing height maximum is 32768.
        out[i] = (int)v;
    }
}

void jw_constrain(t_jwind *x, symbol *, long ac, atom *av)
{
    if (!x->w_window)
        return;
    int v[4];
    constraint_values(ac, av, v);
    x->w_window->setSizeLimits(v[0], v[1], v[2], v[3]);
    // Limits on the whole window replace limits on the content; with these zeroed, m_savewindow
    // writes constrain rather than constraincontent.
    std::memset(x->w_contentconstraint, 0, sizeof(x->w_contentconstraint));
}

void jw_constraincontent(t_jwind *x, symbol *, long ac, atom *av)
{
    int v[4];
    constraint_values(ac, av, v);
    // Stored without the frame and before the window test, so the values are saved as they were
    // given and are kept even when there is no window to apply them to.
    for (int i = 0; i < 4; i++)
        x->w_contentconstraint[i] = v[i];
    if (!x->w_window)
        return;
    // Stays zero when there is no peer or its frame size is not known, and the limits then apply
    // as given.
    juce::BorderSize<int> border;
    if (auto *peer = x->w_window->getPeer())
        if (const auto b = peer->getFrameSizeIfPresent())
            border = *b;
    // The window's limits include its frame: a content minimum of 200 with borders of 8 at the
    // left and right becomes a window minimum of 216.
    x->w_window->setSizeLimits(v[0] + border.getLeftAndRight(), v[1] + border.getTopAndBottom(),
                               v[2] + border.getLeftAndRight(), v[3] + border.getTopAndBottom());
}

void apply_flag(t_jwind *x, symbol *f)
{
    PlixTopLevelWindow *w = x->w_window;
    // Goes through the object's attributes rather than straight to the window, so a flag takes the
    // same path as an attribute set from elsewhere.
    auto set = [x](symbol *attr, long v) { object_attr_setlong(x, attr, v); };
    if (f == csym_grow || f == csym_nogrow) {
        // Grow and nogrow switch both scroll bars along with the resizing.
        const long v = f == csym_grow;
        set(csym_hasgrow, v);
        set(csym_hashorizscroll, v);
        set(csym_hasvertscroll, v);
    } else if (f == csym_float || f == csym_nofloat) {
        set(csym_floating, f == csym_float);
    } else if (f == csym_title || f == csym_notitle) {
        set(csym_hastitlebar, f == csym_title);
    } else if (f == csym_zoom || f == csym_nozoom) {
        set(csym_haszoom, f == csym_zoom);
    } else if (f == csym_close || f == csym_noclose) {
        set(csym_hasclose, f == csym_close);
    } else if (f == csym_minimize || f == csym_nominimize) {
        set(csym_hasminimize, f == csym_minimize);
    } else if (f == psym_hud || f == psym_nohud) {
        set(psym_ishud, f == psym_hud);
    } else if (f == csym_menu || f == csym_nomenu) {
        set(csym_hasmenu, f == csym_menu);
    } else if ((f == csym_maximize || f == csym_restore) && w) {
        // Maximising is a state and not a style, so it goes to the peer and sets no attribute. A
        // flag that matches no case is ignored.
        if (auto *peer = w->getPeer())
            peer->setMaximised(f == csym_maximize);
    }
}

// Carries out what the messages before it have queued: first the rectangle, then the flags in the
// order they came.
void jw_exec(t_jwind *x, symbol *, long, atom *)
{
    if (x->w_pendingrectkind != 0 && x->w_owner) {
        // The rectangle is given to the owner, not to the window.
        object_attr_setvalueof(x->w_owner, x->w_pendingrectkind == 2 ? csym_windowrect : csym_rect, 4,
                               x->w_pendingrect);
    }
    // Cleared even without an owner, so that an old rectangle is not applied by a later exec.
    x->w_pendingrectkind = 0;
    // The style changes made by the flags fall between beginBatch and endBatch; an early return
    // added between them would leave the batch open.
    if (x->w_window)
        x->w_window->beginBatch();
    for (long i = 0; i < x->w_pendingflagcount; i++)
        apply_flag(x, x->w_pendingflags[i]);
    x->w_pendingflagcount = 0;
    if (x->w_window)
        x->w_window->endBatch();
    check_invariants(x);
}

void send_window_answer(long ac, atom *av)
{
    // With no outlet set there is nobody to answer, and the reply is dropped.
    if (g_thispatcher_out)
        outlet_anything(static_cast<t_outlet *>(g_thispatcher_out), csym_window, (short)ac, av);
}

// The owner view's rectangle as left top right bottom; false when the owner cannot give it.
bool owner_rect(t_jwind *x, symbol *attr, t_atom_long out[4])
{
    double r[4];
    // Fewer than four values count as no rectangle, since the rest of the array would be unset.
    if (!x->w_owner || object_attr_getdouble_array(x->w_owner, attr, 4, r) < 4)
        return false;
    out[0] = (t_atom_long)r[0], out[1] = (t_atom_long)r[1];
    // The reverse of what pending_rect does: 100 100 400 300 comes out as 100 100 500 400.
    out[2] = (t_atom_long)(r[0] + r[2]), out[3] = (t_atom_long)(r[1] + r[3]);
    return true;
}

void answer_rect(t_jwind *x, symbol *what, symbol *attr, bool zerosWithoutOwner)
{
    t_atom_long v[4] = {0, 0, 0, 0};
    // A missing owner and an owner that cannot answer are treated apart: zerosWithoutOwner sends
    // four zeros for the first, and the second stays silent in either case.
    if (!owner_rect(x, attr, v) && !(zerosWithoutOwner && !x->w_owner))
        return;
    atom a[5];
    atom_setsym(a, what);
    for (int i = 0; i < 4; i++)
        atom_setlong(a + 1 + i, v[i]);
    send_window_answer(5, a);
}

void jw_gettitle(t_jwind *x, symbol *, long, atom *)
{
    if (!x->w_window)
        return;
    atom a;
    atom_setsym(&a, (x->w_window->getStyleBits() & JWIND_STYLE_TITLEBAR) ? csym_title : csym_notitle);
    send_window_answer(1, &a);
}

void jw_getsize(t_jwind *x, symbol *, long, atom *) { answer_rect(x, csym_size, csym_rect, false); }
void jw_getwindowrect(t_jwind *x, symbol *, long, atom *) { answer_rect(x, csym_windowrect, csym_windowrect, true); }
void jw_getvisiblecanvasrect(t_jwind *x, symbol *, long, atom *)
{
    answer_rect(x, csym_visiblecanvasrect, csym_visiblecanvasrect, false);
}

void jw_getflags(t_jwind *x, symbol *, long, atom *)
{
    if (!x->w_window)
        return;
    const int b = x->w_window->getStyleBits();
    atom a[6];
    atom_setsym(a, csym_flags);
    atom_setsym(a + 1, (b & JWIND_STYLE_RESIZABLE) ? csym_grow : csym_nogrow);
    atom_setsym(a + 2, (b & JWIND_STYLE_CLOSE) ? csym_close : csym_noclose);
    atom_setsym(a + 3, (b & JWIND_STYLE_MAXIMISE) ? csym_zoom : csym_nozoom);
    atom_setsym(a + 4, (b & JWIND_STYLE_FLOATING) ? csym_float : csym_nofloat);
    atom_setsym(a + 5, (b & JWIND_STYLE_MINIMISE) ? csym_minimize : csym_nominimize);
    send_window_answer(6, a);
}

// Writes the window's state as messages that the jw_ handlers read back: flags, limits, size,
// title and exec. The order matters because exec is what applies the queued ones.
void m_savewindow(t_jwind *x, t_binbuf *b, symbol *s)
{
    if (!b || !s || !x->w_window)
        return;
    auto on = [x](symbol *attr) { return object_attr_getlong(x, attr) != 0; };
    atom a[9];
    auto head = [&a, s]() {
        atom_setsym(a, s);
        atom_setsym(a + 1, csym_window);
    };
    head();
    atom_setsym(a + 2, csym_flags);
    atom_setsym(a + 3, on(csym_hasgrow) ? csym_grow : csym_nogrow);
    atom_setsym(a + 4, on(csym_hasclose) ? csym_close : csym_noclose);
    atom_setsym(a + 5, on(csym_haszoom) ? csym_zoom : csym_nozoom);
    atom_setsym(a + 6, on(csym_floating) ? csym_float : csym_nofloat);
    atom_setsym(a + 7, on(csym_hasmenu) ? csym_menu : csym_nomenu);
    atom_setsym(a + 8, on(csym_hasminimize) ? csym_minimize : csym_nominimize);
    binbuf_insert(b, nullptr, 9, a);

    const int32_t *cc = x->w_contentconstraint;
    // One non-zero value is enough to tell, since constraint_values yields nothing below 50 and
    // zeros can only mean unset.
    const bool content = cc[0] || cc[1] || cc[2] || cc[3];
    const auto &k = x->w_window->getPatcherConstrainer();
    const t_atom_long limits[4] = {content ? cc[0] : k.getPatcherMinimumWidth(),
                                   content ? cc[1] : k.getPatcherMinimumHeight(),
                                   content ? cc[2] : k.getPatcherMaximumWidth(),
                                   content ? cc[3] : k.getPatcherMaximumHeight()};
    head();
    atom_setsym(a + 2, content ? psym_constraincontent : psym_constrain);
    for (int i = 0; i < 4; i++)
        atom_setlong(a + 3 + i, limits[i]);
    binbuf_insert(b, nullptr, 7, a);

    double r[4];
    // When the owner cannot give its rectangle, the window's content area takes its place; the
    // window was tested at the top, so r is filled either way.
    if (!x->w_owner || object_attr_getdouble_array(x->w_owner, csym_rect, 4, r) < 4)
        jwind_getrect(x, r);
    head();
    atom_setsym(a + 2, csym_size);
    atom_setlong(a + 3, (t_atom_long)r[0]);
    atom_setlong(a + 4, (t_atom_long)r[1]);
    // Saved as right and bottom because jw_size expects corners and subtracts left and top again.
    atom_setlong(a + 5, (t_atom_long)r[0] + (t_atom_long)r[2]);
    atom_setlong(a + 6, (t_atom_long)r[1] + (t_atom_long)r[3]);
    binbuf_insert(b, nullptr, 7, a);

    head();
    atom_setsym(a + 2, on(csym_hastitlebar) ? csym_title : csym_notitle);
    binbuf_insert(b, nullptr, 3, a);
    head();
    // Has to be the last one written: flags, size and title only queue their values until it
    // arrives.
    atom_setsym(a + 2, csym_exec);
    binbuf_insert(b, nullptr, 3, a);
}

} // namespace

// ---- the class ----

// The attribute and message rows (from jwindattrs.tsv and jwindmessages.tsv), naming the handlers above.
#include "ui/windows/window/jwind_table_gen.h"

void jwind_initclass(void)
{
    JW_ASSERT_MAIN();
    // A second call does nothing, so the class is registered once.
    if (s_jwind_class)
        return;
    plixclass *c = class_new("jwind", PLIX_METHOD(jwind_new_method), PLIX_METHOD(jwind_free_method),
                             (long)sizeof(t_jwind), nullptr, A_GIMME, 0);
    // Tells the class where in the struct each object keeps its extension pointer, so the field
    // can move within t_jwind without other changes.
    class_obexoffset_set(c, (long)offsetof(t_jwind, w_extension));

    classtable_addattrs(c, k_jwind_attrs, k_jwind_attrs_count, 0, nullptr);
    classtable_addmessages(c, k_jwind_messages, k_jwind_messages_count, 0);
    class_register(csym_nobox, c);
    s_jwind_class = c;
}

t_jwind *jwind_new(object *owner)
{
    if (!owner)
        return nullptr;
    atom a;
    atom_setobj(&a, owner);
    // Creation by name leads to jwind_new_method, with the owner as the one argument it requires.
    return static_cast<t_jwind *>(object_new_typed(csym_nobox, csym_jwind, 1, &a));
}

PlixTopLevelWindow *jwind_getwindow(t_jwind *x) { return x ? x->w_window : nullptr; }

void jwind_vis(t_jwind *x)
{
    JW_ASSERT_MAIN();
    if (x && x->w_window) {
        x->w_window->makeVisible();
        jwind_noteinfront(x);
    }
}

void jwind_invis(t_jwind *x, long flag)
{
    JW_ASSERT_MAIN();
    if (x && x->w_window) {
        // The entry keeps its place in the order while hidden; the walks pass over it through
        // is_shown.
        x->w_window->makeInvisible(flag != 0);
        note_window_gone();
    }
}

void jwind_updatecomponent(t_jwind *x)
{
    if (x && x->w_window)
        x->w_window->updateComponent();
}

void jwind_bringtofront(t_jwind *x)
{
    JW_ASSERT_MAIN();
    if (!x || !x->w_window)
        return;
    // True asks for keyboard focus as well. If that activates the window, jwind_activechanged
    // moves it to the front of the list too, and the second call finds it there and does nothing.
    x->w_window->toFront(true);
    jwind_noteinfront(x);
}

void jwind_sendtoback(t_jwind *x)
{
    JW_ASSERT_MAIN();
    if (!x || !x->w_window)
        return;
    // Found before x is moved in the list. If x is already the bottom-most shown window, the
    // native stacking is left alone.
    t_jwind *bottom = bottom_most();
    if (bottom && bottom != x && bottom->w_window)
        x->w_window->toBehind(bottom->w_window);
    s_order.erase(std::remove(s_order.begin(), s_order.end(), x), s_order.end());
    s_order.push_back(x);
}

// Answers -1 for success and 0 for failure. The four values are left, top, width and height of the
// content, not the corners that the legacy messages use.
long jwind_getrect(t_jwind *x, double *r)
{
    if (!x || !x->w_window || !r)
        return 0;
    const auto b = x->w_window->getContentArea();
    r[0] = b.getX(), r[1] = b.getY(), r[2] = b.getWidth(), r[3] = b.getHeight();
    return -1;
}

long jwind_setrect(t_jwind *x, const double *r)
{
    if (!x || !x->w_window || !r)
        return 0;
    // Halves go upward for negative positions too: -10.5 becomes -10, which plain truncation would
    // also give, but -10.6 becomes -11 where truncation gives -10.
    auto round = [](double v) { return (int)std::floor(v + 0.5); };
    x->w_window->setContentArea({round(r[0]), round(r[1]), round(r[2]), round(r[3])});
    return -1;
}

void jwind_repaint(t_jwind *x)
{
    // Null once the teardown has begun, so a repaint asked for during it is ignored.
    if (x && x->w_repaintqelem)
        qelem_set(x->w_repaintqelem);
}

void jwind_moveifoffdisplay(t_jwind *x)
{
    if (x && x->w_window)
        x->w_window->moveIfOffDisplay();
}

namespace {

bool sym_given(symbol *s) { return s && s->s_name && *s->s_name; }

// Whether the folder lies inside the application's examples folder (or is it).
bool in_examples(short folder)
{
    const short examples = path_examplesfolder();
    if (!examples || !folder)
        return false;
    char a[MAX_PATH_CHARS], e[MAX_PATH_CHARS];
    // A non-zero result means that no path could be made, and the folder then counts as outside
    // the examples.
    if (path_topathname(folder, "", a) || path_topathname(examples, "", e))
        return false;
    const size_t n = std::strlen(e);
    // The prefix must end at a path boundary: with examples at /a/examples, /a/examples/x matches
    // and /a/examples2 does not.
    return std::strncmp(a, e, n) == 0 && (a[n] == 0 || a[n] == '/' || (n > 0 && e[n - 1] == '/'));
}

// The patcher of a window's owner, or null.
object *owner_patcher(object *owner)
{
    return owner ? object_attr_getobj(owner, csym_patcher) : nullptr;
}

// Whether p is top or lies below it (reached by walking up parent patchers, at most 4096 levels).
bool at_or_below(object *p, object *top)
{
    // The depth limit ends the walk even if the parent links should form a circle.
    for (int depth = 0; p && depth < 4096; depth++, p = object_attr_getobj(p, csym_parentpatcher))
        if (p == top)
            return true;
    return false;
}

// Compares the pointer without following it, so it can be asked about an object that may have been
// freed.
bool is_live(t_jwind *w) { return std::find(s_order.begin(), s_order.end(), w) != s_order.end(); }

// The document windows from the last top-level window to the first, as they are now.
std::vector<t_jwind *> windows_last_first()
{
    // A copy, because closing windows changes the indexes. Entries can die while the caller walks
    // it, so each needs is_live before use.
    std::vector<t_jwind *> out;
    for (long i = jwind_getcount() - 1; i >= 0; i--)
        if (t_jwind *w = jwind_getat(i))
            out.push_back(w);
    return out;
}

// Answers 0 when the window was hidden or its owner told to close, and -1 when the close was
// refused. The checks run from the cheapest to the ones that ask the user, and the owner is closed
// last.
long close_checked(t_jwind *x)
{
    object *owner = x->w_owner;
    // An owner answering non-zero here is really closed although the window is still retained.
    const bool override = owner && zgetfn(owner, psym_refcountoverride) &&
                          object_method(owner, psym_refcountoverride) != nullptr;
    // A retained window is hidden and counts as success. No question about saving is asked, since
    // the document stays open behind it.
    if (!override && x->w_refcount > 0) {
        if (owner && zgetfn(owner, csym_hidewindow))
            object_method(owner, csym_hidewindow);
        else
            jwind_invis(x, 0);
        return 0;
    }
    if (!owner)
        return -1;
    if (zgetfn(owner, csym_forbidclose) && object_method(owner, csym_forbidclose) != nullptr)
        return -1;
    // "Don't Save" marks the document clean only once the close goes ahead: a refusal further on (a
    // subpatcher's "Cancel") leaves it dirty, so a later close or quit still asks.
    bool discard = false;
    bool subwindows = true;
    if (object_attr_getlong(owner, csym_dirty) != 0) {
        symbol *name = object_attr_getsym(owner, csym_filename);
        if (!sym_given(name))
            name = object_attr_getsym(owner, csym_name);
        if (!sym_given(name))
            name = object_attr_getsym(owner, csym_title);
        // Brought forward first, so the user sees which document the question is about.
        jwind_bringtofront(x);
        char prompt[1024];
        sprintf_tr(prompt, sizeof prompt, "Save changes to %s before closing?",
                      sym_given(name) ? name->s_name : "");
        short result = 0;
        if (zgetfn(owner, csym_okclose))
            object_method(owner, csym_okclose, prompt, &result);
        // The owner's answers: 4 refuses, 2 marks the document clean and goes on, 3 goes on and
        // leaves it dirty. With 2 and 3 the question below and the look at subpatcher windows are
        // skipped; other values lead to the question.
        if (result == 4)
            return -1;
        if (result == 2)
            object_attr_setlong(owner, csym_dirty, 0);
        if (result == 2 || result == 3) {
            subwindows = false;
        } else {
            // The owner was handed this buffer and may have rewritten it, so the end is set again.
            prompt[sizeof prompt - 1] = 0;
            // The text goes through "%s" so that a percent sign in a document's name is not read
            // as a format.
            const short answer = wind_advise(&x->w_ob, "%s", prompt);
            g_plix_advise_nocancel = 0;
            g_plix_advise_nosave = 0;
            // Other work can run while the question is open and may free this window, so x is
            // checked before it is used again.
            if (!is_live(x))
                return -1;
            // 3 cancels the close and 2 discards the changes; other answers save, and a save that
            // fails or is cancelled stops the close as well.
            if (answer == 3)
                return -1;
            if (answer == 2)
                discard = true;
            else if (jwind_save(x) != 0)
                return -1;
        }
    }
    if (subwindows) {
        if (object *mine = owner_patcher(owner)) {
            for (t_jwind *w : windows_last_first()) {
                // The order of the tests matters: is_live has to pass before w is followed, since
                // closing an earlier window may have freed this one.
                if (w == x || !is_live(w) || !w->w_owner || !is_live(x))
                    continue;
                if (object_attr_getlong(w->w_owner, csym_dirty) == 0 || !at_or_below(owner_patcher(w->w_owner), mine))
                    continue;
                // Goes through the full close, so each dirty subpatcher asks its own question, and
                // one refusal stops the whole close.
                if (jwind_close(w) != 0)
                    return -1;
            }
        }
    }
    // Closing the windows below may have freed this window or its owner.
    if (!is_live(x) || !x->w_owner)
        return -1;
    if (discard)
        object_attr_setlong(x->w_owner, csym_dirty, 0);
    // The owner may free the window object while closing, so x must not be touched after this
    // call.
    object_method(x->w_owner, csym_close);
    return 0;
}

} // namespace

long jwind_close(t_jwind *x)
{
    JW_ASSERT_MAIN();
    if (!x)
        return -1;
    const long r = close_checked(x);
    // Cleared on the way out of each path, early returns included, so a question without "Cancel"
    // does not carry over to the next close.
    g_plix_advise_nocancel = 0;
    return r;
}

long jwind_closeall(void)
{
    JW_ASSERT_MAIN();
    // Windows with a close button go first and the remaining ones second. The first refusal ends
    // the run with -1, and windows closed by then stay closed.
    for (int pass = 0; pass < 2; pass++) {
        for (t_jwind *w : windows_last_first()) {
            if (!is_live(w))
                continue;   // closed with a window before it (a subpatcher's)
            if (pass == 0 && !(w->w_window && (w->w_window->getStyleBits() & JWIND_STYLE_CLOSE)))
                continue;
            if (jwind_close(w) != 0)
                return -1;
        }
    }
    return 0;
}

/* The user's own save (Save, Save As): what is written inside it may take the snapshots kept to be saved. */
class UserSave {
public:
    // The constructor opens the context and the destructor closes it, so each return from the save
    // functions ends it. When jwind_save falls back to jwind_saveas, the second context is nested
    // in the first.
    explicit UserSave(object *owner) { eventcontext_begin(EVENTCONTEXT_KIND_USERSAVE, 0, 0, owner); }
    ~UserSave() { eventcontext_end(); }
    // A copy would end the context a second time.
    UserSave(const UserSave &) = delete;
    UserSave &operator=(const UserSave &) = delete;
};

// Answers 0 for a written document. Where the plain save has no usable place or fails, it turns
// into a save as, whose result is returned instead.
long jwind_save(t_jwind *x)
{
    JW_ASSERT_MAIN();
    if (!x || !x->w_owner)
        return -1;
    object *owner = x->w_owner;
    UserSave saving(owner);
    // An owner with its own way of saving sets handled, and its result is then final. Left at 0,
    // the ordinary save goes on.
    if (zgetfn(owner, psym_rawsave)) {
        long handled = 0;
        const long r = (long)(t_ptr_int)object_method(owner, psym_rawsave, &handled);
        if (handled)
            return r;
    }
    // Tells the owner that the destination came from its savefilepath attribute and not from the
    // file path proper.
    long fromsavepath = 0;
    symbol *dest = object_attr_getsym(owner, csym_filepath);
    if (!sym_given(dest)) {
        dest = object_attr_getsym(owner, csym_savefilepath);
        fromsavepath = sym_given(dest) ? 1 : 0;
    }
    if (!sym_given(dest))
        return jwind_saveas(x);
    short folder = 0;
    char name[MAX_FILENAME_CHARS] = "";
    if (path_frompotentialpathname(dest->s_name, &folder, name) != 0 || !folder)
        return jwind_saveas(x);
    if (in_examples(folder)) {
        post("%s", str_tr("Please save Examples to a new location"));
        return jwind_saveas(x);
    }
    // A result of 0 means written. An empty name or a failed write falls through to the dialog, so
    // the user can choose another place.
    if (name[0] && (long)(t_ptr_int)object_method(owner, csym_saveto, name, (void *)(t_ptr_int)folder,
                                                  (void *)(t_ptr_int)fromsavepath) == 0)
        return 0;
    return jwind_saveas(x);
}

long jwind_saveas(t_jwind *x)
{
    JW_ASSERT_MAIN();
    if (!x || !x->w_owner)
        return -1;
    object *owner = x->w_owner;
    UserSave saving(owner);
    // The owner writes a four-character code (32 bits) and a long count: a narrower count here let its answer
    // overrun this frame. Zeroed, the count also reads right from an owner that writes only 16 bits.
    t_fourcc deftype = 0;
    long ntypes = 0;
    // The list comes from the owner but is freed at the end of this function, so a return added in
    // between would leak it.
    t_fourcc *types = nullptr;
    char ext[64] = "";
    if (zgetfn(owner, csym_getdeftype))
        object_method(owner, csym_getdeftype, &deftype);
    if (zgetfn(owner, csym_gettypelist))
        object_method(owner, csym_gettypelist, &ntypes, &types);
    if (zgetfn(owner, csym_getdefext))
        object_method(owner, csym_getdefext, ext);
    ext[sizeof ext - 1] = 0;
    char name[MAX_FILENAME_CHARS] = "";
    short folder = 0;
    // A document with no folder of its own is proposed the folder the last save as of its kind chose.
    const t_fourcc key = deftype == PLIX_FOURCC('t', 'q', 'x', 'd') ? deftype : PLIX_FOURCC('m', 's', 'a', 'v');
    symbol *file = object_attr_getsym(owner, csym_filepath);
    short filefolder = 0;
    char filename[MAX_FILENAME_CHARS] = "";
    if (sym_given(file) && path_frompotentialpathname(file->s_name, &filefolder, filename) == 0) {
        // A document opened from the examples is proposed the user's folder, under the same file
        // name.
        folder = in_examples(filefolder) ? path_userplixfolder() : filefolder;
        std::snprintf(name, sizeof name, "%s", filename);
    } else {
        symbol *n = object_attr_getsym(owner, csym_filename);
        if (!sym_given(n))
            n = object_attr_getsym(owner, csym_name);
        if (sym_given(n))
            std::snprintf(name, sizeof name, "%s", n->s_name);
        else
            std::snprintf(name, sizeof name, "Untitled%s", ext);
        // The default extension, unless the name already ends in a suffix of an offered type.
        t_fourcc known = 0;
        // The name's suffix must be a known type and among those offered; with no list from the
        // owner, a known type is enough.
        const bool typed = fileformat_type(name, &known) && known != 0 &&
                           (ntypes <= 0 || !types || std::find(types, types + ntypes, known) != types + ntypes);
        const size_t len = std::strlen(name), elen = std::strlen(ext);
        const bool hasext = elen > 0 && len >= elen && std::strcmp(name + len - elen, ext) == 0;
        // The strict comparison leaves room for the terminator. With an extension of ".abc",
        // "song" becomes "song.abc", while "song.abc" is left as it is.
        if (!typed && !hasext && len + elen < sizeof name)
            std::strcat(name, ext);
        fileutils_getdialogpath(key, &folder);
    }
    long result = -1;
    t_fourcc chosen = deftype;
    // The dialog's modal loop runs queued work: a quit or a close in it may free this window and its owner.
    const short proposed = folder;
    // With dialogs suppressed nothing is picked, so the function answers -1 without writing.
    const bool picked = !g_plix_testing_dialogsuppress &&
                        cocoa_utils_savedialog(x->w_window, name, &folder, &chosen, types, ntypes, folder, name) == 0;
    // After a cancel the proposed folder is recorded, because the dialog may have changed folder
    // in the meantime.
    fileutils_savedialogpath(key, picked ? folder : proposed, !picked);
    if (picked && is_live(x) && x->w_owner == owner) {
        // The chosen file joins the recent files before it is written, and the list is written after.
        recent_add(name, folder, chosen, 0);
        result = (long)(t_ptr_int)object_method(owner, csym_saveto, name, (void *)(t_ptr_int)folder, (void *)0);
        recent_save();
    }
    if (types)
        sysmem_freeptr(types);
    return result;
}

// Returns 0 on each path, so the result does not tell whether a file was shown.
long jwind_revealfile(t_jwind *x, long external)
{
    JW_ASSERT_MAIN();
    if (!x || !x->w_owner)
        return 0;
    symbol *file = object_attr_getsym(x->w_owner, csym_filepath);
    short folder = 0;
    char name[MAX_FILENAME_CHARS] = "";
    if (!sym_given(file) || path_frompotentialpathname(file->s_name, &folder, name) != 0)
        return 0;
    // A short-lived helper: made for one message and freed below.
    object *ws = static_cast<object *>(object_new_typed(csym_nobox, csym_workspace, 0, nullptr));
    if (!ws)
        return 0;
    if (external) {
        object *app = app_object();
        symbol *editor = app ? object_attr_getsym(app, psym_externaleditor) : nullptr;
        object_method(ws, csym_open, (void *)(t_ptr_int)folder, name, editor);
    } else {
        object_method(ws, csym_revealinfinder, (void *)(t_ptr_int)folder, name);
    }
    object_free(ws);
    return 0;
}

// ---- functions over all windows ----

long jwind_anyshown(void)
{
    return std::any_of(s_order.begin(), s_order.end(), is_shown) ? 1 : 0;
}

void jwind_setlastclosed(void (*fn)(void))
{
    JW_ASSERT_MAIN();
    // There is one receiver: a new one replaces the old, and null turns the notice off.
    s_lastclosed = fn;
}

long jwind_getcount(void)
{
    // Without the interface's message loop (headless runs) there are no windows to count.
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return 0;
    // Counts JUCE's top-level windows of any kind, so an index below this count can still give
    // null from jwind_getat.
    return juce::TopLevelWindow::getNumTopLevelWindows();
}

t_jwind *jwind_getat(long index)
{
    if (index < 0 || index >= jwind_getcount())
        return nullptr;
    // The cast gives null for a window of another class, such as an alert.
    auto *w = dynamic_cast<PlixTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow((int)index));
    return w ? w->getWindowObject() : nullptr;
}

t_jwind *jwind_getactive(void)
{
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return nullptr;
    auto *w = dynamic_cast<PlixTopLevelWindow *>(juce::TopLevelWindow::getActiveTopLevelWindow());
    return w ? w->getWindowObject() : nullptr;
}

t_jwind *jwind_gettopwindow(void) { return front_most(); }

t_jwind *jwind_fromsyswind(void *nativeview)
{
    if (!nativeview)
        return nullptr;
    for (long i = jwind_getcount() - 1; i >= 0; i--) {
        t_jwind *w = jwind_getat(i);
        if (w && w->w_window && w->w_window->getPeer() && w->w_window->getPeer()->getNativeHandle() == nativeview)
            return w;
    }
    return nullptr;
}

t_jwind *jwind_getnext(t_jwind *x)
{
    if (!is_shown(x))
        return nullptr;
    auto it = std::find(s_order.begin(), s_order.end(), x);
    for (++it; it < s_order.end(); ++it)
        if (is_shown(*it))
            return *it;
    return nullptr;
}

t_jwind *jwind_getprev(t_jwind *x)
{
    if (!is_shown(x))
        return nullptr;
    const auto start = std::find(s_order.begin(), s_order.end(), x);
    // Towards the front; past the front-most the walk goes on from the bottom-most, ending at x at worst.
    const size_t n = s_order.size();
    size_t i = (size_t)(start - s_order.begin());
    for (size_t step = 0; step < n; step++) {
        // Adding n before subtracting keeps the unsigned index from passing below zero: with n at
        // 3, index 0 goes to 2.
        i = (i + n - 1) % n;
        if (is_shown(s_order[i]))
            return s_order[i];
    }
    return x;
}

long jwind_iterate(jwind_iterate_fn fn, void *value)
{
    if (!fn)
        return 0;
    // Counts down so that a callback which closes its window does not shift the entries still to
    // come. The first non-zero answer ends the walk and is returned.
    for (long i = jwind_getcount() - 1; i >= 0; i--) {
        t_jwind *w = jwind_getat(i);
        if (!w || !w->w_owner)
            continue;
        if (const long r = fn(w->w_owner, value, w))
            return r;
    }
    return 0;
}

t_jwind *jwind_withnativehandle(void *handle)
{
    for (long i = 0; i < jwind_getcount(); i++) {
        t_jwind *w = jwind_getat(i);
        if (!w || !w->w_window)
            continue;
        void *native = nullptr;
        // An owner that names its own native window is believed before the peer, so the handle
        // compared may differ from the one jwind_fromsyswind uses.
        if (w->w_owner && zgetfn(w->w_owner, psym_getnativewind))
            object_method(w->w_owner, psym_getnativewind, &native);
        else if (auto *peer = w->w_window->getPeer())
            native = peer->getNativeHandle();
        if (native && native == handle)
            return w;
    }
    return nullptr;
}

void jwind_checkactive(t_jwind *x)
{
    object *app = app_object();
    // Clears the record only if it points at this window, so freeing a background window leaves
    // the active one alone.
    if (x && app && object_attr_getobj(app, csym_activewindow) == &x->w_ob)
        object_attr_setobj(app, csym_activewindow, nullptr);
}

long jwind_canfullscreen(void)
{
    // One window in full screen, shown in this list or not, is enough to answer 0.
    for (t_jwind *w : s_order)
        if (w->w_window && w->w_window->isFullScreen())
            return 0;
    return 1;
}

bool jwind_isactivenonfloatingwindow(juce::TopLevelWindow *tw)
{
    auto *w = dynamic_cast<PlixTopLevelWindow *>(tw);
    object *app = app_object();
    return w && app && object_attr_getobj(app, psym_activenonfloatingwindow) == (object *)w->getWindowObject();
}

bool jwind_isfloating(juce::TopLevelWindow *tw)
{
    auto *w = dynamic_cast<PlixTopLevelWindow *>(tw);
    return w && w->isFloating();
}

symbol *jwind_nextuntitled(void)
{
    char name[64];
    std::snprintf(name, sizeof(name), "%s%ld", psym_Untitled->s_name, s_untitled);
    s_untitled++;
    return gensym(name);
}

void jwind_setuntitlednum_inuse(long n)
{
    // Only ever raises the counter: at 3, a name with 5 in use moves it to 6, and one with 2
    // leaves it. jwind_setuntitledcounter can also lower it.
    if (n >= s_untitled)
        s_untitled = n + 1;
}

void jwind_setuntitledcounter(long n) { s_untitled = n; }

symbol *jwind_getuntitledprefix(void) { return psym_Untitled; }

void jwind_close_temporaries(void)
{
    // Temporary desktop windows belong to the desktop-window service, which is not built yet: none exist.
}

void jwind_refreshscrollbarmode(void)
{
    // Works on a copy because an owner's handler may reorder s_order, as bringing a window forward
    // does, and that would invalidate the loop's iterators.
    const std::vector<t_jwind *> all = s_order;
    for (t_jwind *w : all)
        if (w->w_owner && zgetfn(w->w_owner, psym_refreshscrollbarmode))
            object_method(w->w_owner, psym_refreshscrollbarmode);
}

void jwind_notifyprocessactive(long active)
{
    const std::vector<t_jwind *> all = s_order;
    for (t_jwind *w : all)
        if (w->w_owner && zgetfn(w->w_owner, psym_processactive))
            object_method(w->w_owner, psym_processactive, (void *)(t_ptr_int)active);
}

// ---- between the object and its window ----

void jwind_activechanged(t_jwind *x, bool active)
{
    if (!x)
        return;
    object *app = app_object();
    // The application's record is set before the command target hears of the activation, so its
    // handler already finds this window as the active one.
    if (active) {
        x->w_active = 1;
        if (app)
            object_attr_setobj(app, csym_activewindow, &x->w_ob);
        // The target gets -1 on activation and 0 on deactivation.
        if (x->w_commandtarget)
            object_method(x->w_commandtarget, csym_activate, (void *)(t_ptr_int)-1);
        // A floating window does not replace this record, so the document window last in use is
        // still known while a palette has the focus.
        if (app && x->w_window && !x->w_window->isFloating())
            object_attr_setobj(app, psym_activenonfloatingwindow, &x->w_ob);
        jwind_noteinfront(x);
        // Updated last, when the records above already name the new window.
        jm_update();
    } else {
        // The application's active window is not cleared here; the next activation replaces it, or
        // jwind_checkactive clears it when the window is freed.
        x->w_active = 0;
        if (x->w_commandtarget)
            object_method(x->w_commandtarget, csym_activate, (void *)(t_ptr_int)0);
    }
}

void jwind_noteinfront(t_jwind *x)
{
    auto it = std::find(s_order.begin(), s_order.end(), x);
    // An object not in the list is not added, which keeps the membership in the hands of the
    // create and free methods.
    if (it == s_order.end() || it == s_order.begin())
        return;
    s_order.erase(it);
    s_order.insert(s_order.begin(), x);
}

// Asks the application's record, not w_active, which active_set can change on its own.
bool jwind_isappactive(t_jwind *x) { return x && app_activewindow() == &x->w_ob; }

#undef JW_ASSERT_MAIN
