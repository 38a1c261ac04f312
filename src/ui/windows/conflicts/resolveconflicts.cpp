/*
** The conflict-resolver window (see resolveconflicts.h): the controller, the "rcviewer" box that is its data
** view's client, and the remembered rectangle "rcpreferences". The rows' texts and values come from
** conflictrows.h; the merge itself is the collective's ("merge"), run with the actions chosen here.
** Invariants as in resolveconflicts.h; the viewer never outlives its window, and the controller forgets its
** window before freeing itself when the window goes first.
*/
#include "ui/windows/conflicts/resolveconflicts.h"

#include "app/prefs/prefs.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "files/collectives/collectives.h"
#include "files/collectives/collmerge.h"
#include "files/files.h"
#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/seams.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/cells/CellRules.h"
#include "ui/dataview/view/jdatatest.h"
#include "ui/windows/conflicts/conflictrows.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Declared ahead because the controller and the viewer point at each other. Whichever goes first
// must clear the other's pointer.
struct t_rcviewer;

// A row's conflict and its two information texts, formatted when first painted (a date's text takes the
// locale's formatter, by far the dearest part of a row).
struct ConflictRow {
    // Points into the collective's own list and isn't owned here. The reference the controller
    // holds on the collective keeps the collective alive behind it.
    t_xpcentry *entry;
    std::string device, disk;
};

// One per owner, found through the owner's obex under key_editor(). It listens to the window, the
// viewer and the owner, and the free message of the window or the owner ends it (see
// controller_notify).
struct t_resolveconflicts {
    object ob;
    t_jpatcher *window;
    t_rcviewer *viewer;
    object *owner;
    t_xpcoll *coll;                        // referenced while the controller lives
    std::vector<ConflictRow> *conflicts;   // row n is element n - 1; taken anew by every update
};

// The box that fills the window. It owns its data view and answers that view's cell messages by
// looking up rows in the controller, whose pointer is null before controller_makepatcher sets it
// and after the controller lets go.
struct t_rcviewer {
    t_jbox b;
    t_jdataview *dv;
    double brgba[4];
    double frgba[4];
    double frgba2[4];
    double rowheight;
    t_resolveconflicts *controller;
};

// Holds the last window rectangle as x, y, width, height. It is stored in the owner's obex, so it
// outlasts the controller and the next window opens where the last one closed.
struct t_rcpreferences {
    object ob;
    double rect[4];
};

// Null until resolveconflicts_initclass has run. Besides making objects they serve as type tags:
// an object from the obex or from newobject_sprintf is cast only after its class is compared with
// one of these.
plixclass *s_controllerclass = nullptr;
plixclass *s_viewerclass = nullptr;
plixclass *s_prefsclass = nullptr;

symbol *key_editor() { return gensym("resolveconflicts_editor"); }
symbol *key_prefs() { return gensym("resolveconflicts_editor_prefs"); }
symbol *col_name() { return gensym("name"); }
symbol *col_device() { return gensym("device"); }
symbol *col_action() { return gensym("action"); }
symbol *col_disk() { return gensym("disk"); }

// A row id is the row number itself carried in a pointer, not an address. Numbers start at 1, so 0
// can stand for no row.
long rownumber(void *rowid) { return (long)reinterpret_cast<t_ptr_int>(rowid); }

// Turns a row id into its element, row 1 being element 0. Null comes back without a controller or
// when the number is out of range, so the cell methods can be called for a row that no longer has
// a conflict. The pointer is good only until resolveconflicts_update refills the vector.
ConflictRow *row_of(t_resolveconflicts *c, void *rowid)
{
    const long n = rownumber(rowid);
    return c && c->conflicts && n >= 1 && n <= (long)c->conflicts->size() ? &(*c->conflicts)[(size_t)n - 1] : nullptr;
}

t_xpcentry *conflict_of(t_rcviewer *x, void *rowid)
{
    ConflictRow *r = row_of(x->controller, rowid);
    return r ? r->entry : nullptr;
}

// Tries the attach that also registers the target and falls back to the plain one when that
// returns nothing. These attachments are what bring the free messages to controller_notify.
void attach(object *x, object *to)
{
    if (to && !object_attach_byptr_register(x, to, csym_nobox))
        object_attach_byptr(x, to);
}

/* ---------------------------------------------------------------- the viewer's cells */

void rcviewer_getcelltext(t_rcviewer *x, symbol *colname, void *rowid, char *text, long maxlen)
{
    if (!text || maxlen <= 0)
        return;
    // Emptied first, so an unknown row or column leaves a valid empty text.
    text[0] = 0;
    ConflictRow *r = row_of(x->controller, rowid);
    t_xpcentry *e = r ? r->entry : nullptr;
    if (!e)
        return;
    std::string s;
    if (colname == col_name()) {
        s = e->e_filename ? e->e_filename->s_name : "";
    } else if (colname == col_device()) {
        // An empty string means not yet formatted. The text is kept in the row until the next
        // update replaces the rows, so repaints don't format the date again.
        if (r->device.empty())
            r->device = resolveconflicts_infostr(e->e_type, e->e_moddate, e->e_size);
        s = r->device;
    } else if (colname == col_disk()) {
        if (r->disk.empty())
            r->disk = resolveconflicts_infostr(e->e_type, e->e_diskmoddate, e->e_disksize);
        s = r->disk;
    } else if (colname == col_action())
        s = resolveconflicts_actiontext(xpcentry_mergeaction(e));
    // The text goes through "%s" because a file name may hold percent signs. snprintf cuts it to
    // maxlen and still ends it with a zero.
    std::snprintf(text, (size_t)maxlen, "%s", s.c_str());
}

// On entry *argc is the room in argv and on return the number of items written, at most 3. Columns
// other than the action column, and rows without a conflict, get 0 items.
void rcviewer_getcellmenu(t_rcviewer *x, symbol *colname, void *rowid, long *argc, atom *argv, char **, long *)
{
    if (!argc || !argv)
        return;
    t_xpcentry *e = colname == col_action() ? conflict_of(x, rowid) : nullptr;
    if (!e) {
        *argc = 0;
        return;
    }
    std::string items[3];
    resolveconflicts_menuitems(e, items);
    const long n = *argc < 3 ? *argc : 3;
    for (long i = 0; i < n; i++)
        atom_setsym(argv + i, gensym(items[i].c_str()));
    *argc = n;
}

// Gives the menu item that stands for the entry's present action: 2 when the disk version is
// chosen, 0 when nothing is decided or the cell has no menu.
void rcviewer_getcellvalue(t_rcviewer *x, symbol *colname, void *rowid, long *argc, atom *argv)
{
    if (!argc || !argv || *argc < 1)
        return;
    t_xpcentry *e = colname == col_action() ? conflict_of(x, rowid) : nullptr;
    atom_setlong(argv, e ? resolveconflicts_actionvalue(xpcentry_mergeaction(e)) : 0);
    *argc = 1;
}

// The column isn't checked here, because rcviewer_makedataview gives this message and the style
// one to the action column alone. When the action is decided the colour passed in is left as it
// was.
void rcviewer_getcelltextcolor(t_rcviewer *x, symbol *, void *rowid, t_jrgba *c)
{
    t_xpcentry *e = conflict_of(x, rowid);
    if (c && e && resolveconflicts_actionundecided(xpcentry_mergeaction(e)))
        *c = t_jrgba{1, 0, 0, 1};
}

void rcviewer_getcelltextstyle(t_rcviewer *x, symbol *, void *rowid, long *style, long *)
{
    t_xpcentry *e = conflict_of(x, rowid);
    if (style && e && resolveconflicts_actionundecided(xpcentry_mergeaction(e)))
        *style = 1;
}

// Makes the cell a menu that works by item index. That index is what rcviewer_getcellvalue
// supplies and what rcviewer_action_setvalue gets back.
void rcviewer_action_rowcomponent(t_rcviewer *, symbol *, void *, long *kind, long *options, symbol **)
{
    if (kind)
        *kind = dataCellMenu;
    if (options)
        *options = DataCellBits::indexMenu | DataCellBits::paintedPlain;
}

// Stores the picked item in the entry itself, where the merge later finds it: item 1 becomes the
// device version, item 2 the disk version and any other number undecided. The row is redrawn
// because the text, colour and style of its cell all depend on the action.
void rcviewer_action_setvalue(t_rcviewer *x, symbol *, void *rowid, long argc, atom *argv)
{
    t_xpcentry *e = conflict_of(x, rowid);
    if (!e || argc < 1 || !argv)
        return;
    xpcentry_setmergeaction(e, resolveconflicts_itemaction((long)atom_getlong(argv)));
    jdataview_redrawrow(x->dv, rowid);
}

void rcviewer_doubleclick(t_rcviewer *x, symbol *colname, void *rowid)
{
    t_xpcentry *e = conflict_of(x, rowid);
    // The name is joined to a folder to load the file, so one that xpcoll_plainname turns down
    // opens nothing.
    if (!e || !e->e_filename || !xpcoll_plainname(e->e_filename->s_name))
        return;
    void *shown = nullptr;
    // The column picks the copy to open: the device column loads from the collective's c_vol, the
    // disk column from the entry's disk path if it has one. A double click in the other columns
    // leaves shown null and does nothing.
    if (colname == col_device())
        shown = seam_fileload_unique(e->e_filename->s_name, e->e_coll->c_vol, e->e_type, 0);
    else if (colname == col_disk() && e->e_diskpath)
        shown = seam_fileload_unique(e->e_filename->s_name, e->e_diskpath, e->e_type, 0);
    if (shown)
        object_method(shown, csym_vis);
}

long rcviewer_containersizechange(t_rcviewer *x, double *nw, double *nh, long right, long bottom, double w, double h)
{
    return jdataview_containersizechange((object *)x, nw, nh, right, bottom, w, h);
}

void rcviewer_newpatcherview(t_rcviewer *x, object *view) { jdataview_patchervis(x->dv, view, (object *)x); }
void rcviewer_freepatcherview(t_rcviewer *x, object *view) { jdataview_patcherinvis(x->dv, view); }
void rcviewer_paint(t_rcviewer *, object *) {}

/* ---------------------------------------------------------------- the viewer */

void rcviewer_makedataview(t_rcviewer *x)
{
    t_jdataview *dv = x->dv;
    jdataview_setclient(dv, (object *)x);
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 1);
    jdataview_setautosizerightcolumn(dv, 1);
    jdataview_setheight(dv, (long)x->rowheight);
    jdataview_setfontname(dv, jbox_get_fontname(&x->b));
    if (jbox_get_fontsize(&x->b) > 0)
        jdataview_setfontsize(dv, jbox_get_fontsize(&x->b));
    jdataview_setdragenabled(dv, 0);
    jdataview_setcanselectmultiple(dv, 1);
    const char *links[][2] = {{"inspector_selectedrow", "selectcolor"}, {"inspector_background", "rowcolor1"},
                              {"refbar_stripe2", "rowcolor2"}, {"plixwindow_posttext", "headertextcolor"},
                              {"inspector_header_background", "headerbgcolor"},
                              {"inspector_headerline", "headerlinecolor"}};
    // Without a theme that names them the header's words stay readable.
    const t_jrgba ink{0, 0, 0, 1};
    jdataview_setheadertextcolor(dv, &ink);
    for (auto &l : links)
        jcolor_linkcolor((object *)dv, gensym(l[0]), gensym(l[1]));
    // The label is the English text looked up by gensym_tr, while the name is the untranslated
    // symbol that the cell methods compare with. Widths are the starting, smallest and largest
    // ones.
    const struct {
        symbol *name;
        const char *label;
        long width, minw, maxw;
    } cols[] = {{col_name(), "Name", 200, 35, 450},
                {col_device(), "Device Version", 160, 35, 250},
                {col_action(), "Action", 140, 35, 250},
                {col_disk(), "Disk Version", 160, 35, 250}};
    for (auto &k : cols) {
        t_jcolumn *c = jdataview_addcolumn(dv, k.name, nullptr);
        if (!c)
            continue;
        jcolumn_setlabel(c, gensym_tr(k.label));
        jcolumn_setwidth(c, k.width);
        jcolumn_setminwidth(c, k.minw);
        jcolumn_setmaxwidth(c, k.maxw);
        jcolumn_sethideable(c, 1);
        // Symbols are unique per text, so comparing pointers is enough. The message names below
        // must match the strings that resolveconflicts_initclass registers for the viewer class,
        // since they are joined by name only.
        if (k.name == col_action()) {
            jcolumn_setrowcomponentmsg(c, gensym("action_rowcomponent"));
            jcolumn_setvaluemsg(c, gensym("action_setvalue"), nullptr, nullptr);
            jcolumn_setcelltextcolormsg(c, gensym("getcelltextcolor"));
            jcolumn_setcelltextstylemsg(c, gensym("getcelltextstyle"));
        }
    }
}

void *rcviewer_new(symbol *, long argc, atom *argv)
{
    // The box's dictionary is looked for after the first argument. Without one there is nothing to
    // build the box from.
    void *d = argc >= 2 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    if (!d)
        return nullptr;
    auto *x = (t_rcviewer *)object_alloc(s_viewerclass);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWBOTH, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    // A default, so it must be set before the dictionary is processed. The controller's box passes
    // @rowheight 22, which then replaces the 14.
    x->rowheight = 14;
    attr_dictionary_process(x, d);
    x->dv = jdataview_new();
    if (!x->dv) {
        jbox_free(&x->b);
        return nullptr;
    }
    // Comes after attr_dictionary_process, whose row height and font it copies into the data view,
    // and before jbox_ready, so the box is announced with its columns in place.
    rcviewer_makedataview(x);
    jbox_ready(&x->b);
    return x;
}

void rcviewer_free(t_rcviewer *x)
{
    // Set only while the controller still holds this viewer. Clearing its pointer here keeps later
    // updates and commands from reaching a freed box. When the controller goes first, it has
    // already set this field to null.
    if (t_resolveconflicts *c = x->controller) {
        object_detach_byptr(c, x);
        c->viewer = nullptr;
    }
    jdatatest_releaseviews(x->dv);
    if (x->dv)
        object_free(x->dv);
    x->dv = nullptr;
    jbox_free(&x->b);
}

/* ---------------------------------------------------------------- the controller */

void controller_rememberrect(t_resolveconflicts *x)
{
    if (!x->owner || !x->window)
        return;
    t_rect r{0, 0, 0, 0};
    // An empty rectangle is not kept, because the next window would open with no visible area.
    if (jpatcher_get_rect(x->window, &r) != PLIX_ERR_NONE || r.width <= 0 || r.height <= 0)
        return;
    object *old = nullptr;
    // The class is compared before the cast, so an object of another class under this key is not
    // taken for a saved rectangle.
    auto *p = object_obex_lookup(x->owner, key_prefs(), &old) == PLIX_ERR_NONE && old &&
                      object_class(old) == s_prefsclass
                  ? (t_rcpreferences *)old
                  : nullptr;
    if (!p) {
        p = (t_rcpreferences *)object_alloc(s_prefsclass);
        // Once stored, the object belongs to the owner's obex. If storing fails it is still ours
        // and is freed here.
        if (!p || object_obex_store(x->owner, key_prefs(), (object *)p) != PLIX_ERR_NONE) {
            if (p)
                object_free(p);
            return;
        }
    }
    p->rect[0] = r.x;
    p->rect[1] = r.y;
    p->rect[2] = r.width;
    p->rect[3] = r.height;
}

void controller_makepatcher(t_resolveconflicts *x)
{
    // Used as x, y, width and height when the owner has no saved rectangle: a window 660 wide and
    // 380 high at 200, 100.
    double rect[4] = {200, 100, 660, 380};
    object *prefs = nullptr;
    if (object_obex_lookup(x->owner, key_prefs(), &prefs) == PLIX_ERR_NONE && prefs &&
        object_class(prefs) == s_prefsclass)
        std::memcpy(rect, ((t_rcpreferences *)prefs)->rect, sizeof rect);
    symbol *name = object_attr_getsym(x->owner, gensym("name"));
    char title[512];
    std::snprintf(title, sizeof title, str_tr("%s Conflicts"), name ? name->s_name : "");
    // The title goes through quotestring because it holds spaces, and an unquoted one would be
    // split into several values.
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f "
                                         "@presentation 0 @noedit 1 @toolbarid resolveconflictswindow",
                                         rect[0], rect[1], rect[2], rect[3], quotestring(title), 1.0, 1.0, 1.0, 1.0);
    if (!d)
        return;
    atom a;
    atom_setobj(&a, d);
    auto *p = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    object_free(d);
    if (!p)
        return;
    object_attr_setlong(p, csym_locked, 1);
    object_attr_setlong(p, csym_enablehscroll, 0);
    object_attr_setlong(p, csym_enablevscroll, 0);
    x->window = p;
    attach((object *)x, (object *)p);
    // Starts from the requested size and is then overwritten with the window's own rectangle, so
    // the box fills the window as it was really made. If the call fails the requested size stays.
    t_rect r{0, 0, rect[2], rect[3]};
    jpatcher_get_rect(p, &r);
    symbol *font = preferences_getsystemfontname();
    const char *fontname = font && font->s_name[0] ? font->s_name : "Arial";
    auto *box = (t_rcviewer *)newobject_sprintf((object *)p,
                                                "@plixclass rcviewer @patching_rect %.6f %.6f %.6f %.6f @fontname %s "
                                                "\t\t@fontsize 14. @rowheight 22.",
                                                0.0, 0.0, r.width, r.height, quotestring(fontname));
    // A box of another class must not be cast to t_rcviewer. On failure the window stays, but with
    // no viewer, and resolveconflicts_update then does nothing.
    if (!box || object_class((object *)box) != s_viewerclass) {
        object_error((object *)x, "could not make rcviewer");
        return;
    }
    // Both directions are set together. From here the cell methods can find rows, although there
    // are none until the first update.
    box->controller = x;
    x->viewer = box;
    attach((object *)x, (object *)box);
}

// Stops the notifications from the owner, the viewer and the window and cuts the viewer's way
// back. The controller's own pointers are left set, because controller_free still needs the window
// after this.
void controller_detachall(t_resolveconflicts *x)
{
    if (x->owner)
        object_detach_byptr(x, x->owner);
    if (x->viewer) {
        object_detach_byptr(x, x->viewer);
        x->viewer->controller = nullptr;
    }
    if (x->window)
        object_detach_byptr(x, x->window);
}

// Takes the owner as its one argument and fails without it. A collective may be missing; the
// window is then made all the same and its list stays empty.
void *controller_new(symbol *, long argc, atom *argv)
{
    auto *owner = argc >= 1 ? (object *)atom_getobj(argv) : nullptr;
    if (!owner)
        return nullptr;
    auto *x = (t_resolveconflicts *)object_alloc(s_controllerclass);
    if (!x)
        return nullptr;
    x->owner = owner;
    x->coll = (t_xpcoll *)object_attr_getobj(owner, gensym("collective"));
    // The owner may let its collective go (unfreezing does) while the window still shows its entries.
    if (x->coll)
        xpcoll_reference(x->coll);
    x->conflicts = new std::vector<ConflictRow>();
    controller_makepatcher(x);
    // The owner is listened to last, once the window exists. Storing the controller in the owner's
    // obex is left to resolveconflicts_show.
    attach((object *)x, owner);
    return x;
}

// Reached from outside or from controller_notify, which first sets to null whichever of window and
// owner is already going. What is still set here is let go in order: the obex entry, the
// attachments, the window, the rows and last the collective they point into.
void controller_free(t_resolveconflicts *x)
{
    if (x->owner) {
        object *mine = nullptr;
        // Removes the entry only if it is this controller, so another one stored under the key is
        // left alone.
        if (object_obex_lookup(x->owner, key_editor(), &mine) == PLIX_ERR_NONE && mine == (object *)x)
            object_obex_chuck(x->owner, key_editor());
    }
    // Must come before the window is freed. While still attached, the controller would get the
    // window's free message and controller_notify would free it a second time.
    controller_detachall(x);
    t_jpatcher *w = x->window;
    x->window = nullptr;
    x->viewer = nullptr;
    x->owner = nullptr;
    if (w)
        object_free(w);
    delete x->conflicts;
    x->conflicts = nullptr;
    if (x->coll)
        xpcoll_dereference(x->coll);
    x->coll = nullptr;
}

// Acts on the free message only, and by sender. The window or the owner going takes the controller
// with it; the viewer going alone just clears the pointer. After object_free(x) nothing may touch
// x, and the branches end there.
void *controller_notify(t_resolveconflicts *x, symbol *, symbol *msg, void *sender, void *)
{
    if (msg != csym_free || !sender)
        return nullptr;
    if (sender == (void *)x->window) {
        // Done while the window and owner pointers are still set; without either, the rectangle
        // would not be saved.
        controller_rememberrect(x);
        // The window is on its way out: nothing of it is freed again.
        object_detach_byptr(x, x->window);
        x->window = nullptr;
        if (x->viewer)
            x->viewer->controller = nullptr;
        x->viewer = nullptr;
        object_free(x);
    } else if (sender == (void *)x->owner) {
        object_detach_byptr(x, x->owner);
        // The entry is taken out and the owner forgotten before the free, so controller_free
        // doesn't reach into an owner that is going away. The window is still ours in this case,
        // and controller_free closes it.
        object_obex_chuck(x->owner, key_editor());
        x->owner = nullptr;
        object_free(x);
    } else if (x->viewer && sender == (void *)x->viewer) {
        x->viewer = nullptr;
    }
    return nullptr;
}

// Returns 1 or 0 in the pointer for enabled or disabled. A command this class doesn't have also
// returns null, so *answered is what tells "disabled" from "not mine"; it is written only when the
// command is found.
void *controller_updatecommand(t_resolveconflicts *x, symbol *command, t_atom_long *answered)
{
    method fn = nullptr;
    if (!command || object_getcommand(x, command, &fn) != PLIX_ERR_NONE || !fn)
        return nullptr;
    if (answered)
        *answered = 1;
    return (void *)(t_ptr_int)(object_commandenabled(x, command) ? 1 : 0);
}

t_plixerr command_done(atom *rv)
{
    if (rv)
        atom_setlong(rv, 1);
    return PLIX_ERR_NONE;
}

// The list allows several selected rows, but only the first one reported is used. The array of
// rows is the caller's to free, and the entry stays valid after that because it comes from the
// collective.
t_xpcentry *first_selected(t_resolveconflicts *x)
{
    if (!x->viewer || !x->coll)
        return nullptr;
    void **rows = jdataview_getselectedrows(x->viewer->dv);
    const long n = rows && rows[0] ? rownumber(rows[0]) : 0;
    t_xpcentry *e = n >= 1 && n <= (long)x->conflicts->size() ? (*x->conflicts)[(size_t)n - 1].entry : nullptr;
    if (rows)
        sysmem_freeptr(rows);
    return e;
}

t_plixerr cmd_revealinfinder(t_resolveconflicts *x, symbol *, long, atom *, atom *rv)
{
    t_xpcentry *e = first_selected(x);
    if (e && e->e_filename && e->e_diskpath && xpcoll_plainname(e->e_filename->s_name))
        if (object *ws = (object *)object_new_typed(csym_nobox, gensym("workspace"), 0, nullptr)) {
            // The method takes a path number and a name; the number is widened to pointer size to
            // pass through the untyped call.
            object_method(ws, csym_revealinfinder, (void *)(t_ptr_int)e->e_diskpath, e->e_filename->s_name);
            object_free(ws);
        }
    return command_done(rv);
}

long en_revealinfinder(t_resolveconflicts *x, symbol *)
{
    return x->viewer && jdataview_selectedrowcount(x->viewer->dv) > 0;
}

// Walks the collective itself, not the rows, so it works without a viewer and shows the state of
// the moment. Counting starts at 1 in entry order, which gives the row numbers of an update made
// at the same time.
t_plixerr cmd_listconflicts(t_resolveconflicts *x, symbol *, long, atom *, atom *rv)
{
    long i = 0;
    for (t_xpcentry *e = x->coll ? x->coll->c_entries : nullptr; e; e = e->e_next)
        if (xpcentry_isconflict(e))
            post("%s", resolveconflicts_listline(++i, e).c_str());
    return command_done(rv);
}

t_plixerr cmd_refreshconflicts(t_resolveconflicts *x, symbol *, long, atom *, atom *rv)
{
    resolveconflicts_update((object *)x);
    return command_done(rv);
}

long en_always(t_resolveconflicts *, symbol *) { return 1; }

void prefs_free(t_rcpreferences *) {}
void *prefs_new(symbol *, long, atom *) { return object_alloc(s_prefsclass); }

} // namespace

PLIX_EXTERN_C_BEGIN

void resolveconflicts_initclass(void)
{
    assert(systhread_ismainthread());
    // The controller class is set last, so when it is there the other two are as well. This lets
    // resolveconflicts_show call the function each time.
    if (s_controllerclass)
        return;
    plixclass *p = class_new("rcpreferences", PLIX_METHOD(prefs_new), PLIX_METHOD(prefs_free),
                             (long)sizeof(t_rcpreferences), nullptr, A_GIMME, 0);
    class_register(csym_nobox, p);
    s_prefsclass = p;

    plixclass *v = class_new("rcviewer", PLIX_METHOD(rcviewer_new), PLIX_METHOD(rcviewer_free),
                             (long)sizeof(t_rcviewer), nullptr, A_GIMME, 0);
    jbox_initclass(v, JBOX_FONTATTR | JBOX_COLOR);
    const struct {
        const char *name;
        method fn;
    } methods[] = {
        {"newpatcherview", PLIX_METHOD(rcviewer_newpatcherview)},
        {"freepatcherview", PLIX_METHOD(rcviewer_freepatcherview)},
        {"containersizechange", PLIX_METHOD(rcviewer_containersizechange)},
        {"getcelltext", PLIX_METHOD(rcviewer_getcelltext)},
        {"getcellmenu", PLIX_METHOD(rcviewer_getcellmenu)},
        {"getcellvalue", PLIX_METHOD(rcviewer_getcellvalue)},
        {"getcelltextcolor", PLIX_METHOD(rcviewer_getcelltextcolor)},
        {"getcelltextstyle", PLIX_METHOD(rcviewer_getcelltextstyle)},
        {"action_setvalue", PLIX_METHOD(rcviewer_action_setvalue)},
        {"action_rowcomponent", PLIX_METHOD(rcviewer_action_rowcomponent)},
        {"doubleclick", PLIX_METHOD(rcviewer_doubleclick)},
        {"paint", PLIX_METHOD(rcviewer_paint)},
    };
    // These names are the messages the data view and the box's patcher send. Renaming one here
    // means renaming it in rcviewer_makedataview too, where that function names it.
    for (const auto &m : methods)
        class_addmethod(v, m.fn, m.name, A_CANT, 0);
    const struct {
        const char *name;
        long offset;
        const char *def;
    } colours[] = {{"brgba", (long)offsetof(t_rcviewer, brgba), "1. 1. 1. 1."},
                   {"frgba", (long)offsetof(t_rcviewer, frgba), "0.96 0.96 0.96 1."},
                   {"frgba2", (long)offsetof(t_rcviewer, frgba2), "0.65 0.67 0.75 1."}};
    for (const auto &k : colours) {
        object *a = attr_offset_array_new(k.name, csym_float64, 4, 0, nullptr, PLIX_METHOD(jgraphics_attr_setrgba), 0,
                                          k.offset);
        // An attribute the class did not take still belongs to this function and is freed; one it
        // took must not be.
        if (a && class_addattr(v, a) == PLIX_ERR_NONE) {
            class_attr_addattr_parse(v, k.name, "paint", csym_long, 0, "1");
            class_attr_addattr_parse(v, k.name, "default", csym_float64, 0, k.def);
        } else if (a) {
            object_free(a);
        }
    }
    if (object *a = attr_offset_new("rowheight", csym_float64, 0, nullptr, nullptr, (long)offsetof(t_rcviewer, rowheight)))
        if (class_addattr(v, a) != PLIX_ERR_NONE)
            object_free(a);
    class_attr_addattr_parse(v, "patching_rect", "default", csym_float64, 0, "0. 0. 200. 200.");
    class_register(csym_box, v);
    s_viewerclass = v;

    plixclass *c = class_new("resolveconflicts", PLIX_METHOD(controller_new), PLIX_METHOD(controller_free),
                             (long)sizeof(t_resolveconflicts), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(controller_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(controller_updatecommand), "updatecommand", A_CANT, 0);
    class_addcommand(c, PLIX_METHOD(cmd_revealinfinder), PLIX_METHOD(en_revealinfinder), nullptr, "revealinfinder");
    class_addcommand(c, PLIX_METHOD(cmd_listconflicts), PLIX_METHOD(en_always), nullptr, "listconflicts");
    class_addcommand(c, PLIX_METHOD(cmd_refreshconflicts), PLIX_METHOD(en_always), nullptr, "refreshconflicts");
    class_register(csym_nobox, c);
    s_controllerclass = c;
}

// Null when the owner has no conflict window, when the classes aren't made yet or when the entry
// is of another class. The three functions after this one cast their argument unchecked, so they
// should be given only what this returns.
object *resolveconflicts_getcontroller(object *owner)
{
    object *x = nullptr;
    if (!owner || !s_controllerclass || object_obex_lookup(owner, key_editor(), &x) != PLIX_ERR_NONE || !x ||
        object_class(x) != s_controllerclass)
        return nullptr;
    return x;
}

t_jpatcher *resolveconflicts_getwindow(object *controller)
{
    return controller ? ((t_resolveconflicts *)controller)->window : nullptr;
}

t_jdataview *resolveconflicts_getdataview(object *controller)
{
    auto *x = (t_resolveconflicts *)controller;
    return x && x->viewer ? x->viewer->dv : nullptr;
}

// Rebuilds the rows from the collective and then fits the number of rows in the data view to them.
// Old entry pointers and formatted texts are dropped, so changed dates and sizes are read anew.
// Without a viewer it does nothing.
void resolveconflicts_update(object *controller)
{
    auto *x = (t_resolveconflicts *)controller;
    if (!x || !x->viewer)
        return;
    // One walk of the entries; the rows then find their conflicts by position.
    x->conflicts->clear();
    for (t_xpcentry *e = x->coll ? x->coll->c_entries : nullptr; e; e = e->e_next)
        if (xpcentry_isconflict(e))
            x->conflicts->push_back(ConflictRow{e, std::string(), std::string()});
    t_jdataview *dv = x->viewer->dv;
    const long n = (long)x->conflicts->size();
    long rows = (long)jdataview_getnumrows(dv);
    if (rows == n) {
        // The row ids stay the same when the count does, but the conflicts behind them may differ,
        // so each row is painted again.
        for (long r = 1; r <= rows; r++)
            jdataview_redrawrow(dv, reinterpret_cast<void *>((t_ptr_int)r));
    } else if (rows < n) {
        std::vector<void *> added;
        // Only the missing numbers are added: with 3 rows and 5 conflicts, rows 4 and 5. The
        // vector can't be empty in this branch, so back() is valid.
        for (long r = rows + 1; r <= n; r++)
            added.push_back(reinterpret_cast<void *>((t_ptr_int)r));
        jdataview_addrows(dv, (t_atom_long)added.size(), added.data());
        jdataview_showrow(dv, added.back());
    }
    // Deletes from the highest number down, so the ids left are still 1 to n: with 5 rows and 3
    // conflicts, row 5 goes and then row 4.
    for (; rows > n; --rows)
        jdataview_deleterow(dv, reinterpret_cast<void *>((t_ptr_int)rows));
    assert(jdataview_getnumrows(dv) == n);
    // The sort order may depend on texts that have just changed.
    jdataview_resort(dv);
}

// Opens the owner's conflict window, or brings up the one it already has. Both ways end in an
// update, so the list is fresh each time.
void resolveconflicts_show(object *owner)
{
    assert(systhread_ismainthread());
    if (!owner)
        return;
    resolveconflicts_initclass();
    object *x = resolveconflicts_getcontroller(owner);
    if (x) {
        if (t_jpatcher *w = resolveconflicts_getwindow(x))
            object_method(w, csym_vis);
    } else {
        atom a;
        atom_setobj(&a, owner);
        x = (object *)object_new_typed(csym_nobox, gensym("resolveconflicts"), 1, &a);
        if (!x)
            return;
        // This entry is what resolveconflicts_getcontroller finds on the next call, and so what
        // keeps an owner to one window.
        object_obex_storeflags(owner, key_editor(), x, OBJ_FLAG_REF);
        if (t_jpatcher *w = resolveconflicts_getwindow(x)) {
            object_method(w, csym_vis);
            if (object *view = jpatcher_get_firstview(w)) {
                object_attr_setobj(view, csym_owner, x);
                // The toolbar was built before the view had its owner, whose commands it shows.
                if (zgetfn(view, gensym("refreshtoolbars")))
                    object_method(view, gensym("refreshtoolbars"));
            }
        }
    }
    // Comes after the window is shown and applies to a found controller as well as a new one. If
    // the window or its viewer could not be made, the update returns at once.
    resolveconflicts_update(x);
}

PLIX_EXTERN_C_END
