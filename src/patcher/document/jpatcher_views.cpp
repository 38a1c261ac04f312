/*
** A patcher's views and windows: making, finding and showing views, the messages that wait until a view exists
** ("window", "selectbox"), the tinge of one view's selection in the patcher's other views, and the look-ups of
** windows and global names. Invariants: pending view messages, at most PENDING_MAX of them, are replayed in the
** order they came, once, by the next showing; a queued showing or selection finds its patcher by serial and does
** nothing when it has gone.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/document/seams.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <string>
#include <vector>

namespace {

using patcher_private::MAX_DEPTH;
using patcher_private::first_view;
using patcher_private::is_number;
using patcher_private::named;

/* Messages kept for a patcher never shown: a patch telling a hidden window its size on every tick would
   otherwise keep each one for as long as the patcher lives. Past this many the rest are refused. */
const long PENDING_MAX = 1024;
/* A global patcher name is copied to at most this many characters before a suffix is tried. */
const size_t GLOBALNAME_MAX = 511;

// One flag for the whole process, not one for each patcher. Static storage starts it at 0, and the
// getter and setter near the end of the file give other code access to it.
char s_dontshowsubpatcher;

// A null view gives a null patcher, so the answer of a window look-up can be passed in without a
// test.
t_jpatcher *view_patcher(object *v)
{
    return v ? (t_jpatcher *)object_attr_getobj(v, csym_patcher) : nullptr;
}

// Looks the method up before sending, so a null object or a view whose class lacks the message is
// passed over. It sends no arguments, so it suits only messages that take none.
void send_if_understood(object *o, symbol *sel)
{
    if (o && zgetfn(o, sel))
        object_method(o, sel);
}

/* Keeps a message for the next showing; with owns, the entry frees the objects of its atoms. */
void append_pending(t_jpatcher *x, symbol *s, long argc, atom *argv, bool owns)
{
    if (!x || !s)
        return;
    // The list is made by the first message that has to wait. jpatcher_vis_imp takes it away and
    // leaves null, so a message kept during a replay starts a new list here.
    if (!x->p_vismessages) {
        x->p_vismessages = linklist_new();
        if (!x->p_vismessages)
            return;
    }
    // Traced at the limit: with 1024 entries kept, the next message posts the error and adds the
    // marker, making 1025. The one after finds 1025, which is past PENDING_MAX but no longer equal
    // to it, and is refused without a word.
    const long kept = (long)linklist_getsize(x->p_vismessages);
    if (kept >= PENDING_MAX) {
        // Said once until the next showing: an empty entry after the last kept one marks it said, and
        // replaying passes over it.
        if (kept == PENDING_MAX) {
            object_error((object *)x, "%s: %ld messages already wait for a window; this one and later ones are "
                         "refused", s->s_name, PENDING_MAX);
            if (t_atomarray *said = atomarray_new(0, nullptr))
                linklist_append(x->p_vismessages, said);
        }
        // The caller has already handed its objects over, so a refused message must free them
        // here. A refused "selectbox" would otherwise leave its moniker with no owner.
        if (owns)
            for (long i = 0; i < argc; i++)
                if (atom_gettype(argv + i) == A_OBJ)
                    object_free(atom_getobj(argv + i));
        return;
    }
    t_atomarray *entry = atomarray_new(0, nullptr);
    if (!entry)
        return;
    // The selector is stored as the first atom: "window" with the arguments size 10 10 becomes the
    // four atoms window, size, 10, 10. replay() relies on this layout to split them again.
    atom a;
    atom_setsym(&a, s);
    atomarray_appendatom(entry, &a);
    if (argc > 0 && argv)
        atomarray_appendatoms(entry, argc, argv);
    // From here the entry owns its objects, and freeing the pending list frees them too. Without
    // owns, objects among the atoms still belong to the sender.
    if (owns)
        atomarray_flags(entry, ATOMARRAY_FLAG_FREECHILDREN);
    linklist_append(x->p_vismessages, entry);
}

/* The messages this file keeps go straight to their code, so that replaying them does not depend on how the
   class registered them; any other kept message is sent by name. */
void replay(t_jpatcher *x, t_atomarray *entry)
{
    long ac = 0;
    atom *av = nullptr;
    if (atomarray_getatoms(entry, &ac, &av) != 0 || ac < 1 || atom_gettype(av) != A_SYM)
        return;
    // The handlers get the atoms after the selector, just as if the message had arrived now. If
    // there is still no view, they put it in the new pending list.
    symbol *s = atom_getsym(av);
    if (s == csym_window)
        jpatcher_window(x, s, ac - 1, av + 1);
    else if (s == csym_selectbox)
        jpatcher_selectbox(x, s, ac - 1, av + 1);
    else {
        atom rv;
        object_method_typed(x, s, ac - 1, av + 1, &rv);
    }
}

// Travels as the third atom of a queued call. The first two kinds both show the patcher and differ
// only in whether its views are moved back onto the screen; the third makes and shows nothing.
enum queued_kind { QUEUED_FRONT = 0, QUEUED_FRONTNOCHECK = 1, QUEUED_SELECT = 2 };

// Sends "select" only if the active view of the top window shows this very patcher when the call
// runs. If another patcher has come to the top by then, nothing happens.
void select_step(t_jpatcher *x)
{
    object *view = g_jpatcher_seams.topwindow_activeview();
    if (view && view_patcher(view) == x)
        send_if_understood(view, csym_select);
}

// The low-priority end of queue(). The atoms are the patcher's address, its serial when queued,
// and the kind, and they must stay in step with what queue() writes.
void queued_deferred(void *, symbol *, short ac, atom *av)
{
    if (ac < 3)
        return;
    auto *x = (t_jpatcher *)atom_getobj(av);
    auto serial = (uint64_t)atom_getlong(av + 1);
    long kind = (long)atom_getlong(av + 2);
    // The address alone proves nothing, since a newer patcher may occupy the same memory. Until
    // the serials agree, x serves only as a key for the look-up and must not be dereferenced here.
    if (serial == 0 || jpatcher_live_serial(x) != serial)
        return;   // freed (or replaced) while it waited
    if (kind == QUEUED_SELECT)
        select_step(x);
    else
        jpatcher_vis_imp(x, kind == QUEUED_FRONT ? 1 : 0);
}

// The serial is read now, while the patcher is known to be alive, and compared when the call runs.
// A patcher can therefore be freed in between without anyone having to cancel the call.
void queue(t_jpatcher *x, long kind)
{
    if (!x)
        return;
    atom av[3];
    atom_setobj(av, x);
    atom_setlong(av + 1, (t_atom_long)jpatcher_live_serial(x));
    atom_setlong(av + 2, kind);
    defer_low(nullptr, (method)(void (*)(void))queued_deferred, nullptr, 3, av);
}

// Bit 1 asks for a visible view and bit 2 for one that has a frame; 3 asks for both, and 0 lets
// every view pass. Bit 4 is not tested here: it steers the climb in jpatcher_getview.
bool view_passes(object *v, long flags)
{
    if ((flags & 1) && !object_attr_getlong(v, csym_visible))
        return false;
    if (flags & 2) {
        symbol *sel = psym_getframecomponent_nosearch;
        if (!zgetfn(v, sel))
            return false;
        // The view answers by writing through this pointer. Starting from null makes a view that
        // writes nothing count as having no frame.
        object *frame = nullptr;
        object_method(v, sel, &frame);
        if (!frame)
            return false;
    }
    return true;
}

// Compares class names exactly, so these three classes alone have their stored line counts applied
// before the first showing.
bool is_reflowed_class(t_jbox *b)
{
    symbol *c = object_classname(b);
    return c == csym_newobj || c == csym_comment || c == csym_message;
}

// argv[0] is the word "setfont" itself, so the font name is at 1 and the optional size at 2.
// Without a symbol at 1 the font record is left as it was.
void window_setfont(t_jpatcher *x, long argc, atom *argv)
{
    if (argc < 2 || atom_gettype(argv + 1) != A_SYM)
        return;
    if (!x->p_fontrecord) {
        x->p_fontrecord = (t_jpatcher_fontrecord *)sysmem_newptrclear(sizeof(t_jpatcher_fontrecord));
        if (!x->p_fontrecord)
            return;
        x->p_fontrecord->f_name = csym_emptyname;
        x->p_fontrecord->f_number = -1;
    }
    symbol *f = atom_getsym(argv + 1);
    symbol *name = f;
    long found = 0;
    // This name stands for the patcher's own font when it has one, and skips the font map, so
    // found stays 0.
    if (f == csym_Sans_Serif)
        name = x->p_fontname ? x->p_fontname : f;
    else {
        symbol *mapped = g_jpatcher_seams.fontmap_getmapping(f, &found);
        if (mapped)
            name = mapped;
    }
    long number = g_jpatcher_seams.fontinfo_getnumber(name);
    x->p_fontrecord->f_name = name;
    // A font the look-up reports as found gets -200 whatever its number. Otherwise a number of 12
    // is stored as 12, and a negative one such as -1 becomes -100.
    x->p_fontrecord->f_number = found ? -200 : (number >= 0 ? number : -100);
    // Without a number here the size keeps its earlier value, which is 0 in a record just made.
    if (argc > 2 && is_number(argv + 2))
        x->p_fontrecord->f_size = atom_getfloat(argv + 2);
}

/* "getsize" without a view answers at once through the outlet of the thispatcher handling the message. */
void window_getsize(t_jpatcher *x)
{
    // The symbol's s_thing holds the address of an outlet pointer, not the outlet, hence the extra
    // dereference below. If either level is null, no thispatcher is there to answer through and
    // the request is dropped.
    symbol *hook = psym_g_thispatcher_out;
    if (!hook->s_thing)
        return;
    auto *out = *(t_outlet **)(void *)hook->s_thing;
    if (!out)
        return;
    // The answer is left, top, right, bottom, not width and height. Each value is cut to an
    // integer before adding: x 10.7 with width 100.6 gives left 10 and right 110, although the
    // exact sum is 111.3.
    auto l = (t_atom_long)x->p_defrect.x, t = (t_atom_long)x->p_defrect.y;
    atom av[5];
    atom_setsym(av, csym_size);
    atom_setlong(av + 1, l);
    atom_setlong(av + 2, t);
    atom_setlong(av + 3, l + (t_atom_long)x->p_defrect.width);
    atom_setlong(av + 4, t + (t_atom_long)x->p_defrect.height);
    outlet_anything(out, csym_window, 5, av);
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- making and finding views */

object *jpatcher_makeview(t_jpatcher *x, object *parent)
{
    // The parent is passed only when there is one, so the new view sees one argument or two.
    // jpatcher_vis_imp ignores the returned view and looks in p_views afterwards, so it counts on
    // the view joining that list by itself.
    if (!x)
        return nullptr;
    atom av[2];
    atom_setobj(av, x);
    atom_setobj(av + 1, parent);
    return (object *)object_new_typed(csym_nobox, csym_patcherview, parent ? 2 : 1, av);
}

// Makes a new view on each call and does not look for an existing one. The empty symbol stands
// where jpatcher_makeview would pass a parent object.
object *jpatcher_getboxview(t_jpatcher *x)
{
    if (!x)
        return nullptr;
    atom av[2];
    atom_setobj(av, x);
    atom_setsym(av + 1, csym_emptyname);
    return (object *)object_new_typed(csym_nobox, csym_patcherview, 2, av);
}

long jpatcher_candisplayview(t_jpatcher *x)
{
    // Only a box that shows a patcher inside itself (the embedded patcher box) says so.
    if (!x || !x->p_box || !zgetfn((object *)x->p_box, psym_candisplayview))
        return 0;
    return object_method(x->p_box, psym_candisplayview) ? 1 : 0;
}

// Returns the first view, in list order, that passes the flags. With bit 4 set, a patcher with no
// such view hands the search to its parent: flags 5 finds the nearest visible view going outwards.
// MAX_DEPTH ends the walk even if the parent chain were circular.
object *jpatcher_getview(t_jpatcher *x, long flags)
{
    for (int depth = 0; x && depth < MAX_DEPTH; depth++) {
        for (void *v : jpatcher_listitems(x->p_views))
            if (view_passes((object *)v, flags))
                return (object *)v;
        if (!(flags & 4))
            break;
        x = jpatcher_getparentpatcher(x);
    }
    return nullptr;
}

void jpatcher_view_begineditbox(object *view, t_jbox *b)
{
    if (!view || !b)
        return;
    atom a;
    atom_setobj(&a, b);
    object_method_typed(view, csym_begineditbox, 1, &a, nullptr);
}

void jpatcher_view_seteditboxhighlightedregion(object *view, long start, long end)
{
    if (!view)
        return;
    atom av[2];
    atom_setlong(av, start);
    atom_setlong(av + 1, end);
    object_method_typed(view, csym_seteditboxhighlightedregion, 2, av, nullptr);
}

void jpatcher_view_seteditboxcaretposition(object *view, long position)
{
    if (!view)
        return;
    atom a;
    atom_setlong(&a, position);
    object_method_typed(view, csym_seteditboxcaretposition, 1, &a, nullptr);
}

object *jpatcher_get_firstview(t_jpatcher *x)
{
    return first_view(x);
}

// Counts from 0: with two views, 0 and 1 are valid, while 2 and -1 give null. An index stays good
// only until the list of views changes.
object *jpatcher_getnthview(t_jpatcher *x, long index)
{
    if (!x || !x->p_views || index < 0 || index >= (long)linklist_getsize(x->p_views))
        return nullptr;
    return (object *)linklist_getindex(x->p_views, index);
}

/* ---------------------------------------------------------------- showing */

object *jpatcher_vis_imp(t_jpatcher *x, long moveonscreen)
{
    // Returns the first view, or null when x is null or a replayed message closed the patcher.
    // After a null, the caller must not touch x.
    if (!x)
        return nullptr;
    // 1. A window of its own, unless a view already has one.
    long owning = 0;
    for (void *v : jpatcher_listitems(x->p_views))
        if (object_attr_getlong(v, psym_viewownswindow))
            owning++;
    // Views inside a box do not count, so a patcher seen so far only in its box still gets a
    // window of its own.
    if (!owning)
        jpatcher_makeview(x, nullptr);
    // 2. What waited for a view. The list is taken first: a message that still finds no view waits again.
    if (t_linklist *pending = x->p_vismessages) {
        x->p_vismessages = nullptr;
        // A replayed message can free x, so the serial is noted first and compared after each
        // entry. Once it differs, x is not touched again. The pending list is already detached
        // from the patcher, so freeing it on that path frees nothing twice.
        uint64_t serial = jpatcher_live_serial(x);
        for (void *entry : jpatcher_listitems(pending)) {
            replay(x, (t_atomarray *)entry);
            if (jpatcher_live_serial(x) != serial) {
                object_free(pending);   // a replayed message closed the patcher
                return nullptr;
            }
        }
        object_free(pending);
    }
    // 3. On screen.
    if (moveonscreen)
        for (void *v : jpatcher_listitems(x->p_views))
            if (jpatcher_inlist(x->p_views, v))
                send_if_understood((object *)v, csym_moveifoffdisplay);
    // 4, 5.
    jpatcher_patchernotify(x, csym_vis);
    // Only a patcher without a parent is added; subpatchers are written into the workspace entry
    // of their top-level patcher.
    if (!x->p_workspacedisabled && !jpatcher_getparentpatcher(x))
        g_jpatcher_seams.workspace_add(x);
    return first_view(x);
}

void jpatcher_vis(t_jpatcher *x)
{
    jpatcher_vis_imp(x, 1);
}

void jpatcher_vis_unlocked(t_jpatcher *x)
{
    if (!x)
        return;
    // jpatcher_vis reports nothing back, so comparing serials is the way to learn whether the
    // patcher outlived the showing.
    const uint64_t serial = jpatcher_live_serial(x);
    jpatcher_vis(x);
    if (jpatcher_live_serial(x) != serial)
        return;   // a message replayed by the showing closed it
    // The patcher's own lock flag stays as made; the lock that editing follows is each view's.
    for (void *v : jpatcher_listitems(x->p_views))
        if (jpatcher_inlist(x->p_views, v))
            object_attr_setlong((object *)v, csym_locked, 0);
}

void jpatcher_ownervis(t_jpatcher *x, object *owner)
{
    if (!x)
        return;
    // The owner is put in place before the showing, so that the messages replayed there already
    // meet a view that has its owner.
    if (object *v = first_view(x))
        object_attr_setobj(v, csym_owner, owner);
    else
        jpatcher_makeview(x, owner);
    jpatcher_vis_imp(x, 1);
}

// Returns before anything is shown, since the work waits in the low-priority queue. Code that
// needs the view at once has to call jpatcher_vis or jpatcher_vis_imp.
void jpatcher_front(t_jpatcher *x)
{
    queue(x, QUEUED_FRONT);
}

void jpatcher_frontnocheck(t_jpatcher *x)
{
    queue(x, QUEUED_FRONTNOCHECK);
}

void jpatcher_select(t_jpatcher *x)
{
    queue(x, QUEUED_SELECT);
}

/* ---------------------------------------------------------------- presentation and zoom */

long jpatcher_getpresentation(t_jpatcher *x)
{
    if (!x)
        return 0;
    // Once a view exists its own state is the answer, and the patcher's field counts only while
    // there is none. The zoom functions below follow the same rule.
    if (object *v = first_view(x))
        return object_attr_getlong(v, csym_presentation) ? 1 : 0;
    return x->p_presentation ? 1 : 0;
}

void jpatcher_setpresentation(t_jpatcher *x, long flag)
{
    if (!x)
        return;
    if (!first_view(x)) {
        x->p_presentation = flag ? 1 : 0;
        return;
    }
    // All views get the flag, but p_presentation is left alone, so it can differ from what the
    // views show.
    for (void *v : jpatcher_listitems(x->p_views))
        object_attr_setlong(v, csym_presentation, flag);
}

double jpatcher_getzoomfactor(t_jpatcher *x)
{
    if (!x)
        return 0;
    if (object *v = first_view(x))
        return object_attr_getfloat(v, csym_zoomfactor);
    return x->p_zoomfactor;
}

void jpatcher_setzoomfactor(t_jpatcher *x, double factor)
{
    if (!x)
        return;
    if (!first_view(x)) {
        x->p_zoomfactor = factor;
        return;
    }
    for (void *v : jpatcher_listitems(x->p_views))
        object_attr_setfloat(v, csym_zoomfactor, factor);
}

/* ---------------------------------------------------------------- messages for the views */

void jpatcher_selectbox(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv)
        return;
    t_jbox *b = jpatcher_boxfromatom(x, argv);
    if (!b)
        return;
    if (object *v = first_view(x)) {
        // Editing has to begin first, because the highlighted region set next belongs to the box
        // being edited.
        jpatcher_view_begineditbox(v, b);
        jpatcher_view_seteditboxhighlightedregion(v, 0, -1);
        return;
    }
    // A moniker names the box even when it is made again before the view comes.
    object *moniker = (object *)jpatcher_monikerforobject(x, (object *)b);
    if (!moniker)
        return;
    atom a;
    atom_setobj(&a, moniker);
    // The true hands the moniker to the entry, which frees it after the replay, or at once if the
    // list is full. On replay, the moniker goes through jpatcher_boxfromatom like any other
    // argument.
    append_pending(x, csym_selectbox, 1, &a, true);
}

t_plixerr jpatcher_view(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv)
        return -1;
    // The leading number is optional: the atoms 1, zoomfactor, 2. go to the second view, and
    // zoomfactor, 2. alone go to all views. A negative number is skipped and also means all views.
    long i = 0, index = -1;
    if (atom_gettype(argv) == A_LONG) {
        index = (long)atom_getlong(argv);
        i = 1;
    }
    if (i >= argc || atom_gettype(argv + i) != A_SYM)
        return -1;   // no selector: nothing to send
    symbol *sel = atom_getsym(argv + i);
    long ac = argc - i - 1;
    atom *av = argv + i + 1;
    atom rv;
    if (index >= 0) {
        object *v = jpatcher_getnthview(x, index);
        return v ? object_method_typed(v, sel, ac, av, &rv) : -1;
    }
    // Stays -1 when the patcher has no views. With several, the result of the last one reached is
    // returned, so an earlier error can be hidden by a later success.
    t_plixerr err = -1;
    // The loop runs over a copy of the list, and the membership test passes over a view that an
    // earlier view's handling of the message has closed.
    for (void *v : jpatcher_listitems(x->p_views))
        if (jpatcher_inlist(x->p_views, v))
            err = object_method_typed(v, sel, ac, av, &rv);
    return err;
}

void jpatcher_window(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv || atom_gettype(argv) != A_SYM)
        return;
    symbol *w = atom_getsym(argv);
    // This and "setfont" change the patcher's own fields, so they take effect at once with or
    // without a view and never wait in the list.
    if (w == csym_linecount) {
        if (argc > 1 && is_number(argv + 1))
            x->p_linecount = atom_getlong(argv + 1);
        return;
    }
    if (w == csym_setfont) {
        window_setfont(x, argc, argv);
        return;
    }
    if (object *v = first_view(x)) {
        // Both bytes of p_windowmessage are raised while a visible view handles "exec". Afterwards
        // byte 1 returns to its earlier value and byte 0 to 0, unless the patcher has gone.
        const bool exec = w == csym_exec && object_attr_getlong(v, csym_visible);
        const char saved = x->p_windowmessage[1];
        if (exec)
            x->p_windowmessage[0] = x->p_windowmessage[1] = 1;
        uint64_t serial = jpatcher_live_serial(x);
        atom rv;
        object_method_typed(v, csym_window, argc, argv, &rv);
        if (exec && jpatcher_live_serial(x) == serial) {   // the window may have closed the patcher
            x->p_windowmessage[1] = saved;
            x->p_windowmessage[0] = 0;
        }
        return;
    }
    // A size request needs its answer now, so it is served from the stored rectangle and not kept
    // for later.
    if (w == csym_getsize) {
        window_getsize(x);
        return;
    }
    append_pending(x, csym_window, argc, argv, false);
    // The word is looked for anywhere in the message, so "flags nogrow" matches too. The bars are
    // turned off now, and the message still waits for the window.
    if (x->p_legacycreation)
        for (long i = 0; i < argc; i++)
            if (atom_gettype(argv + i) == A_SYM && atom_getsym(argv + i) == csym_nogrow) {
                x->p_toolbarvisible = 0;
                x->p_statusbarvisible = 0;
                break;
            }
}

// Does not look for a view: even when one exists, the message waits for the next showing.
// jpatcher_window, by contrast, passes its message straight to an existing view.
void jpatcher_appendvismessage(t_jpatcher *x, symbol *s, long argc, atom *argv)
{
    append_pending(x, s, argc, argv, false);
}

void jpatcher_dodispose(t_jpatcher *x)
{
    if (!x)
        return;
    // For a patcher in a box, the box is the object to free, so that none is left pointing at a
    // freed patcher. Either way, x must not be used afterwards.
    if (x->p_box)
        object_free(x->p_box);
    else
        object_free(x);
}

/* ---------------------------------------------------------------- names and windows */

symbol *jpatcher_uniqueglobalpatchername(t_jpatcher *x, symbol *name)
{
    if (!name)
        return nullptr;
    std::string base(name->s_name);
    // The limit applies to the base only; a suffix added later can make the whole name longer.
    if (base.size() > GLOBALNAME_MAX)
        base.resize(GLOBALNAME_MAX);
    auto *table = (t_hashtab *)object_findregistered(csym_nobox, psym___pattr_marker_tab);
    symbol *candidate = gensym(base.c_str());
    // If another patcher holds "foo", the loop tries "foo[1]", then "foo[2]", and stops at the
    // first name that is free or already held by x, so a patcher keeps its own name when asked
    // again. Without a table the base name is returned unchecked.
    for (long k = 1; table; k++) {
        object *holder = nullptr;
        if (hashtab_lookup(table, candidate, &holder) != 0 || !holder || holder == (object *)x)
            break;
        std::string next = base + "[" + std::to_string(k) + "]";
        candidate = gensym(next.c_str());
    }
    return candidate;
}

t_jpatcher *jpatcher_windowalreadyopen(symbol *filename, short path)
{
    if (!filename)
        return nullptr;
    long n = g_jpatcher_seams.window_count();
    for (long i = 0; i < n; i++) {
        t_jpatcher *p = view_patcher(g_jpatcher_seams.window_viewat(i));
        // Only patchers outside any box can match. Names are interned symbols, so comparing
        // pointers compares the text, and a path of 0 accepts the file from whichever folder it
        // came.
        if (p && !p->p_box && p->p_filename == filename && (path == 0 || p->p_path == path))
            return p;
    }
    return nullptr;
}

symbol *jpatcher_get_windowtitle(t_jpatcher *x, long *usedtitle)
{
    // Written before the null test, so the caller can read it after any outcome. It becomes 1 only
    // when the title is used, not when the name stands in for it.
    if (usedtitle)
        *usedtitle = 0;
    if (!x)
        return csym_emptyname;
    if (named(x->p_title)) {
        if (usedtitle)
            *usedtitle = 1;
        return x->p_title;
    }
    return named(x->p_name) ? x->p_name : csym_emptyname;
}

/* ---------------------------------------------------------------- before the first showing */

void jpatcher_update_box_before_vis(t_jbox *b)
{
    if (!b || !(b->b_state & JBOX_STATE_DEFERMEASURE))
        return;
    // The flag is cleared before measuring, so each box is measured once and a second call returns
    // at the top.
    b->b_state = (unsigned char)(b->b_state & ~JBOX_STATE_DEFERMEASURE);
    t_jbox_textinfo info = {0, 1, 1};   // a box read with the usual counts keeps no record
    object *record = nullptr;
    if (object_obex_lookup(b, psym_boxtextinfo, &record) == 0 && record) {
        info = *(t_jbox_textinfo *)record;
        // The contents are copied and the record is taken off the box before its memory is freed;
        // otherwise the box would still hold a pointer to freed memory.
        object_obex_chuck(b, psym_boxtextinfo);
        sysmem_freeptr(record);
    }
    if (info.fixwidth)
        jbox_bfixwidth(b, 0, nullptr);
    if (is_reflowed_class(b)) {
        // The two rectangles have separate line counts. A box that grows both ways skips the
        // first, and a box not in the presentation skips the second.
        if (info.linecount > 0 && !b->b_growboth)
            jbox_reline(b, csym_patching_rect, (long)info.linecount);
        if (info.presentation_linecount > 0 && b->b_presentation)
            jbox_reline(b, csym_presentation_rect, (long)info.presentation_linecount);
    }
    jbox_validaterects(b);
}

void jpatcher_update_boxes_before_vis(t_jpatcher *x)
{
    if (!x)
        return;
    // Measuring one box may remove others, so the loop uses a copy of the list and checks that
    // each box still belongs to the patcher.
    for (void *b : jpatcher_listitems(x->p_boxes))
        if (jpatcher_hasbox(x, b))
            jpatcher_update_box_before_vis((t_jbox *)b);
}

char jpatcher_get_dontshowsubpatcher(void)
{
    return s_dontshowsubpatcher;
}

void jpatcher_set_dontshowsubpatcher(char flag)
{
    s_dontshowsubpatcher = flag;
}

/* ---------------------------------------------------------------- tinging */

struct _linklist *jpatcher_checktinge(t_jpatcher *x, object *view, long index, long count, long keep)
{
    if (!x || !view)
        return nullptr;
    std::vector<void *> views = jpatcher_listitems(x->p_views);
    // Reduced to 0 or 1 so that the comparison below is between modes and not between raw
    // attribute values.
    const t_atom_long mode = object_attr_getlong(view, csym_presentation) ? 1 : 0;
    std::vector<object *> candidates;
    // count limits how many list positions are looked at: with 2, only the views at 0 and 1 can
    // become candidates.
    for (size_t j = 0; j < views.size() && (long)j < count; j++) {
        auto *v = (object *)views[j];
        if ((long)j == index || v == view || object_attr_getlong(v, csym_locked))
            continue;
        // Only an unlocked view in the other mode is tinged: a selection made in presentation
        // shows up in patching views, and the other way round.
        if ((object_attr_getlong(v, csym_presentation) ? 1 : 0) != mode)
            candidates.push_back(v);
    }
    // Leaves before the selection is fetched, as that yields memory which must then be freed on
    // every path.
    if (candidates.empty())
        return nullptr;
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(view, csym_selectedboxes, &ac, &av) != 0 || ac <= 0 || !av) {
        if (av)
            sysmem_freeptr(av);
        return nullptr;   // an empty selection tinges nothing
    }
    // Stays null when keep is 0, although the views are still tinged, so a null result does not
    // mean that nothing was done.
    t_linklist *kept = nullptr;
    if (keep) {
        kept = linklist_new();
        if (kept)
            linklist_flags(kept, OBJ_FLAG_DATA);
    }
    for (object *v : candidates) {
        if (!zgetfn(v, csym_tinge))
            continue;
        void *answer = object_method(v, csym_tinge, (void *)(t_ptr_int)ac, av, nullptr, nullptr, nullptr,
                                     (void *)(t_ptr_int)keep);
        if (kept) {
            // Entries come in pairs, a view and then its answer, so two tinged views give four
            // entries. A view without the message adds neither. The list passes to the caller.
            linklist_append(kept, v);
            linklist_append(kept, answer);
        }
    }
    sysmem_freeptr(av);
    return kept;
}

} // extern "C"
