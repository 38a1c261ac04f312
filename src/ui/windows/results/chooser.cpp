/*
** The "chooser" box and its drag class "chooserdrag" (see chooser.h).
** Invariants: the shared record (items, pending view work, drag objects) is made with the box and deleted
** with it; the view queue element is the only way a change reaches the model from another thread, and one
** run of it rebuilds the rows once, then applies the latest pending selection, then redraws; the selection
** guard is set only around the box's own selection of a row on the main thread.
*/
#include "ui/windows/results/chooser.h"

#include "browser/browser_seams.h"
#include "browser/chooser/chooseritems.h"
#include "browser/collections/collection.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/kinds/kinds.h"
#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/paths/jpath.h"
#include "graphics/text/jtextlayout.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/saturate.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/clock.h"
#include "patcher/patcher_editing.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/boxlayer.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Upper bound on the rows one multiple-selection output takes from the view. The list lengths are
// later cast to short for outlet_anything, so this has to stay below 32768.
constexpr long k_maxselected = 1024;
constexpr double k_playinterval = 1000.0 / 30.0;

/* What the box shares between threads, and its C++ members. */
struct ChooserShared {
    ChooserItems items;
    // Set by chooser_changed once the items differ from the view's rows, and cleared by
    // chooser_rebuildrows. Main-thread code that depends on row ids tests it first and rebuilds on
    // the spot instead of waiting for the queue.
    std::atomic<bool> rebuild{false};
    std::atomic<bool> redraw{false};
    // -1 means nothing is pending. A second choice made before the queue runs overwrites the
    // first, so one selection is applied, not a series.
    std::atomic<long> pendingselect{-1};
    std::atomic<long> rebuilds{0};
    std::atomic<long> current{0};   // the last chosen index, set by messages on any thread and by the views
    // Keyed by row index, not by text: an object is reused for whatever item stands at that index
    // when the row is next asked for.
    std::map<long, object *> drags; // drag objects made for rows (main thread), freed with the box
    ChooserSourceSettings sources;  // the source attributes' values (set on the setting thread)
};

// The memory comes from object_alloc, which runs no C++ constructors, so members with constructors
// sit behind sh and are made with new. The box record b has to stay first, because a t_chooser
// pointer is cast to object and back throughout.
typedef struct _chooser {
    t_jbox b;
    char useselectioncolor;
    t_jrgba bgcolor, stripecolor, textcolor, selectioncolor;
    // Numbered from the left: 0 index and 1 item for a message or single click, 2 index and 3 item
    // for a double click, 4 the line to a preview player, 5 counts and other reports.
    void *outlets[6];
    t_jdataview *model;
    ChooserShared *sh;
    long margin;
    // The margin in use: the attribute's value, or one derived from the font when the attribute is
    // 0 (see chooser_setmargin).
    long effmargin;
    long headerheight;
    symbol *headerlabel;
    char enabledrag;
    // Nonzero while the box itself selects a row; chooser_selectedrow and chooser_doubleclick then
    // return without output.
    char guard;
    char recomputemargin;
    // sources
    char autopopulate, showdotfiles, factorycontent;
    symbol *prefix;
    // 0 means that no folder was resolved. Code that asks whether there is a prefix tests this
    // field, because prefix may hold a name that led to no folder.
    short prefixpath;
    // 0 joins folder and item into one symbol, 1 sends the folder as the message name with the
    // item as its argument, 2 sends the item alone. Mode 1 is kept from coexisting with
    // multiselect by both attribute setters.
    long prefixmode;
    symbol *collection;
    long depth;
    long ntypes;
    t_fourcc types[CHOOSER_MAXTYPES];
    symbol *filekind;
    symbol *filtertext;
    // preview
    char preview;
    char playstate;
    // Set by chooser_link from the player's class: 1 for the gmr.movie classes, 2 for movie and
    // imovie, 3 for anything else. Only kind 1 has its play state polled by the clock from
    // chooser_followplayer.
    char playerkind;
    double progress;
    // The item last started in the player, kept while paused or stopped so that its row still
    // shows the progress ring; -1 after a play request outside the list.
    long previewindex;
    object *player;
    t_clock *previewclock;
    t_qelem *previewqelem;
    symbol *openmsg;
    double rowheight;
    char multiselect;
    t_qelem *viewq;
    t_qelem *populateq; // a gathering asked for off the main thread runs here (freed, and so unset, with the box)
} t_chooser;

// Handed to the view as a row's drag object. It stores an index and its box rather than a name, so
// the name is worked out when it is asked for.
typedef struct _chooserdrag {
    object ob;
    long index;
    t_chooser *owner;
    symbol *dragrole;
} t_chooserdrag;

plixclass *s_chooser_class;
plixclass *s_chooserdrag_class;
// Number of names last written to the collection menu. The refresh rewrites the menu when the
// count differs, and -1 makes the first refresh write it even when there are no names.
long s_collection_count = -1;
long s_filekind_count = -1;

symbol *chooser_listcol()
{
    return gensym("list");
}
// Ids are the index plus one because the view's selection array ends at a null pointer: row 0
// travels as 1, and an id of 0 would cut the list short.
void *chooser_rowof(long index)
{
    return reinterpret_cast<void *>((t_ptr_int)(index + 1));
}
long chooser_indexof(void *rowid)
{
    return (long)reinterpret_cast<t_ptr_int>(rowid) - 1;
}
bool chooser_onmain()
{
    return systhread_ismainthread() != 0;
}

/* ---- View work: the rows, the pending selection and the redraw, run on the main queue ---- */

void chooser_rebuildrows(t_chooser *x)
{
    assert(chooser_onmain());
    // The flag is cleared before the count is read. A change that lands during the rebuild sets it
    // again and queues another run; clearing it at the end would lose that change.
    x->sh->rebuild.store(false);
    const long n = x->sh->items.count(); // the lock is let go before the model is called
    jdataview_clear(x->model);
    if (n > 0) {
        std::vector<void *> ids((size_t)n);
        for (long i = 0; i < n; ++i)
            ids[(size_t)i] = chooser_rowof(i);
        jdataview_addrows(x->model, n, ids.data());
    }
    // Ids are only positions, so after an edit the same id can stand for different text. The
    // explicit redraw makes cells whose id did not change show the new text.
    jdataview_redrawcolumn(x->model, chooser_listcol());
    x->sh->rebuilds.fetch_add(1);
}

void chooser_selectinview(t_chooser *x, long index)
{
    assert(chooser_onmain());
    // A change made before the choice may not have reached the rows yet: rows first, then the selection.
    if (x->sh->rebuild.load())
        chooser_rebuildrows(x);
    // The range is tested again here because a choice from another thread waits in the queue, and
    // items may have been removed since chooser_doset accepted it.
    if (index < 0 || index >= x->sh->items.count())
        return;
    // The view may report the selection back through "selectedrow". Without the guard a plain
    // "set" would produce output, and an "int" would produce it twice.
    x->guard = 1;
    jdataview_selectcell(x->model, chooser_listcol(), chooser_rowof(index));
    x->guard = 0;
}

// Runs from viewq, and directly from chooser_flush. Rows come before the selection because the
// selection is addressed by row id and a rebuild replaces the rows.
void chooser_viewwork(t_chooser *x)
{
    if (x->sh->rebuild.load())
        chooser_rebuildrows(x);
    // Taking the value and leaving -1 is one atomic step, so an index stored just afterwards
    // survives for the next run.
    const long sel = x->sh->pendingselect.exchange(-1);
    if (sel >= 0)
        chooser_selectinview(x, sel);
    if (x->sh->redraw.exchange(false)) {
        jdataview_redrawcolumn(x->model, chooser_listcol());
        jbox_redraw(&x->b);
    }
}

// Call this after the items were edited, not before: the run it queues may start at once on the
// main thread. Several edits before that run cost a single rebuild.
void chooser_changed(t_chooser *x)
{
    x->sh->rebuild.store(true);
    qelem_set(x->viewq);
}

void chooser_redrawlater(t_chooser *x)
{
    x->sh->redraw.store(true);
    qelem_set(x->viewq);
}

/* ---- Items going out ---- */

bool chooser_hasprefix(const t_chooser *x)
{
    return x->prefixpath != 0;
}

/* The item symbol of a multiple selection or a drag. */
symbol *chooser_getitem(t_chooser *x, long index, bool force)
{
    std::string text;
    if (!x->sh->items.get(index, text))
        return nullptr;
    // With force the folder is put in front whatever the prefix mode, as drags and the player need
    // a full name. Without it only mode 0 does so, and the plain text is returned in the other
    // modes.
    if (chooser_hasprefix(x) && (force || x->prefixmode == 0))
        return gensym(chooseritems_fullpath(x->prefixpath, text).c_str());
    return gensym(text.c_str());
}

// Sends the choice to the outlet pair for a single or a double click. In single selection the item
// given by index goes out; in multiple selection on the main thread the index is ignored and the
// view's whole selection is sent.
void chooser_out(t_chooser *x, long index, bool doubleclick)
{
    void *itemout = x->outlets[doubleclick ? 3 : 1];
    void *indexout = x->outlets[doubleclick ? 2 : 0];
    if (!x->multiselect) {
        std::string text;
        if (!x->sh->items.get(index, text))
            return;
        // An item without a resolved folder is sent bare even in modes 0 and 1. With folder
        // "/samples/" and item "kick.wav", mode 0 sends "/samples/kick.wav", mode 1 sends
        // "/samples/ kick.wav" as a message with one argument, and mode 2 sends "kick.wav".
        if (!chooser_hasprefix(x) || x->prefixmode == 2) {
            outlet_anything((t_outlet *)itemout, gensym(text.c_str()), 0, nullptr);
        } else if (x->prefixmode == 0) {
            outlet_anything((t_outlet *)itemout, gensym(chooseritems_fullpath(x->prefixpath, text).c_str()), 0,
                            nullptr);
        } else {
            atom a;
            atom_setsym(&a, gensym(text.c_str()));
            // The prefix as resolved: the folder's full path name with its separator.
            outlet_anything((t_outlet *)itemout, x->prefix, 1, &a);
        }
        // The index leaves after the item, right outlet before left, so whatever the index
        // triggers already has the item.
        outlet_int((t_outlet *)indexout, index);
        return;
    }
    // Several rows: the view's selection, which only the main thread reads; a message choice off the main
    // thread selects its one row alone, so that row is the selection.
    std::vector<long> rows;
    if (chooser_onmain()) {
        // Waiting edits are brought into the view first, so that the ids read below are positions
        // in the current items.
        if (x->sh->rebuild.load())
            chooser_rebuildrows(x);
        // The array ends with a null and belongs to the caller, hence the free after the loop. Ids
        // 1 and 3 become rows 0 and 2.
        if (void **sel = jdataview_getselectedrows(x->model)) {
            for (long i = 0; sel[i] && (long)rows.size() < k_maxselected; ++i)
                rows.push_back(chooser_indexof(sel[i]));
            sysmem_freeptr(sel);
        }
    } else {
        rows.push_back(index);
    }
    if (rows.empty())
        return;
    std::vector<atom> items, indices;
    for (long r : rows) {
        // A row whose item has gone is left out of both lists, which keeps the nth item and the
        // nth index paired.
        symbol *s = chooser_getitem(x, r, false);
        if (!s)
            continue;
        atom a;
        atom_setsym(&a, s);
        items.push_back(a);
        atom_setlong(&a, r);
        indices.push_back(a);
    }
    if (items.empty())
        return;
    // As in single selection, items go out before indices.
    outlet_anything((t_outlet *)itemout, gensym("selecteditems"), (short)items.size(), items.data());
    outlet_anything((t_outlet *)indexout, gensym("selectedindices"), (short)indices.size(), indices.data());
}

/* Selects without output; whether the index was in range. */
bool chooser_doset(t_chooser *x, long index)
{
    // An index outside the list changes nothing: the current item, the view and the observers are
    // left alone. On an empty list this refuses every index.
    if (index < 0 || index >= x->sh->items.count())
        return false;
    // Stored before the notification, so an observer that answers by asking for the value gets the
    // new one.
    x->sh->current = index;
    object_notify(x, gensym("modified"), nullptr);
    // On the main thread the row is selected at once, because chooser_int calls chooser_out next
    // and in multiple selection that reads the view. Elsewhere the index is left for viewq, as the
    // view may be touched on the main thread only.
    if (chooser_onmain()) {
        chooser_selectinview(x, index);
    } else {
        x->sh->pendingselect.store(index);
        qelem_set(x->viewq);
    }
    chooser_redrawlater(x);
    return true;
}

/* ---- Messages ---- */

void chooser_int(t_chooser *x, t_atom_long n)
{
    // Clamped before the cast because long can be 32 bits wide: 4294967296 would otherwise wrap to
    // 0 and pick the first item. Negative values become -1, which chooser_doset refuses.
    const long index = n < 0 ? -1 : (n > 0x7fffffffL ? 0x7fffffffL : (long)n);
    if (chooser_doset(x, index))
        chooser_out(x, index, false);
}

void chooser_float(t_chooser *x, double f)
{
    chooser_int(x, plix_trunc_to_long(f));
}

void chooser_bang(t_chooser *x)
{
    // Read once into a local, because another thread may change it between the range test and the
    // output. The selection is not touched; the last choice is only sent again, and nothing is
    // sent if the list has shrunk below it.
    const long current = x->sh->current;
    if (current >= 0 && current < x->sh->items.count())
        chooser_out(x, current, false);
}

void chooser_set(t_chooser *x, t_atom_long n)
{
    // Clamped as in chooser_int, but without output.
    chooser_doset(x, n < 0 ? -1 : (n > 0x7fffffffL ? 0x7fffffffL : (long)n));
}

void chooser_setnext(t_chooser *x)
{
    // There is no wrap-around: with 5 items and current 4, the request for 5 is refused and
    // current stays 4. Stepping back from 0 asks for -1 and is refused likewise.
    chooser_doset(x, x->sh->current + 1);
}
void chooser_setprev(t_chooser *x)
{
    chooser_doset(x, x->sh->current - 1);
}

void chooser_next(t_chooser *x)
{
    // Output follows only a real step, so repeated "next" at the end of the list is silent.
    if (chooser_doset(x, x->sh->current + 1))
        chooser_out(x, x->sh->current, false);
}

void chooser_prev(t_chooser *x)
{
    if (chooser_doset(x, x->sh->current - 1))
        chooser_out(x, x->sh->current, false);
}

void chooser_anything(t_chooser *x, symbol *s, long ac, atom *av)
{
    // The message name and its arguments are joined by spaces into the text to look for: name
    // "kick" with arguments "drum" and "2" looks for "kick drum 2". Text that matches no item is
    // ignored without an error.
    std::string text = s ? s->s_name : "";
    if (ac > 0)
        text += " " + chooseritems_text(ac, av);
    const long index = x->sh->items.find(text);
    if (index >= 0)
        chooser_int(x, index);
}

void chooser_clear(t_chooser *x)
{
    x->sh->items.clear();
    chooser_changed(x);
}

void chooser_append(t_chooser *x, symbol *, long ac, atom *av)
{
    x->sh->items.append(chooseritems_text(ac, av));
    chooser_changed(x);
}

void chooser_insert(t_chooser *x, symbol *, long ac, atom *av)
{
    // The first atom is the position and the rest form the item's text, so fewer than two atoms
    // give nothing to insert.
    if (ac < 2 || !av)
        return;
    x->sh->items.insert((long)plix_trunc_to_long(atom_getfloat(av)), chooseritems_text(ac - 1, av + 1));
    chooser_changed(x);
}

void chooser_delete(t_chooser *x, symbol *, long ac, atom *av)
{
    // All indices are gathered and removed in one call because they refer to the list as it stands
    // now. Removing 1 and then 3 separately would take the wrong item, as the old item 3 has moved
    // to 2.
    std::vector<long> indices;
    for (long i = 0; i < ac && av; ++i) {
        const t_atom_long n = atom_getlong(av + i);
        // The test comes before the cast to long, so an oversized number is dropped instead of
        // wrapping onto a valid index.
        if (n >= 0 && n <= 0x7fffffffL)
            indices.push_back((long)n);
    }
    if (x->sh->items.remove(indices))
        chooser_changed(x);
}

void chooser_sort(t_chooser *x, t_atom_long direction)
{
    // Any positive number gives 1; zero and negative numbers give 0.
    x->sh->items.sort(direction > 0 ? 1 : 0);
    chooser_changed(x);
}

void chooser_count(t_chooser *x)
{
    atom a;
    atom_setlong(&a, x->sh->items.count());
    outlet_anything((t_outlet *)x->outlets[5], gensym("count"), 1, &a);
}

void chooser_preset(t_chooser *x)
{
    g_browser_presetseams.preset_int((object *)x, x->sh->current);
}

/* ---- The preview ---- */

void chooser_doplay(t_chooser *x, long index, bool start)
{
    // Starting opens the item, switches looping off and then toggles the player; stopping only
    // toggles it. The toggle makes it the caller's duty to ask for a stop only while playing.
    // Without a linked player the request leaves no trace.
    if (!x->player)
        return;
    if (start)
        x->previewindex = index;
    x->playstate = start ? 1 : 0;
    if (index >= 0 && index < x->sh->items.count()) {
        if (start) {
            // Zeroed for the new item; chooser_click reads nonzero progress as a preview that is
            // under way and can be resumed.
            x->progress = 0;
            // The player gets the same full name that output and drag use.
            symbol *full = chooser_getitem(x, index, true);
            atom a;
            atom_setsym(&a, full ? full : csym_emptyname);
            object_method_typed(x->player, x->openmsg, 1, &a, nullptr);
            atom z;
            atom_setlong(&z, 0);
            object_method_typed(x->player, gensym("loop"), 1, &z, nullptr);
        }
        object_method_typed(x->player, gensym("toggleplay"), 0, nullptr, nullptr);
        chooser_redrawlater(x);
    } else {
        // An index outside the list leaves no previewed item, and with -1 here chooser_stop has
        // nothing to act on.
        x->previewindex = -1;
        x->playstate = 0;
    }
}

void chooser_play(t_chooser *x, t_atom_long index)
{
    // Negative indices become -1 and take the out-of-range branch of chooser_doplay; very large
    // ones are cut so that the cast to long cannot wrap.
    chooser_doplay(x, (long)std::clamp<t_atom_long>(index, -1, 0x7fffffffL), true);
}

void chooser_stop(t_chooser *x)
{
    // The player is told to stop by "toggleplay", which would start an idle one, so a stop is
    // passed on only while playstate is set.
    if (x->playstate && x->previewindex != -1)
        chooser_doplay(x, x->previewindex, false);
}

void chooser_progress(t_chooser *x, double p)
{
    x->progress = p;
    chooser_redrawlater(x);
}

// Brings playstate and progress in line with what the player reports, and redraws if either
// differs. It is reached from the player's "update" notification and from the polling queue
// element.
void chooser_followplayer(t_chooser *x, object *sender)
{
    if (!sender)
        return;
    // All three start at 0, so a player that fills in nothing is taken as stopped at position 0.
    long state = 0, third = 0;
    double position = 0;
    object_method(sender, gensym("getplaystate"), &state, &position, &third);
    bool changed = false;
    // The reported state is reduced to 0 or 1 before the comparison, so a player answering 2 does
    // not look like a change on each call.
    if ((char)(state != 0) != x->playstate) {
        x->playstate = state != 0 ? 1 : 0;
        // The clock runs only for this kind, starting when play begins and ending when it stops.
        if (x->playerkind == 1) {
            if (x->playstate)
                clock_fdelay(x->previewclock, k_playinterval);
            else
                clock_unset(x->previewclock);
        }
        if (!x->playstate)
            qelem_unset(x->previewqelem);
        changed = true;
    }
    if (position != x->progress) {
        x->progress = position;
        changed = true;
    }
    if (changed)
        chooser_redrawlater(x);
}

// The clock can fire outside the main thread, so it only sets the queue element and leaves talking
// to the player to that. It rearms itself, about 33 ms ahead while playing and 200 ms otherwise,
// until chooser_followplayer, chooser_unlink or chooser_free ends it.
void chooser_previewtick(t_chooser *x)
{
    qelem_set(x->previewqelem);
    clock_fdelay(x->previewclock, x->playstate ? k_playinterval : 200.0);
}

void chooser_previewqelem(t_chooser *x)
{
    // A run queued earlier can arrive after the player was unlinked.
    if (!x->player)
        return;
    chooser_followplayer(x, x->player);
    // The state is refreshed first, so a player that has just stopped gets no bang. One whose
    // "automatic" is 0 is banged on each run while it plays.
    if (x->playstate && object_attr_getlong(x->player, gensym("automatic")) == 0)
        object_method_typed(x->player, gensym("bang"), 0, nullptr, nullptr);
}

// With freed set the player is already going away, so it is forgotten without a detach. Otherwise
// the timers are stopped and the box stops listening before the pointer is dropped.
void chooser_unlink(t_chooser *x, bool freed)
{
    if (!x->player)
        return;
    if (!freed) {
        clock_unset(x->previewclock);
        qelem_unset(x->previewqelem);
        object_detach_byptr(x, x->player);
    }
    x->player = nullptr;
    x->progress = 0;
    x->playstate = 0;
    if (freed)
        chooser_redrawlater(x);
}

// Makes the sender of "link" the box's player. A second link from the same one is ignored; a
// different one first pushes out the former, so the box is attached to one player at a time.
void chooser_link(t_chooser *x, object *player)
{
    if (!player || player == x->player)
        return;
    if (x->player)
        chooser_unlink(x, false);
    x->player = player;
    // The class decides which message opens a file, "read" for the movie classes and "open" for
    // the rest, and whether the clock polls the player.
    symbol *cls = object_classname(player);
    if (cls == gensym("gmr.movie") || cls == gensym("gmr.movie~")) {
        x->openmsg = gensym("read");
        x->playerkind = 1;
    } else if (cls == gensym("movie") || cls == gensym("imovie")) {
        x->openmsg = gensym("read");
        x->playerkind = 2;
    } else {
        x->openmsg = gensym("open");
        x->playerkind = 3;
    }
    // A player that already has a registry entry keeps its name; only an unregistered one gets a
    // unique name before the box attaches to it.
    symbol *ns = nullptr, *name = nullptr;
    if (object_findregisteredbyptr(&ns, &name, player) != PLIX_ERR_NONE)
        object_register(csym_box, symbol_unique(), player);
    // From here on the player's "update" and "free" notifications reach chooser_notify, which
    // keeps the buttons current and drops the pointer in time.
    object_attach_byptr(x, player);
    chooser_redrawlater(x); // the preview buttons show the player linked
}

bool chooser_isplayer(symbol *cls)
{
    for (const char *n : {"sfplay~", "movie", "imovie", "gmr.movie", "gmr.movie~"})
        if (cls == gensym(n))
            return true;
    return false;
}

t_plixerr chooser_patchlineupdate(t_chooser *x, t_jpatchline *, long kind, object *src, long outletnum, object *dst,
                                  long)
{
    // Only a line from the preview outlet concerns the player. Lines that merely arrive at the
    // box, or that leave other outlets, are passed over.
    if (src != (object *)x || outletnum != 4 || !dst)
        return PLIX_ERR_NONE;
    if (kind == 1 && chooser_isplayer(object_classname(dst))) {
        // The message carries no argument, so the box is placed in the symbol's s_thing for the
        // receiver to find. This has to happen before the message is sent.
        gensym("__controller__")->s_thing = (object *)x;
        object_method(dst, gensym("__controller__"));
        const symbol *cls = object_classname(dst);
        if (cls == gensym("gmr.movie") || cls == gensym("gmr.movie~"))
            qelem_set(x->previewqelem);
    } else if (kind == 0 && dst == x->player) {
        // Matching against the linked player matters because the outlet can have several lines:
        // removing a line to some other object leaves the link alone.
        chooser_unlink(x, false);
    }
    return PLIX_ERR_NONE;
}

/* ---- Painting ---- */

t_jfont *chooser_font(t_chooser *x)
{
    // Falls back to Arial when the box has no font name and to 12 when its size is not positive.
    // The caller owns the font and has to destroy it.
    symbol *name = jbox_get_fontname(&x->b);
    double size = jbox_get_fontsize(&x->b);
    return jfont_create(name && name->s_name[0] ? name->s_name : "Arial", jbox_get_font_slant((object *)x),
                        jbox_get_font_weight((object *)x), size > 0 ? size : 12.0);
}

double chooser_fontheight(t_jfont *f)
{
    double w = 0, h = 0;
    // No text is given: only the height is wanted, and it should not depend on an item.
    jfont_text_measure(f, nullptr, &w, &h);
    return h;
}

void chooser_setmargin(t_chooser *x, double textheight)
{
    // A margin of 0 asks for an automatic one, 0.8 of the text height: 15 gives 12. An attribute
    // value of 5 is used as it is, whatever the font.
    x->effmargin = x->margin ? x->margin : (long)(0.8 * textheight);
    x->recomputemargin = 0;
}

// Rows are 1.6 times the text height, cut to a whole number: 15 gives 24 and 14 gives 22. The
// margin is updated from the same measurement, since an automatic margin follows the font. If no
// font can be made, both stay as they were.
void chooser_adjustrowheight(t_chooser *x)
{
    t_jfont *f = chooser_font(x);
    if (!f)
        return;
    const double h = chooser_fontheight(f);
    jfont_destroy(f);
    jdataview_setheight(x->model, (long)(1.6 * h));
    chooser_setmargin(x, h);
}

// The alpha argument replaces the colour's own alpha, which lets the preview button be drawn in
// faded text colour.
void chooser_rgba(t_jgraphics *g, const t_jrgba &c, double alpha)
{
    jgraphics_set_source_rgba(g, c.red, c.green, c.blue, alpha);
}

// Draws the play or pause sign and the ring around it, all in proportion to the row height. For h
// 20 the sign is a 6 by 6 area starting 7 right of the margin and 7 down, and the ring has its
// centre 10 right of the margin and radius 8.
void chooser_drawpreview(t_chooser *x, t_jgraphics *g, long index, double m, double h)
{
    const bool current = index == x->previewindex;
    // Without a player the sign is drawn at half strength.
    const double alpha = x->player ? x->textcolor.alpha : 0.5;
    chooser_rgba(g, x->textcolor, alpha);
    const double d = 0.35 * h;
    const double sx = m + d, sy = d, w = h - 2 * d, hh = h - 2 * d;
    // Pause bars show only on the row that is playing: two bars of 0.4 of the width with a gap of
    // 0.2. Paused and other rows get the triangle.
    if (current && x->playstate) {
        jgraphics_rectangle(g, sx, sy, 0.4 * w, hh);
        jgraphics_rectangle(g, sx + 0.6 * w, sy, 0.4 * w, hh);
    } else {
        jgraphics_move_to(g, sx + 0.1 * w, sy);
        jgraphics_line_to(g, sx + w, sy + hh / 2);
        jgraphics_line_to(g, sx + 0.1 * w, sy + hh);
        jgraphics_close_path(g);
    }
    jgraphics_fill(g);
    const double rx = m + 0.1 * h, ry = 0.1 * h, rw = h - 0.2 * h;
    const double cx = rx + rw / 2, cy = ry + rw / 2, r = rw / 2;
    jgraphics_set_line_width(g, 0.12 * h);
    // The previewed row gets a faint full ring with a solid arc over it for the progress: 0.25
    // covers a quarter turn. Values above 1 are held at a full turn, and a negative one draws no
    // arc.
    if (current && x->player) {
        chooser_rgba(g, x->textcolor, 0.5);
        jgraphics_arc(g, cx, cy, r, 0, 2 * M_PI);
        jgraphics_stroke(g);
        if (x->progress >= 0) {
            chooser_rgba(g, x->textcolor, 1.0);
            jgraphics_arc(g, cx, cy, r, 0, 2 * M_PI * std::min(1.0, x->progress));
            jgraphics_stroke(g);
        }
    } else {
        jgraphics_arc(g, cx, cy, r, 0, 2 * M_PI);
        jgraphics_stroke(g);
    }
}

void chooser_paintitem(t_chooser *x, object *view, symbol *, void *rowid, long selected, long, double width,
                       double height)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    // Remembered for chooser_click, which falls back on it when the view gives no row height.
    x->rowheight = height;
    const long index = chooser_indexof(rowid);
    t_jrgba bg = {0, 0, 0, 0};
    // A selected row gets a fully transparent fill unless the custom selection colour is on.
    // Unselected rows alternate by index, with row 0 in the stripe colour.
    if (selected)
        bg = x->useselectioncolor ? x->selectioncolor : t_jrgba{0, 0, 0, 0};
    else
        bg = index % 2 == 0 ? x->stripecolor : x->bgcolor;
    jgraphics_set_source_jrgba(g, &bg);
    jgraphics_rectangle_fill_fast(g, 0, 0, width, height);
    std::string text;
    // A row can outlive its item between an edit and the queued rebuild; such a row shows its
    // background only.
    if (!x->sh->items.get(index, text))
        return;
    t_jfont *f = chooser_font(x);
    if (!f)
        return;
    // Normally settled already by chooser_adjustrowheight in chooser_new; the flag is still set
    // here if no font could be made then.
    if (x->recomputemargin)
        chooser_setmargin(x, chooser_fontheight(f));
    double reserved = 0;
    if (x->preview) {
        chooser_drawpreview(x, g, index, (double)x->effmargin, height);
        // Room for the button, so that the text starts after it. With height 20, margin 12 and
        // width 200 the text starts at 36 and is 152 wide, which leaves the margin of 12 on the
        // right.
        reserved = 1.2 * height;
    }
    t_jtextlayout *l = jtextlayout_create();
    if (l) {
        long just = JGRAPHICS_TEXT_JUSTIFICATION_LEFT;
        if (x->b.b_textjustification == 1)
            just = JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED;
        else if (x->b.b_textjustification == 2)
            just = JGRAPHICS_TEXT_JUSTIFICATION_RIGHT;
        jtextlayout_set(l, text.c_str(), f, (double)x->effmargin + reserved, 0,
                        width - (2.0 * (double)x->effmargin + reserved), height,
                        just | JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED, JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
        jtextlayout_settextcolor(l, &x->textcolor);
        jtextlayout_draw(l, g);
        jtextlayout_destroy(l);
    }
    jfont_destroy(f);
}

void chooser_paint(t_chooser *x, object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r = {0, 0, 0, 0};
    if (!g || jbox_get_rect_for_view(&x->b, view, &r) != PLIX_ERR_NONE)
        return;
    jgraphics_set_source_jrgba(g, &x->bgcolor);
    jgraphics_rectangle_fill_fast(g, 0, 0, r.width, r.height);
}

/* ---- Data view client ---- */

void chooser_getcelltext(t_chooser *x, symbol *, void *rowid, char *text, long size)
{
    if (!text || size <= 0)
        return;
    // An id without an item yields an empty string, and longer text is cut to the caller's buffer
    // with its terminator kept.
    std::string s;
    if (!x->sh->items.get(chooser_indexof(rowid), s))
        s.clear();
    std::snprintf(text, (size_t)size, "%s", s.c_str());
}

void chooser_getrowcolor(t_chooser *x, void *, long flag, t_jrgba *c)
{
    if (c)
        *c = flag ? x->bgcolor : x->stripecolor;
}

void chooser_selectedrow(t_chooser *x, void *rowid)
{
    // Selections made by chooser_selectinview come back here; their output, if any, is the
    // business of the message that caused them.
    if (x->guard)
        return;
    // The view has already selected the row, so only the current index and the observers are
    // brought up to date before the output. In multiple selection the output covers every selected
    // row up to the limit, not just this one.
    x->sh->current = chooser_indexof(rowid);
    object_notify(x, gensym("modified"), nullptr);
    chooser_out(x, x->sh->current, false);
}

void chooser_doubleclick(t_chooser *x, symbol *, void *rowid)
{
    if (x->guard)
        return;
    x->sh->current = chooser_indexof(rowid);
    object_notify(x, gensym("modified"), nullptr);
    chooser_out(x, x->sh->current, true);
}

// Acts only on the preview button; choosing the row itself is handled by chooser_selectedrow.
void chooser_click(t_chooser *x, symbol *, void *rowid, double px, double py)
{
    if (!x->preview || !x->player)
        return;
    // The rows' height as the view lays them out: the last painted row's height is not there before a paint.
    const double painted = x->rowheight, laid = (double)jdataview_getheight(x->model);
    const double h = laid > 0 ? laid : painted, m = (double)x->effmargin;
    // The active area is a square inset by 0.2 of the height, somewhat smaller than the painted
    // ring. With h 20 and margin 12 it spans 16 to 28 across and 4 to 16 down.
    const double sx = m + 0.2 * h, sy = 0.2 * h, side = h - 0.4 * h;
    if (px < sx || px > sx + side || py < sy || py > sy + side)
        return;
    const long index = chooser_indexof(rowid);
    if (x->previewindex != -1) {
        // A second click on the same row pauses or resumes without opening the file again, so the
        // position is kept. The new play state is not stored here but taken from the player when
        // it next reports.
        if (index == x->previewindex && x->progress != 0) {
            object_method_typed(x->player, gensym("toggleplay"), 0, nullptr, nullptr);
            chooser_redrawlater(x);
            return;
        }
        // Another row is playing, so it is stopped first. That sets playstate to 0, which makes
        // the last line a start: with row 2 playing and row 5 clicked, 2 is toggled off and 5 is
        // opened and played.
        if (index != x->previewindex && x->playstate)
            chooser_doplay(x, x->previewindex, false);
    }
    chooser_doplay(x, index, !x->playstate);
}

object *chooser_getrowobject(t_chooser *x, void *rowid)
{
    const long index = chooser_indexof(rowid);
    std::string text;
    if (!x->sh->items.get(index, text))
        return nullptr;
    symbol *kind = nullptr;
    // The drag role is the file kind derived from the item's name, or "file" when none is found.
    if (filekind_getname_fromfilename(text.c_str(), 0, &kind) != PLIX_ERR_NONE || !kind)
        kind = gensym("file");
    // A reference into the map: the first request for an index adds a null entry, and the
    // allocation below is stored straight into it. Later drags of the row reuse the object.
    object *&slot = x->sh->drags[index];
    if (!slot)
        slot = (object *)object_alloc(s_chooserdrag_class);
    if (!slot)
        return nullptr;
    auto *d = (t_chooserdrag *)slot;
    // Filled in on each request, because the object may be left from an earlier item at the same
    // index.
    d->index = index;
    d->owner = x;
    d->dragrole = kind;
    return slot;
}

void chooser_focus(t_chooser *x, object *view)
{
    jdataview_repaintforview(x->model, view);
}

long chooser_haspaintoverchildren(t_chooser *x)
{
    object *painter = nullptr;
    return object_obex_lookup(x, gensym("jspainter"), &painter) == PLIX_ERR_NONE && painter ? 1 : 0;
}

void chooser_performpaintoverchildren(t_chooser *x, object *view)
{
    // The box sends itself "paint", but only when a "jspainter" object is attached to it.
    if (chooser_haspaintoverchildren(x))
        object_method(x, gensym("paint"), view);
}

/* ---- Box methods ---- */

void chooser_newpatcherview(t_chooser *x, object *view)
{
    // Each view of the patcher is announced to the data view here and taken back in
    // chooser_freepatcherview, with the same view pointer.
    jdataview_patchervis(x->model, view, (object *)x);
}
void chooser_freepatcherview(t_chooser *x, object *view)
{
    jdataview_patcherinvis(x->model, view);
}

// Widens the single column to the proposed box width. The rectangle is left unchanged and the size
// is accepted by returning 1.
long chooser_oksize(t_chooser *x, t_rect *r)
{
    if (r)
        if (t_jcolumn *c = jdataview_getnamedcolumn(x->model, chooser_listcol()))
            jcolumn_setwidth(c, (long)r->width);
    return 1;
}

void chooser_mousedown(t_chooser *, object *, t_pt, long) {}

void *chooser_notify(t_chooser *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // The player is being freed, so the pointer has to go before anything else sends to it; the
    // true argument leaves out the detach.
    if (msg == gensym("free") && sender && sender == x->player) {
        chooser_unlink(x, true);
    } else if (msg == gensym("update") && sender) {
        // The state is read from the sender of the notification.
        chooser_followplayer(x, (object *)sender);
    } else if (msg == gensym("attr_modified") && sender == x && data) {
        // Font attributes belong to the box record and have no setter here, so their changes are
        // learned from the box's own notification. Row height and automatic margin depend on them.
        symbol *name = (symbol *)object_method(data, gensym("getname"));
        if (name == gensym("fontname") || name == gensym("fontsize") || name == gensym("fontface"))
            chooser_adjustrowheight(x);
    }
    // Every notification is passed on to the box record, including those handled above.
    return jbox_notify(&x->b, s, msg, sender, data);
}

void chooser_assist(t_chooser *x, void *, long io, long index, char *s)
{
    if (!s)
        return;
    static const char *const single[6] = {"Index (Message or Single-Click)",
                                          "Item (Message or Single-Click)",
                                          "Index (Double-Click)",
                                          "Item (Double-Click)",
                                          "Preview Control",
                                          "Dump Outlet"};
    // Four entries are enough, since outlets 4 and 5 mean the same in both modes. The index < 4
    // test below keeps the lookup inside this array.
    static const char *const multi[4] = {
        "selectedindices Message (Message or Single-Click)", "selecteditems Message (Message or Single-Click)",
        "selectedindices Message (Double-Click)", "selecteditems Message (Double-Click)"};
    // Up to 512 bytes are written, so the caller's buffer must be at least that large.
    if (io == 1)
        std::snprintf(s, 512, "%s", str_tr("Messages"));
    else if (index >= 0 && index < 6)
        std::snprintf(s, 512, "%s", str_tr(x->multiselect && index < 4 ? multi[index] : single[index]));
}

t_plixerr chooser_getvalueof(t_chooser *x, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_GENERIC;
    // An atom supplied by the caller is filled in place; otherwise one is allocated and becomes
    // the caller's to free.
    if (!*av || *ac < 1) {
        *av = (atom *)sysmem_newptr(sizeof(atom));
        if (!*av)
            return PLIX_ERR_GENERIC;
    }
    *ac = 1;
    atom_setlong(*av, x->sh->current);
    return PLIX_ERR_NONE;
}

t_plixerr chooser_setvalueof(t_chooser *x, long ac, atom *av)
{
    // Restoring a value goes through chooser_int, so it produces output as well as a selection,
    // and a stored index beyond the present list is ignored.
    if (ac >= 1 && av)
        chooser_int(x, atom_getlong(av));
    return PLIX_ERR_NONE;
}

/* ---- Attributes of the list ---- */

t_plixerr chooser_setcolour(t_chooser *x, object *attr, long ac, atom *av)
{
    jgraphics_attr_setrgba(x, attr, ac, av);
    chooser_redrawlater(x);
    return PLIX_ERR_NONE;
}

/* "preview" and "useselectioncolor": stored, then the rows repaint. */
t_plixerr chooser_setrowflag(t_chooser *x, object *attr, long ac, atom *av)
{
    if (ac < 1 || !av || !attr)
        return PLIX_ERR_NONE;
    symbol *name = (symbol *)object_method(attr, gensym("getname"));
    // Any name other than "preview" ends up in useselectioncolor, so a third attribute cannot
    // share this setter without a new test.
    char *field = name == gensym("preview") ? &x->preview : &x->useselectioncolor;
    *field = atom_getlong(av) != 0;
    // The selection colour matters only while it is used: the inspector shows it disabled otherwise.
    if (field == &x->useselectioncolor)
        object_attr_setdisabled(x, gensym("selectioncolor"), x->useselectioncolor ? 0 : 1);
    chooser_redrawlater(x);
    return PLIX_ERR_NONE;
}

t_plixerr chooser_setmargin_attr(t_chooser *x, object *, long ac, atom *av)
{
    if (ac >= 1 && av) {
        const t_atom_long m = atom_getlong(av);
        // Held between 0 and 10000, where 0 means automatic. The margin in use is recomputed right
        // away, so the next paint has it.
        x->margin = m < 0 ? 0 : (m > 10000 ? 10000 : (long)m);
        t_jfont *f = chooser_font(x);
        if (f) {
            chooser_setmargin(x, chooser_fontheight(f));
            jfont_destroy(f);
        }
        chooser_redrawlater(x);
    }
    return PLIX_ERR_NONE;
}

t_plixerr chooser_setheaderheight(t_chooser *x, object *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_NONE;
    const t_atom_long h = atom_getlong(av);
    // A height outside 0 to 99 is ignored, not clamped, so the earlier one stays.
    if (h < 0 || h > 99)
        return PLIX_ERR_NONE;
    x->headerheight = (long)h;
    jdataview_setcolumnheaderheight(x->model, (double)h);
    chooser_redrawlater(x);
    return PLIX_ERR_NONE;
}

t_plixerr chooser_setheaderlabel(t_chooser *x, object *, long ac, atom *av)
{
    // Anything but a symbol clears the label.
    x->headerlabel = ac >= 1 && av && atom_gettype(av) == A_SYM ? atom_getsym(av) : csym_emptyname;
    if (t_jcolumn *c = jdataview_getnamedcolumn(x->model, chooser_listcol()))
        jcolumn_setlabel(c, x->headerlabel);
    chooser_redrawlater(x);
    return PLIX_ERR_NONE;
}

t_plixerr chooser_setenabledrag(t_chooser *x, object *, long ac, atom *av)
{
    if (ac >= 1 && av) {
        x->enabledrag = atom_getlong(av) != 0;
        jdataview_setdragenabled(x->model, x->enabledrag);
    }
    return PLIX_ERR_NONE;
}

t_plixerr chooser_setmultiselect(t_chooser *x, object *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_NONE;
    const char on = atom_getlong(av) != 0;
    // Setting the same value again is a no-op, so it neither warns nor disturbs the view.
    if (on == x->multiselect)
        return PLIX_ERR_NONE;
    // Mode 1 sends the folder as a message name with one item and has no form for a list.
    // Switching multiple selection on therefore lowers the mode to 0 with a warning, while asking
    // for mode 1 afterwards is refused in chooser_setprefixmode.
    if (on && x->prefixmode == 1) {
        object_warn((object *)x, "multiple selection disables prefix mode 1");
        x->prefixmode = 0;
    }
    x->multiselect = on;
    jdataview_setcanselectmultiple(x->model, on);
    return PLIX_ERR_NONE;
}

t_plixerr chooser_setprefixmode(t_chooser *x, object *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_NONE;
    const t_atom_long m = atom_getlong(av);
    if (m == 1 && x->multiselect) {
        object_error((object *)x, "cannot use prefix mode 1 with multiple selection");
        return PLIX_ERR_GENERIC;
    }
    // Clamped to the known modes: -3 becomes 0 and 7 becomes 2.
    x->prefixmode = m < 0 ? 0 : (m > 2 ? 2 : (long)m);
    return PLIX_ERR_NONE;
}

t_plixerr chooser_getitems(t_chooser *x, object *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_GENERIC;
    // The number of atoms varies with the list, so a passed array is freed and not reused. The
    // caller must therefore hand in null or memory from sysmem.
    if (*av)
        sysmem_freeptr(*av);
    *av = nullptr;
    chooseritems_getatoms(x->sh->items, ac, av);
    return PLIX_ERR_NONE;
}

t_plixerr chooser_setitems(t_chooser *x, object *, long ac, atom *av)
{
    x->sh->items.assign(chooseritems_fromatoms(ac, av));
    chooser_changed(x);
    return PLIX_ERR_NONE;
}

/* ---- Sources ---- */

void chooser_syncsources(t_chooser *x)
{
    // Copies the attribute fields into the plain record that the walking and querying functions
    // take. Called on the main thread just before a gathering, so that it works with the values of
    // that moment.
    ChooserSourceSettings &s = x->sh->sources;
    s.prefix = x->prefix ? x->prefix->s_name : "";
    s.prefixpath = x->prefixpath;
    s.collection = x->collection ? x->collection->s_name : "";
    s.filekind = x->filekind ? x->filekind->s_name : "";
    s.filtertext = x->filtertext ? x->filtertext->s_name : "";
    s.depth = x->depth;
    s.showdotfiles = x->showdotfiles != 0;
    s.factorycontent = x->factorycontent != 0;
    // Only the first ntypes codes are valid; the rest of the fixed array may hold older ones.
    s.types.assign(x->types, x->types + x->ntypes);
}

void chooser_dopopulate(t_chooser *x);

void chooser_populate_deferred(t_chooser *x)
{
    chooser_dopopulate(x);
}

void chooser_dopopulate(t_chooser *x)
{
    // The database is asked on the main thread; a gathering started elsewhere moves there whole.
    if (!chooser_onmain()) {
        // Several requests before the queue runs become one gathering. The settings are copied
        // when it runs, so the last values win.
        qelem_set(x->populateq);
        return;
    }
    chooser_syncsources(x);
    const ChooserSourceSettings &s = x->sh->sources;
    std::vector<std::string> found;
    // With neither a collection nor a file kind the folder is walked. The list is emptied first,
    // so without a resolved folder it ends up empty and no "populate" report is sent.
    if (s.collection.empty() && s.filekind.empty()) {
        x->sh->items.clear();
        chooser_changed(x);
        if (!s.prefixpath)
            return;
        found = chooseritems_walk(s, (object *)x);
    } else {
        bool ok = false;
        found = chooseritems_query(s, (object *)x, &ok);
    }
    // Counted before the move, after which the vector's content may not be relied on.
    const long n = (long)found.size();
    x->sh->items.assign(std::move(found));
    chooser_changed(x);
    atom a;
    atom_setlong(&a, n);
    // Reports how many items were found. The rows are built later by viewq, so a receiver may see
    // the count before the view shows them.
    outlet_anything((t_outlet *)x->outlets[5], gensym("populate"), 1, &a);
}

// The source setters call this after storing a value. With auto-populate off they only store, and
// the list stays as it is.
void chooser_gather(t_chooser *x)
{
    if (x->autopopulate)
        chooser_dopopulate(x);
}

t_plixerr chooser_setautopopulate(t_chooser *x, object *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_NONE;
    const char on = atom_getlong(av) != 0;
    if (on == x->autopopulate)
        return PLIX_ERR_NONE;
    x->autopopulate = on;
    // Turning it on gathers at once from the sources already set; turning it off keeps the items
    // present.
    if (on)
        chooser_dopopulate(x);
    return PLIX_ERR_NONE;
}

symbol *chooser_symof(long ac, atom *av)
{
    if (ac < 1 || !av)
        return csym_emptyname;
    // A single symbol is returned unchanged. Several atoms are joined to one text, so a folder
    // name typed with an unquoted space, "my" and "folder", becomes "my folder".
    if (atom_gettype(av) == A_SYM && ac == 1)
        return atom_getsym(av);
    return gensym(chooseritems_text(ac, av).c_str());
}

void chooser_pathfromprefix(t_chooser *x)
{
    short path = 0;
    char file[MAX_PATH_CHARS] = "";
    const char *name = x->prefix->s_name;
    // The length is tested before the call because file has a fixed size. On failure prefixpath
    // stays 0 and the name is left as it was given.
    if (std::strlen(name) >= MAX_PATH_CHARS || path_frompathname(name, &path, file) != 0 || !path)
        return;
    x->prefixpath = path;
    const char sep = path_getseparator(name);
    const char use = sep ? sep : '/';
    const size_t len = std::strlen(name);
    // The prefix is kept with a closing separator, since mode 1 sends it as it stands:
    // "/samples/drums" becomes "/samples/drums/". The separator found in the name is used, or a
    // slash when there is none.
    if (len == 0 || name[len - 1] != use) {
        std::string with = std::string(name) + use;
        x->prefix = gensym(with.c_str());
    }
}

t_plixerr chooser_setprefix(t_chooser *x, object *, long ac, atom *av)
{
    symbol *v = chooser_symof(ac, av);
    // Both fields are reset first, so that an empty or unresolvable name cannot leave the former
    // folder in force.
    x->prefix = csym_emptyname;
    x->prefixpath = 0;
    if (v == csym_emptyname || !v->s_name[0])
        return PLIX_ERR_NONE;
    char name[MAX_PATH_CHARS];
    x->prefix = v;
    if (std::strlen(v->s_name) < sizeof name) {
        // A copy is searched with, since a symbol's text is shared by everyone who uses the
        // symbol.
        std::snprintf(name, sizeof name, "%s", v->s_name);
        short path = 0;
        t_fourcc type = 0;
        const t_fourcc fold = PLIX_FOURCC('f', 'o', 'l', 'd');
        char full[MAX_PATH_CHARS];
        // Only a folder is searched for, and both steps have to succeed before the full path
        // replaces the name. Otherwise chooser_pathfromprefix tries the name as given.
        if (locatefile_extended(name, &path, &type, &fold, 1) == 0 && path_topathname(path, name, full) == 0)
            x->prefix = gensym(full);
    }
    chooser_pathfromprefix(x);
    if (!x->prefixpath)
        return PLIX_ERR_NONE;
    // The field is cleared directly and then announced with a touch. Going through
    // chooser_setcollection would call chooser_clearprefix and wipe out the folder just resolved.
    if (x->collection != csym_emptyname) {
        x->collection = csym_emptyname;
        object_attr_touch(x, gensym("collection"));
    }
    chooser_gather(x);
    return PLIX_ERR_NONE;
}

// Goes through the attribute, so that chooser_setprefix resets name and path together. Given an
// empty symbol it returns before it would gather, so the caller's own gathering is the only one.
void chooser_clearprefix(t_chooser *x)
{
    if (x->prefixpath) {
        atom e;
        atom_setsym(&e, csym_emptyname);
        object_attr_setvalueof(x, gensym("prefix"), 1, &e);
    }
}

void chooser_refreshcollections(void)
{
    t_atomarray *names = nullptr;
    if (collection_getallnames(&names, 5) != 0 || !names) {
        if (names)
            object_free(names);
        return;
    }
    long n = 0;
    atom *av = nullptr;
    atomarray_getatoms(names, &n, &av);
    // The names are written again only when their number has changed, which spares the sorting and
    // the class update on most reads.
    if (n != s_collection_count) {
        std::vector<symbol *> syms;
        // The empty name is added so that "no collection" can be chosen.
        syms.push_back(csym_emptyname);
        for (long i = 0; i < n; ++i)
            if (atom_gettype(av + i) == A_SYM)
                syms.push_back(atom_getsym(av + i));
        symbolarray_sort((long)syms.size(), syms.data());
        std::vector<atom> vals(syms.size());
        for (size_t i = 0; i < syms.size(); ++i)
            atom_setsym(&vals[i], syms[i]);
        // The choices belong to the class, so one box's refresh serves all boxes.
        class_attr_attr_setvalueof(s_chooser_class, gensym("collection"), gensym("enumvals"), (long)vals.size(),
                                   vals.data());
        s_collection_count = n;
    }
    // The names were copied as symbols, so the array can go.
    object_free(names);
}

void chooser_refreshfilekinds(void)
{
    long n = 0;
    symbol **names = nullptr;
    if (filekind_getnames(&n, &names) != PLIX_ERR_NONE) {
        sysmem_freeptr(names);
        return;
    }
    if (n != s_filekind_count) {
        // One more than the number of kinds, for the empty choice in front.
        std::vector<atom> vals((size_t)n + 1);
        atom_setsym(&vals[0], csym_emptyname);
        for (long i = 0; i < n; ++i)
            atom_setsym(&vals[(size_t)i + 1], names[i]);
        class_attr_attr_setvalueof(s_chooser_class, gensym("filekind"), gensym("enumvals"), (long)vals.size(),
                                   vals.data());
        s_filekind_count = n;
    }
    // The array is this function's to free; the symbols in it are not.
    sysmem_freeptr(names);
}

t_plixerr chooser_getcollection(t_chooser *x, object *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_GENERIC;
    // The names are refreshed when the value is read. Other threads skip the refresh but still get
    // the value.
    if (chooser_onmain())
        chooser_refreshcollections();
    if (!*av || *ac < 1) {
        *av = (atom *)sysmem_newptr(sizeof(atom));
        if (!*av)
            return PLIX_ERR_GENERIC;
    }
    *ac = 1;
    atom_setsym(*av, x->collection);
    return PLIX_ERR_NONE;
}

t_plixerr chooser_setcollection(t_chooser *x, object *, long ac, atom *av)
{
    symbol *v = ac >= 1 && av ? gensym(chooseritems_text(ac, av).c_str()) : csym_emptyname;
    if (v == x->collection)
        return PLIX_ERR_NONE;
    // A collection and a folder exclude each other, and the folder is dropped even when the new
    // collection is empty.
    chooser_clearprefix(x);
    // Only a real collection name pushes out the file kind; clearing the collection leaves it.
    if (x->filekind != csym_emptyname && v != csym_emptyname) {
        x->filekind = csym_emptyname;
        object_attr_touch(x, gensym("filekind"));
    }
    x->collection = v;
    chooser_gather(x);
    return PLIX_ERR_NONE;
}

t_plixerr chooser_setfilekind(t_chooser *x, object *, long ac, atom *av)
{
    if (chooser_onmain())
        chooser_refreshfilekinds();
    // Reset before the value is looked at, so an empty value ends here without a kind and without
    // a gathering.
    x->filekind = csym_emptyname;
    symbol *v = chooser_symof(ac, av);
    if (v == csym_emptyname || !v->s_name[0])
        return PLIX_ERR_NONE;
    x->filekind = v;
    // Cleared directly, as in chooser_setprefix: chooser_setcollection would start a gathering of
    // its own before this one.
    if (x->collection != csym_emptyname) {
        x->collection = csym_emptyname;
        object_attr_touch(x, gensym("collection"));
    }
    chooser_clearprefix(x);
    chooser_gather(x);
    return PLIX_ERR_NONE;
}

t_plixerr chooser_gettypes(t_chooser *x, object *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_GENERIC;
    if (*av)
        sysmem_freeptr(*av);
    *av = nullptr;
    *ac = 0;
    // No types is a valid answer: success with a null array and a count of 0.
    if (!x->ntypes)
        return PLIX_ERR_NONE;
    *av = (atom *)sysmem_newptr((t_ptr_size)x->ntypes * (t_ptr_size)sizeof(atom));
    if (!*av)
        return PLIX_ERR_GENERIC;
    *ac = x->ntypes;
    for (long i = 0; i < x->ntypes; ++i)
        atom_setsym(*av + i, gensym(chooseritems_typename(x->types[i]).c_str()));
    return PLIX_ERR_NONE;
}

t_plixerr chooser_settypes(t_chooser *x, object *, long ac, atom *av)
{
    x->ntypes = 0;
    // Atoms that are not symbols are skipped, and atoms past the first CHOOSER_MAXTYPES are not
    // looked at, so ntypes cannot exceed the array.
    for (long i = 0; i < ac && i < CHOOSER_MAXTYPES && av; ++i)
        if (atom_gettype(av + i) == A_SYM)
            x->types[x->ntypes++] = chooseritems_typecode(atom_getsym(av + i)->s_name);
    chooser_gather(x);
    return PLIX_ERR_NONE;
}

t_plixerr chooser_setdepth(t_chooser *x, object *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_NONE;
    const t_atom_long d = atom_getlong(av);
    // A negative depth is ignored, and an unchanged one does not gather again.
    if (d < 0 || d == x->depth)
        return PLIX_ERR_NONE;
    x->depth = d > 0x7fffffffL ? 0x7fffffffL : (long)d;
    chooser_gather(x);
    return PLIX_ERR_NONE;
}

t_plixerr chooser_setflag(t_chooser *x, object *attr, long ac, atom *av)
{
    if (ac < 1 || !av || !attr)
        return PLIX_ERR_NONE;
    symbol *name = (symbol *)object_method(attr, gensym("getname"));
    // Any name other than "showdotfiles" is taken as "factorycontent", so this setter serves
    // exactly these two attributes.
    char *field = name == gensym("showdotfiles") ? &x->showdotfiles : &x->factorycontent;
    const char on = atom_getlong(av) != 0;
    if (on == *field)
        return PLIX_ERR_NONE;
    *field = on;
    chooser_gather(x);
    return PLIX_ERR_NONE;
}

t_plixerr chooser_setfiltertext(t_chooser *x, object *, long ac, atom *av)
{
    symbol *v = chooser_symof(ac, av);
    // Symbols are unique per text, so comparing pointers is enough to see that the filter is
    // unchanged.
    if (v == x->filtertext)
        return PLIX_ERR_NONE;
    x->filtertext = v;
    chooser_gather(x);
    return PLIX_ERR_NONE;
}

/* ---- The drag class ---- */

void chooserdrag_getname(t_chooserdrag *d, symbol **out)
{
    if (!out)
        return;
    // The full name is forced, so a drop target can find the file even when the box sends bare
    // names. Without an owner or an item the answer is the empty symbol.
    symbol *s = d->owner ? chooser_getitem(d->owner, d->index, true) : nullptr;
    *out = s ? s : csym_emptyname;
}

void chooserdrag_dropaction(t_chooserdrag *) {}

/* ---- Life ---- */

void *chooser_new(symbol *, long argc, atom *argv)
{
    void *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = (t_chooser *)object_alloc(s_chooser_class);
    if (!x)
        return nullptr;
    // The shared record and the model are made before the box is initialised and attributes are
    // read, because the box methods and setters use both without testing them.
    x->sh = new ChooserShared();
    x->model = jdataview_new();
    if (!x->model) {
        delete x->sh;
        // Cleared because object_free leads to chooser_free, which would otherwise delete it a
        // second time.
        x->sh = nullptr;
        object_free(x);
        return nullptr;
    }
    jdataview_setclient(x->model, (object *)x);
    jdataview_setcolumnheaderheight(x->model, 0);
    if (t_jcolumn *c = jdataview_addcolumn(x->model, chooser_listcol(), nullptr)) {
        jcolumn_setlabel(c, csym_emptyname);
        jdataview_setsearchcolumn(x->model, c);
        // "paintitem" here and "click" below must match method names registered in
        // chooser_initclass; the view calls the box by them.
        jcolumn_setcustompaint(c, gensym("paintitem"));
        jcolumn_setmaxwidth(c, 8000);
        jcolumn_setcellclickmsg(c, gensym("click"));
    }
    jdataview_setautosizerightcolumn(x->model, 1);
    if (jbox_new(&x->b, 327, argc, argv) != PLIX_ERR_NONE) {
        object_free(x->model);
        x->model = nullptr;
        delete x->sh;
        x->sh = nullptr;
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    // The setters compare these with the empty symbol and chooser_pathfromprefix reads through
    // prefix, so none may be null when the attributes are processed.
    x->collection = x->prefix = x->filekind = x->filtertext = x->headerlabel = csym_emptyname;
    x->bgcolor = {1, 1, 1, 1};
    x->stripecolor = {0.93, 0.93, 0.93, 1};
    x->textcolor = {0, 0, 0, 1};
    x->selectioncolor = {0.55, 0.7, 0.9, 1};
    x->enabledrag = 1;
    jdataview_setdragenabled(x->model, 1);
    for (int i = 5; i >= 0; --i) // each made outlet goes before those made earlier: index single-click first
        x->outlets[i] = outlet_new(x, nullptr);
    assert(outlet_nth((object *)x, 0) == x->outlets[0] && outlet_nth((object *)x, 5) == x->outlets[5]);
    x->previewindex = 0;
    x->openmsg = gensym("open");
    // The clock and the queue elements have to exist before the attributes are read: a setter may
    // queue a redraw or start a gathering.
    x->previewclock = clock_new(x, PLIX_METHOD(chooser_previewtick));
    x->previewqelem = qelem_new(x, PLIX_METHOD(chooser_previewqelem));
    x->viewq = qelem_new(x, PLIX_METHOD(chooser_viewwork));
    x->populateq = qelem_new(x, PLIX_METHOD(chooser_populate_deferred));
    x->recomputemargin = 1;
    object_attr_setdisabled(x, gensym("selectioncolor"), 1); // "useselectioncolor" starts off
    // Saved values replace the defaults set above. The outlets must be there as well, since
    // turning auto-populate on can report through the last one.
    attr_dictionary_process(x, d);
    // The list column spans the box from the start ("oksize" keeps it so as the box is resized).
    t_rect r = {0, 0, 0, 0};
    if (jbox_get_patching_rect(&x->b, &r) == PLIX_ERR_NONE)
        chooser_oksize(x, &r);
    // Done after the attributes, so that it measures the saved font.
    chooser_adjustrowheight(x);
    jbox_ready(&x->b);
    return x;
}

void chooser_free(t_chooser *x)
{
    // Queue elements and the clock go first, so that none of their callbacks can run on a box
    // being taken apart.
    if (x->viewq)
        qelem_free(x->viewq);
    if (x->populateq)
        qelem_free(x->populateq);
    x->populateq = nullptr;
    if (x->previewclock)
        clock_free(x->previewclock);
    if (x->previewqelem)
        qelem_free(x->previewqelem);
    x->viewq = x->previewqelem = nullptr;
    x->previewclock = nullptr;
    if (x->player)
        object_detach_byptr(x, x->player);
    x->player = nullptr;
    x->playstate = 0;
    x->progress = 0;
    // The drag objects are let go while the map still exists. Each loses its owner before it is
    // freed, so a name asked for on the way out is empty and does not reach into this box.
    if (x->sh)
        for (auto &kv : x->sh->drags)
            if (kv.second) {
                ((t_chooserdrag *)kv.second)->owner = nullptr;
                object_free(kv.second);
            }
    // The model and the shared record are freed only after this, so that box methods called while
    // the box record closes still find them.
    jbox_free(&x->b);
    if (x->model)
        object_free(x->model);
    x->model = nullptr;
    delete x->sh;
    x->sh = nullptr;
}

/* ---- Class set-up helpers ---- */

void chooser_aa(plixclass *c, const char *attr, const char *name, const char *type, const char *value)
{
    class_attr_addattr_parse(c, attr, name, gensym(type), 0, value);
}

void chooser_addattr(plixclass *c, object *a, const char *label, const char *category, const char *style, bool paint)
{
    if (!a)
        return;
    // Read before the attribute is handed over, because it is freed below when the class refuses
    // it.
    symbol *name = (symbol *)object_method(a, gensym("getname"));
    if (class_addattr(c, a) != PLIX_ERR_NONE) {
        object_free(a);
        return;
    }
    const char *n = name->s_name;
    class_attr_addattr_format(c, n, "label", gensym("symbol"), 0, "s", gensym_tr(label));
    class_attr_addattr_format(c, n, "category", gensym("symbol"), 0, "s", gensym_tr(category));
    if (style)
        chooser_aa(c, n, "style", "symbol", style);
    // Every attribute added through this helper is saved with the patcher; paint marks those that
    // change the look of the box.
    chooser_aa(c, n, "save", "long", "1");
    if (paint)
        chooser_aa(c, n, "paint", "long", "1");
}

} // namespace

struct _jdataview *chooser_getdataview(object *box)
{
    return box && object_classname(box) == gensym("chooser") ? ((t_chooser *)box)->model : nullptr;
}

long chooser_itemcount(object *box)
{
    // -1 tells a missing or foreign box from an empty list, which gives 0.
    return box && object_classname(box) == gensym("chooser") ? ((t_chooser *)box)->sh->items.count() : -1;
}

long chooser_rebuildcount(object *box)
{
    // Counts the rebuilds since the box was made, so a caller can see how many edits were merged
    // into one.
    return box && object_classname(box) == gensym("chooser") ? ((t_chooser *)box)->sh->rebuilds.load() : -1;
}

void chooser_flush(object *box)
{
    if (box && object_classname(box) == gensym("chooser")) {
        auto *x = (t_chooser *)box;
        // The queued run is cancelled first because its work is done right here. Work requested
        // while it runs is queued anew. Call this on the main thread, as chooser_rebuildrows
        // asserts.
        qelem_unset(x->viewq);
        chooser_viewwork(x);
    }
}

PLIX_EXTERN_C_BEGIN

void chooser_initclass(void)
{
    assert(systhread_ismainthread());
    // A second call does nothing, so the class is registered once.
    if (s_chooser_class)
        return;
    plixclass *c = class_new("chooser", PLIX_METHOD(chooser_new), PLIX_METHOD(chooser_free), (long)sizeof(t_chooser),
                             nullptr, A_GIMME, 0);
    // Asks for creation with a dictionary argument, which chooser_new requires: without one it
    // returns null.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0x240000);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0 0 100 100");
    symbol *lng = gensym("long"), *chr = gensym("char"), *sy = gensym("symbol");

    struct Colour {
        const char *name, *label;
        long offset;
    };
    // Each colour is stored as four doubles at its offset in t_chooser, and all four share
    // chooser_setcolour, which writes through the attribute it is given.
    for (const Colour &k : {Colour{"bgcolor", "Background Color", (long)offsetof(t_chooser, bgcolor)},
                            Colour{"stripecolor", "Background Color 2", (long)offsetof(t_chooser, stripecolor)},
                            Colour{"textcolor", "Text Color", (long)offsetof(t_chooser, textcolor)},
                            Colour{"selectioncolor", "Selection Color", (long)offsetof(t_chooser, selectioncolor)}})
        chooser_addattr(
            c, attr_offset_array_new(k.name, csym_float64, 4, 0, nullptr, PLIX_METHOD(chooser_setcolour), 0, k.offset),
            k.label, "Color", "rgba", true);
    class_attr_stylemap(c, "textcolor", "textcolor_inverse"); // the style's inverse text colour is the text's
    chooser_addattr(c,
                    attr_offset_new("useselectioncolor", chr, 0, nullptr, PLIX_METHOD(chooser_setrowflag),
                                    (long)offsetof(t_chooser, useselectioncolor)),
                    "Use Custom Selection Color", "Color", "onoff", true);
    chooser_addattr(c,
                    attr_offset_new("margin", lng, 0, nullptr, PLIX_METHOD(chooser_setmargin_attr),
                                    (long)offsetof(t_chooser, margin)),
                    "Text Margin", "Appearance", nullptr, true);
    chooser_addattr(c,
                    attr_offset_new("headerheight", lng, 0, nullptr, PLIX_METHOD(chooser_setheaderheight),
                                    (long)offsetof(t_chooser, headerheight)),
                    "Header Height", "Appearance", nullptr, true);
    chooser_addattr(c,
                    attr_offset_new("headerlabel", sy, 0, nullptr, PLIX_METHOD(chooser_setheaderlabel),
                                    (long)offsetof(t_chooser, headerlabel)),
                    "Header Label", "Appearance", "text_onesymbol", true);
    chooser_addattr(c,
                    attr_offset_new("preview", chr, 0, nullptr, PLIX_METHOD(chooser_setrowflag),
                                    (long)offsetof(t_chooser, preview)),
                    "Show Preview", "Appearance", "onoff", true);
    chooser_addattr(c,
                    attr_offset_new("enabledrag", chr, 0, nullptr, PLIX_METHOD(chooser_setenabledrag),
                                    (long)offsetof(t_chooser, enabledrag)),
                    "Enable Drag", "Behavior", "onoff", false);
    // Has to agree with chooser_new, which sets enabledrag to 1.
    chooser_aa(c, "enabledrag", "default", "char", "1");
    chooser_addattr(c,
                    attr_offset_new("multiselect", chr, 0, nullptr, PLIX_METHOD(chooser_setmultiselect),
                                    (long)offsetof(t_chooser, multiselect)),
                    "Multiple Selection", "Files", "onoff", false);
    chooser_addattr(c,
                    attr_offset_new("prefix_mode", lng, 0, nullptr, PLIX_METHOD(chooser_setprefixmode),
                                    (long)offsetof(t_chooser, prefixmode)),
                    "Prefix Mode", "Files", "enumindex", false);
    // The order gives the values: Concatenate is 0, Prepend is 1 and Ignore is 2, as chooser_out
    // reads them.
    chooser_aa(c, "prefix_mode", "enumvals", "atom", "Concatenate Prepend Ignore");
    // The offset is 0 because no field backs this attribute; the getter and setter go to the
    // shared item list.
    chooser_addattr(
        c, attr_offset_new("items", gensym("atom"), 0, PLIX_METHOD(chooser_getitems), PLIX_METHOD(chooser_setitems), 0),
        "Items", "Items", "text_large", true);
    chooser_aa(c, "items", "basic", "long", "1");

    chooser_addattr(c,
                    attr_offset_new("autopopulate", chr, 0, nullptr, PLIX_METHOD(chooser_setautopopulate),
                                    (long)offsetof(t_chooser, autopopulate)),
                    " Auto-Populate", "Files", "onoff", false);
    chooser_addattr(
        c, attr_offset_new("prefix", sy, 0, nullptr, PLIX_METHOD(chooser_setprefix), (long)offsetof(t_chooser, prefix)),
        "Prefix or Folder", "Files", "filefolder", false);
    chooser_addattr(c,
                    attr_offset_new("collection", sy, 0, PLIX_METHOD(chooser_getcollection),
                                    PLIX_METHOD(chooser_setcollection), (long)offsetof(t_chooser, collection)),
                    "Collection Name", "Files", "enum", false);
    chooser_addattr(
        c, attr_offset_new("types", gensym("atom"), 0, PLIX_METHOD(chooser_gettypes), PLIX_METHOD(chooser_settypes), 0),
        "File Types", "Files", "text_large", false);
    chooser_addattr(c,
                    attr_offset_new("filekind", sy, 0, nullptr, PLIX_METHOD(chooser_setfilekind),
                                    (long)offsetof(t_chooser, filekind)),
                    "File Kind", "Files", "enum", false);
    chooser_addattr(
        c, attr_offset_new("depth", lng, 0, nullptr, PLIX_METHOD(chooser_setdepth), (long)offsetof(t_chooser, depth)),
        "Folder Depth", "Files", nullptr, false);
    chooser_addattr(c,
                    attr_offset_new("showdotfiles", chr, 0, nullptr, PLIX_METHOD(chooser_setflag),
                                    (long)offsetof(t_chooser, showdotfiles)),
                    "Show Dot Files", "Files", "onoff", false);
    chooser_addattr(c,
                    attr_offset_new("factorycontent", chr, 0, nullptr, PLIX_METHOD(chooser_setflag),
                                    (long)offsetof(t_chooser, factorycontent)),
                    "Include Factory Content", "Files", "onoff", false);
    chooser_addattr(c,
                    attr_offset_new("filtertext", sy, 0, nullptr, PLIX_METHOD(chooser_setfiltertext),
                                    (long)offsetof(t_chooser, filtertext)),
                    "Filter Text", "Files", "text_onesymbol", false);

    // The inspector's choices of collections and kinds: the empty one until the names are first read.
    atom none;
    atom_setsym(&none, csym_emptyname);
    for (const char *a : {"collection", "filekind"})
        class_attr_addattr_atoms(c, a, "enumvals", gensym("atom"), 0, 1, &none);

    class_addmethod(c, PLIX_METHOD(chooser_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(chooser_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(chooser_set), "set", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(chooser_setnext), "setnext", 0);
    class_addmethod(c, PLIX_METHOD(chooser_setprev), "setprev", 0);
    class_addmethod(c, PLIX_METHOD(chooser_next), "next", 0);
    class_addmethod(c, PLIX_METHOD(chooser_prev), "prev", 0);
    // Catches messages whose name is not a method, so that sending an item's text selects it. An
    // item whose text begins with a method name such as "clear" runs that method instead.
    class_addmethod(c, PLIX_METHOD(chooser_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(chooser_clear), "clear", 0);
    class_addmethod(c, PLIX_METHOD(chooser_append), "append", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(chooser_insert), "insert", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(chooser_delete), "delete", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(chooser_sort), "sort", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(chooser_count), "count", 0);
    class_addmethod(c, PLIX_METHOD(chooser_play), "play", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(chooser_stop), "stop", 0);
    class_addmethod(c, PLIX_METHOD(chooser_progress), "progress", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_preset), "preset", 0);
    // Methods marked A_CANT are called by the program, with pointers as arguments, and cannot be
    // reached by a message typed in a patcher.
    class_addmethod(c, PLIX_METHOD(chooser_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_freepatcherview), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_oksize), "oksize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_selectedrow), "selectedrow", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_doubleclick), "doubleclick", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_getrowobject), "getrowobject", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_getcelltext), "getcelltext", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_getrowcolor), "getrowcolor", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_paintitem), "paintitem", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_click), "click", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_focus), "focusgained", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_focus), "focuslost", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_patchlineupdate), "patchlineupdate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_link), "link", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_setvalueof), "setvalueof", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_getvalueof), "getvalueof", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_haspaintoverchildren), "haspaintoverchildren", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(chooser_performpaintoverchildren), "performpaintoverchildren", A_CANT, 0);
    class_register(csym_box, c);
    s_chooser_class = c;

    // No constructor or destructor is needed: chooser_getrowobject fills the fields and
    // chooser_free releases the objects.
    plixclass *dc = class_new("chooserdrag", nullptr, nullptr, (long)sizeof(t_chooserdrag), nullptr, 0);
    class_addattr(dc, attr_offset_new("dragrole", sy, 0, nullptr, nullptr, (long)offsetof(t_chooserdrag, dragrole)));
    class_addmethod(dc, PLIX_METHOD(chooserdrag_getname), "getname", A_CANT, 0);
    class_addmethod(dc, PLIX_METHOD(chooserdrag_dropaction), "dropaction", A_CANT, 0);
    class_register(csym_nobox, dc);
    s_chooserdrag_class = dc;
}

PLIX_EXTERN_C_END
